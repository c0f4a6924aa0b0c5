# With SDL's disk driver the mix goes to a file: the start-up loops are audible, and a click
# adds the gunshot right after it.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mix.raw"
start_game
wait_window 2.5
at="$(stat -c %s "$WORK/mix.raw")"
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 1
quit_game
PROBE="$(dirname "$GAME")/tests/brelt_probe"
click="$(awk -v b="$at" 'BEGIN { print b / 4 / 44100 }')"
loops="$("$PROBE" rms "$WORK/mix.raw" 0.5 1.5)"
greater "$loops" 1000 || fail "the start-up loops are not audible (rms $loops)"
# The shot's crack is sharp, where the loops are low and soft: compare the loudest 20 ms of the
# sound's high part before the click and in the half second after it.
before="$("$PROBE" sharp-peak "$WORK/mix.raw" "$(awk -v c="$click" 'BEGIN { print c - 1.0 }')" "$click")"
after="$("$PROBE" sharp-peak "$WORK/mix.raw" "$click" "$(awk -v c="$click" 'BEGIN { print c + 0.5 }')")"
greater "$after" "$(awk -v b="$before" 'BEGIN { print 2 * b }')" || fail "no gunshot after the click (loudest $before -> $after)"
echo "PASS (loops rms $loops; loudest 20 ms around the click $before -> $after)"
