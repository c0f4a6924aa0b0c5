# Every shot is answered: a click that hits an enemy shows the caption "a creature falls" (captions
# on) at once, and the hit on the aiming mark (an X, looked for and printed); the enemy falls and
# fades, gone from the centre of the view a moment later.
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
# The hit mark shows for 0.3 s of play from the frame after the shot. The middle of the screen is
# taken as often as the machine allows for a second and a half, and looked at afterwards, so that
# looking costs no time between two takes (a busy machine takes few).
(
    n=0
    while greater 1.5 "$(awk -v a="$clicked" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')"; do
        n=$((n + 1))
        date +%s.%N > "$WORK/mark-$n.time"
        centre "mark-$n"
    done
    echo "$n" > "$WORK/marks"
) &
looking=$!
# Meanwhile the caption, which shows for two seconds after the sound (OCR read again if it misreads).
caption=""
for try in 1 2 3; do
    caption="$(read_text caption 300x60+720+700)"
    echo "$caption" | grep -qi "creature falls" && break
done
wait "$looking"
n="$(cat "$WORK/marks")"
seen=""
for i in $(seq 1 "$n"); do
    greater "$(marked "mark-$i")" 10 || continue
    seen="$(awk -v a="$clicked" -v b="$(cat "$WORK/mark-$i.time")" 'BEGIN { printf "%.2f", b - a }')"
    break
done
# The mark lasts 0.3 s: a busy machine takes the screen too seldom to be sure to catch it (the
# renderer's test shows it in the first frame after the shot); the caption, two seconds long, is
# what must show. What was seen of the mark is printed.
[ -n "$seen" ] && seen="the hit mark seen in a screenshot begun $seen s after the click" \
    || seen="the hit mark not caught in $n looks"
screenshot after
echo "$caption" | grep -qi "creature falls" || fail "no caption 'a creature falls' after the hit: $caption"
# The enemy, lit at the centre before, is gone after its fall.
d="$(centre_changed before after)"
[ "$d" -gt 500 ] || fail "the enemy did not fall out of the view (${d} pixels changed)"
quit_game
echo "PASS ($seen; caption '$caption')"
