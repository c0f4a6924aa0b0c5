# With the sound library's wave writer the mix goes to a file: the start-up loops are audible, and a click
# adds the gunshot after it.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900
capture_mix "$WORK/mix.raw"
start_game
wait_window 0.5
wait_drawing
sleep 1.5
# The wave writer writes in step with the mixer, not with the clock, so the file's size at the
# click only bounds where the shot can be: it is mixed after what was written by then. The
# window for the shot therefore runs from a little before that point to the end of the mix.
at="$(stat -c %s "$WORK/mix.raw")"
xdotool mousedown 1; sleep 0.05; xdotool mouseup 1
sleep 1.5
quit_game
PROBE="$(dirname "$GAME")/tests/brelt_probe"
click="$(awk -v b="$at" 'BEGIN { print b / 4 / 44100 - 0.25 }')"
loops="$("$PROBE" rms "$WORK/mix.raw" 0.5 "$click")"
greater "$loops" 1000 || fail "the start-up loops are not audible (rms $loops)"
# The shot's crack is sharp, where the loops are low and soft: compare the loudest 20 ms of the
# sound's high part before the click and after it.
before="$("$PROBE" sharp-peak "$WORK/mix.raw" 0.3 "$click")"
after="$("$PROBE" sharp-peak "$WORK/mix.raw" "$click" 1000)"
greater "$after" "$(awk -v b="$before" 'BEGIN { print 2 * b }')" || fail "no gunshot after the click (loudest $before -> $after)"
echo "PASS (loops rms $loops; loudest 20 ms before and after the click $before -> $after)"
