# Each press of a function key acts exactly once: a tap far shorter than a frame switches the
# frame-rate rows on, a key held for a second switches them off again and no more.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
start_game
wait_window 1
read_bar start | grep -q 'FPS' && fail "the frame-rate rows show before any key: $(cat "$WORK/bar-start.txt")"
xdotool keydown F2 keyup F2
sleep 1.5
read_bar tapped | grep -q 'FPS' || fail "a short tap of F2 did not show the frame-rate rows: $(cat "$WORK/bar-tapped.txt")"
press F2 1.0
sleep 1.5
read_bar held | grep -q 'FPS' && fail "F2 held for a second did not act exactly once: $(cat "$WORK/bar-held.txt")"
quit_game
echo "PASS"
