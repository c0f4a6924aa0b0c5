# Another window taking the focus pauses the game: ten seconds away and the darkness, six seconds
# from the player at the start, has not come; the pause menu says PAUSED with the keys; P plays on
# and the darkness then arrives as before. P pauses too, and a click in the window beside the menu
# plays on.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -56.00
# Another window on the display, to give the focus to.
xev -geometry 200x100+800+600 > /dev/null 2>&1 &
XEV_PID=$!
trap 'kill "$XEV_PID" 2>/dev/null; stop_game; stop_display; [ -n "${BRELT_KEEP_E2E:-}" ] && echo "kept $WORK" || rm -rf "$WORK"' EXIT
start_game
# The focus goes to the other window as soon as the game has taken it, before its first frames
# start the rules' clock: the darkness's six seconds are all left for after the pause, however
# long a busy machine takes over the first frames (seen: most of them gone, and the game lost just
# after playing on).
tries=0
until [ -n "$(game_window)" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(game_window)" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 300 ] && fail "the game's window never had the focus"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
done
other="$(xdotool search --name "^Event Tester$" 2>/dev/null | tail -1)"
[ -n "$other" ] || fail "no other window to give the focus to"
xdotool windowfocus "$other"
wait_drawing
sleep 10
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while another window had the focus"
wait_picture away "$SOURCE/Brelt/TEX/pics/lose.jpg" 0 && fail "the darkness came while another window had the focus"
read_text paused 700x480+162+144 | grep -q "PAUSED" || fail "the picture does not say PAUSED: $(cat "$WORK/bar-paused.txt")"
grep -q "Escape: quit" "$WORK/bar-paused.txt" || fail "the pause picture does not give the keys: $(cat "$WORK/bar-paused.txt")"
# Back to the game, P: the darkness comes on from where it stood, about six seconds off.
xdotool windowfocus "$(game_window)"
sleep 0.5
start="$(date +%s.%N)"
press p 0.1
# P again pauses, and a click in the window plays on (the click fires no shot).
sleep 1
press p 0.1
sleep 3
read_text paused_by_p 700x480+162+144 | grep -q "PAUSED" || fail "P did not pause: $(cat "$WORK/bar-paused_by_p.txt")"
xdotool mousemove 60 384 click 1
sleep 0.5
# The bar first: its small reading is done well before the darkness comes, where the menu's large
# one took seconds on a busy machine. A busy machine may take a moment for the frames after playing
# on: the bar must be back within 2 s.
for try in 1 2 3 4; do read_bar resumed | grep -q "Health" && break; sleep 0.5; done
grep -q "Health" "$WORK/bar-resumed.txt" || fail "the bar went with the pause: $(cat "$WORK/bar-resumed.txt")"
read_text clicked 700x480+162+144 | grep -q "PAUSED" && fail "a click in the window did not play on"
wait_picture lost "$SOURCE/Brelt/TEX/pics/lose.jpg" 40 || fail "no lose picture after P played on ($PICTURE_DIFFERENCE)"
took="$(awk "BEGIN { print $(date +%s.%N) - $start }")"
# Six seconds of play and the three paused: a pause that held nothing would let it come in six.
greater "$took" 8 || fail "the darkness arrived $took s after P: it had come nearer during the pause"
quit_game
echo "PASS (the darkness arrived $took s after playing on, 3 s of them paused again)"
