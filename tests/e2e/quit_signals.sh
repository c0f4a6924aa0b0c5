# SIGTERM (a logout, `kill`) and SIGINT (Ctrl+C in the terminal) end the game as Escape does: the
# game tears down and ends with exit code 0, also while it is still drawing its first frames.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
for signal in TERM INT; do
    start_game
    wait_window 0.5
    kill -s "$signal" "$GAME_PID"
    wait_game 10
    [ "$GAME_EXIT" = "0" ] || fail "SIG$signal ended the game with $GAME_EXIT"
    [ "$(gl_errors)" = "0" ] || fail "GL errors on the console after SIG$signal"
done
echo "PASS"
