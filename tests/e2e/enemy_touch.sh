# An enemy that reaches the player drains its health through the contact rule the game installs
# at start: with the darkness far away and nowhere to fall, the lose picture comes only from
# health running out.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 4 5 48 hAngle 1.5708 vAngle 0 darknesspos 4 5 -900 enemycount 1 enemypos 10 6 48
start_game
wait_window 0
wait_picture touched "$SOURCE/Brelt/TEX/pics/lose.jpg" 60 \
    || fail "an enemy touching the player for a minute did not end the game (difference $PICTURE_DIFFERENCE)"
quit_game
echo "PASS"
