# Moving the mouse turns the view of the real game; it keeps running and Escape still ends it.
. "$(dirname "$0")/lib.inc"
make_game_folder
# Level 1 with the darkness far away, so that nothing ends the game meanwhile.
level_one_with_darkness_at -900.00
start_game
wait_window 2
screenshot before
for i in 1 2 3 4 5 6; do xdotool mousemove_relative -- 40 0; sleep 0.1; done
sleep 0.5
screenshot after
d="$(difference before after)"
greater "$d" 0.05 || fail "the view did not turn (difference $d)"
kill -0 "$GAME_PID" || fail "the game stopped"
quit_game
echo "PASS (difference $d)"
