# Standing still until the darkness arrives: the window shows the lose picture alone, the bar gone.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -12.00
start_game
wait_window 3
screenshot lost
quit_game
d="$(compare -metric RMSE "$WORK/lost.png" "$SOURCE/Brelt/TEX/pics/lose.jpg" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.03 "$d" || fail "the window is not the lose picture (difference $d)"
[ "$(gl_errors)" = "0" ] || fail "GL errors"
echo "PASS (difference from the lose picture $d)"
