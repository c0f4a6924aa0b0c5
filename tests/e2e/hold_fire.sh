# Holding the left button fires about every half second: the shots are counted in the sound the
# game mixes (SDL's disk driver writes it to a file; only the gunshot sound is present).
. "$(dirname "$0")/lib.inc"
make_game_folder
own_folder Sounds
rm "$WORK/Brelt/Sounds/music.ogg" "$WORK/Brelt/Sounds/darkness.ogg" "$WORK/Brelt/Sounds/breathing.ogg" \
   "$WORK/Brelt/Sounds/footstep.wav"
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mix.raw"
start_game
wait_window 2
xdotool mousedown 1; sleep 2.2; xdotool mouseup 1
sleep 1
quit_game
grep -q '^Failed to load sound Brelt/Sounds/music.ogg: ' "$WORK/out.txt" || fail "no message for the missing music"
PROBE="$(dirname "$GAME")/tests/brelt_probe"
shots="$("$PROBE" onsets "$WORK/mix.raw")"
[ "$shots" -ge 4 ] && [ "$shots" -le 6 ] || fail "$shots shots in 2.2 s of holding the button"
echo "PASS ($shots shots)"
