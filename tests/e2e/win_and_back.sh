# Walking over the win line shows the win picture; walking back resumes play.
. "$(dirname "$0")/lib.inc"
make_game_folder
write_level playerpos 236 5 48 hAngle 1.5708 vAngle 0 darknesspos 236 5 -900
start_game
wait_window 2
screenshot before
xdotool keydown w; sleep 1.5; xdotool keyup w
sleep 0.5
screenshot won
d="$(compare -metric RMSE "$WORK/won.png" "$SOURCE/Brelt/TEX/pics/win.jpg" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.03 "$d" || fail "no win picture after walking over the line (difference $d)"
xdotool keydown s; sleep 2; xdotool keyup s
sleep 0.5
screenshot back
b="$(compare -metric RMSE "$WORK/back.png" "$SOURCE/Brelt/TEX/pics/win.jpg" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater "$b" 0.1 || fail "still the win picture after walking back (difference $b)"
greater "$(brightness back 200x200+412+284)" 0.01 || fail "no lit scene after walking back"
quit_game
echo "PASS (win picture difference $d, after walking back $b)"
