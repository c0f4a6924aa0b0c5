# Standing still until the darkness arrives: the window shows the lose picture alone, the bar gone.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -12.00
start_game
wait_window 0
wait_picture lost "$SOURCE/Brelt/TEX/pics/lose.jpg" \
    || fail "the window is not the lose picture (difference $PICTURE_DIFFERENCE)"
quit_game
echo "PASS (difference from the lose picture $PICTURE_DIFFERENCE)"
