# Without a display the game ends at once with exit code -1 and says what GLFW said.
. "$(dirname "$0")/lib.inc"
make_game_folder
(cd "$WORK" && DISPLAY=:987 exec "$GAME" < /dev/null > "$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_game 10
[ "$GAME_EXIT" = "255" ] || fail "exit code $GAME_EXIT, expected 255"
grep -qx 'Failed to init glfw: X11: Failed to open display :987' "$WORK/out.txt" || fail "no reason in the message"
echo "PASS"
