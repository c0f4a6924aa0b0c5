# Each press of a function key acts exactly once: a tap far shorter than a frame switches the
# frame-rate rows on, a key held for a second switches them off again and no more, and the
# window's repeats of a held key act on nothing.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
start_game
wait_window 1
read_bar start | grep -q 'FPS' && fail "the frame-rate rows show before any key: $(cat "$WORK/bar-start.txt")"
xdotool keydown F2 keyup F2
sleep 1.5
read_bar tapped | grep -q 'FPS' || fail "a short tap of F2 did not show the frame-rate rows: $(cat "$WORK/bar-tapped.txt")"
press F2 1.0
sleep 1.5
read_bar held | grep -q 'FPS' && fail "F2 held for a second did not act exactly once: $(cat "$WORK/bar-held.txt")"
# Held longer than the key repeat's delay, F7 gets the window's repeats (Xvfb repeats a held key
# 25 times a second after 0.66 s): they must act on nothing. The bar is read eight times while
# the key is held; were repeats presses, its Cel-Shading row would flip between them.
screenshot_bar() { import -window root -crop 240x130+10+10 "$WORK/$1.png"; }
screenshot_bar unheld
xdotool keydown F7
sleep 1.0
n=0
while [ "$n" -lt 8 ]; do screenshot_bar "held-$n"; sleep 0.13; n=$((n + 1)); done
xdotool keyup F7
[ "$(compare -metric AE "$WORK/unheld.png" "$WORK/held-0.png" null: 2>&1)" != 0 ] \
    || fail "holding F7 did not switch cel shading on the bar"
n=1
while [ "$n" -lt 8 ]; do
    d="$(compare -metric AE "$WORK/held-0.png" "$WORK/held-$n.png" null: 2>&1)"
    [ "$d" = 0 ] || fail "the bar changed while F7 was held ($d pixels at read $n): a repeat acted"
    n=$((n + 1))
done
quit_game
echo "PASS"
