# The real game opens its 1024 x 768 window titled "B.R;E.L.T." and Escape ends it with 0.
. "$(dirname "$0")/lib.inc"
make_game_folder
start_game
wait_window 1.5
win="$(game_window)"
geometry="$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')"
[ "$geometry" = "1024x768" ] || fail "window is $geometry, not 1024x768"
[ "$(xdotool getwindowname "$win")" = "B.R;E.L.T." ] || fail "wrong title"
press Escape
wait_game 5
code="$GAME_EXIT"
[ "$code" = "0" ] || fail "Escape ended the game with $code"
[ "$(gl_errors)" = "0" ] || fail "GL errors on the console"
echo "PASS"
