# Holding the left button fires about every half second: the shots are counted in the sound the
# game mixes (the sound library's wave writer writes it to a file; every sound but the gunshot is
# silent).
. "$(dirname "$0")/lib.inc"
make_game_folder
own_folder Sounds
for sound in music.ogg darkness.ogg breathing.ogg footstep.wav creature.wav strike.wav fall.wav hurt.wav; do
    silent_sound "$WORK/Brelt/Sounds/$sound"
done
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900
capture_mix "$WORK/mix.wav"
start_game
wait_window 2
# Held 3.2 s: shots at 0, 0.5, ... 3.0 s, seven. On a busy machine the mixing thread can fall
# behind and start shots begun meanwhile together (one onset for two), so four to nine count as
# "about every half second": one shot only, or one each frame, are far outside.
xdotool mousedown 1; sleep 3.2; xdotool mouseup 1
sleep 1
quit_game
PROBE="$(dirname "$GAME")/tests/brelt_probe"
shots="$("$PROBE" onsets "$WORK/mix.wav")"
[ "$shots" -ge 4 ] && [ "$shots" -le 9 ] || fail "$shots shots in 3.2 s of holding the button"
echo "PASS ($shots shots)"
