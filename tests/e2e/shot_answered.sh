# Every shot is answered: a click that hits an enemy shows the hit on the aiming mark (an X) and the
# caption "a creature falls" (captions on) at once, in the first screenshots after the click (the
# delay is printed: a frame or two); the enemy falls and fades, gone from the centre of the view
# half a second later.
. "$(dirname "$0")/lib.inc"
make_game_folder
mkdir -p "$WORK/config/brelt"
printf 'captions = true\n' > "$WORK/config/brelt/settings.toml"
# The enemy stands 36 units ahead, out of its chase range, its body centre 3 below the eye.
write_level playerpos 4 5 48 hAngle 1.5708 vAngle -0.083 darknesspos 4 5 -900 enemycount 1 enemypos 40 6 48
start_game
wait_window 2
screenshot before
# The hit mark is an X: white pixels across the corners round the screen's centre, where the plain
# cross has none.
marked() {
    convert "$WORK/$1.png" -fx 'abs(i - 20) >= 4 && abs(j - 20) >= 4 && r > 0.92 && g > 0.92 && b > 0.92 ? 1 : 0' \
        -format '%[fx:round(mean * 1600)]' info:
}
centre() {
    import -window root -crop 40x40+492+364 "$WORK/$1.png"
}
centre mark-before
markBefore="$(marked mark-before)"
greater 2 "$markBefore" || fail "the aiming mark was an X before any shot ($markBefore pixels)"
xdotool mousedown 1 mouseup 1
clicked="$(date +%s.%N)"
# The hit mark shows for 0.3 s of play from the frame after the shot: look until it is seen.
seen=""
for try in $(seq 1 40); do
    taken="$(date +%s.%N)"
    centre mark-hit
    markHit="$(marked mark-hit)"
    greater "$markHit" 10 && { seen="$(awk -v a="$clicked" -v b="$taken" 'BEGIN { printf "%.2f", b - a }')"; break; }
done
[ -n "$seen" ] || fail "no hit mark (an X) on the aiming mark after the hit"
# Within a few frames of the click (a frame takes tens of milliseconds here, more on a busy machine).
greater 1.0 "$seen" || fail "the hit mark showed only $seen s after the click"
sleep 0.8
screenshot after
caption="$(read_text caption 300x60+720+700)"
echo "$caption" | grep -qi "creature falls" || fail "no caption 'a creature falls' after the hit: $caption"
# The enemy, lit at the centre before, is gone after its fall.
d="$(centre_changed before after)"
[ "$d" -gt 500 ] || fail "the enemy did not fall out of the view (${d} pixels changed)"
quit_game
echo "PASS (the hit mark seen in a screenshot begun $seen s after the click; caption '$caption')"
