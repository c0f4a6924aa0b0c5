# Clicking at an enemy in front of the player removes it: it vanishes from the screen and the
# bar's "Enemy Nr: " row (shown with F10) changes from "none selected" to its number.
. "$(dirname "$0")/lib.inc"
make_game_folder
# The enemy stands 36 units ahead, out of its chase range, its body centre 3 below the eye.
write_level playerpos 4 5 48 hAngle 1.5708 vAngle -0.083 darknesspos 4 5 -900 enemycount 1 enemypos 40 6 48
start_game
wait_window 2
switch_until F10 'none selected'
sleep 0.5
screenshot before
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
sleep 1
screenshot after
after="$(read_bar after)"
echo "$after" | grep -q 'none selected' && fail "the bar still says 'none selected' after the shot: $after"
# A number now ("0"). OCR reads a lone digit loosely, and the debug view's lines behind the
# bar can add a stray stroke or two beside it.
echo "$after" | grep -Eq 'Ene[^:]*: *[0-9]+( |$)' || fail "the Enemy Nr row does not show a number: $after"
# The enemy stood at the screen centre, lit by the flashlight.
d="$(centre_changed before after)"
[ "$d" -gt 500 ] || fail "the centre of the view did not change (${d} pixels)"
quit_game
echo "PASS ($d pixels changed)"
