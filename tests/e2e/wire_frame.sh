# F3 shows the maze as lines: the window is neither black nor the filled picture, and the bar stays
# filled and readable with its "Wire Frame" row.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
start_game
wait_window 1
screenshot filled
switch_until F3 'Wire Frame'
screenshot lines
# Fraction of visibly lit pixels below the bar: thin lines, not none and not whole walls.
lit() {
    convert "$WORK/$1.png" -crop 1024x600+0+160 +repage -colorspace Gray -threshold 8% -format '%[fx:mean]' info:
}
filled="$(lit filled)"
lines="$(lit lines)"
greater "$lines" 0.001 || fail "the wire frame is a black screen (lit fraction $lines)"
greater "$(awk -v f="$filled" 'BEGIN { print f / 5 }')" "$lines" \
    || fail "the wire frame looks filled (lit fraction $lines, filled $filled)"
quit_game
echo "PASS (lit fraction below the bar: filled $filled, wire frame $lines)"
