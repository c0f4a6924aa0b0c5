# An enemy that reaches the player drains its health through the contact rule the game installs
# at start: the bar's Health row falls below 10 while the game goes on, and with the darkness far
# away the lose picture that names the creatures then comes from health running out.
# The enemy reaches the player about a second after the first frame and empties its health in about
# three more: too little for reading the bar on a busy machine. The debug view (F10), which never
# ends the game, is switched on as soon as the window is there, so the bar can be read at leisure;
# switched off again, the health already gone ends the game.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900 enemycount 1 enemypos 10 6 48
start_game
for try in $(seq 1 100); do
    [ -n "$(game_window)" ] && break
    sleep 0.1
done
[ -n "$(game_window)" ] || fail "no game window within 10 s"
press F10 0.05
wait_window 0
read_bar debug | grep -q "Enemy" || switch_until F10 "Enemy"
health=""
for try in $(seq 1 60); do
    health="$(read_bar touch | grep -Eo 'Health: *-?[0-9]+' | grep -Eo '\-?[0-9]+$' || true)"
    [ -n "$health" ] && [ "$health" -lt 10 ] && break
    sleep 0.5
done
[ -n "$health" ] && [ "$health" -lt 10 ] \
    || fail "health did not fall while the enemy touched the player: $(cat "$WORK/bar-touch.txt")"
press F10 0.05
wait_picture touched "$SOURCE/Brelt/TEX/pics/lose-enemies.jpg" 60 \
    || fail "an enemy touching the player for a minute did not end the game (difference $PICTURE_DIFFERENCE)"
quit_game
echo "PASS (health $health while touched)"
