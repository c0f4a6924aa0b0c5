# Tab shows the map of what the player has seen: the cells around the start at first, more after
# walking down the first corridor, the player's arrow and the win line; Tab again hides it, and
# the game goes on underneath all the while. The small map in the top right corner (its square
# from y = 16 to 231 on a 1024 x 768 screen) shows the same cells all the while; the large map's
# are counted below it.
. "$(dirname "$0")/lib.inc"
make_game_folder
level_one_with_darkness_at -900.00
start_game
wait_window 1
# Pixels of a colour (the map's seen cells, its win line, the player's arrow) in a screenshot.
pixels_of() {
    convert "$WORK/$1.png" -crop "${3:-1024x528+0+240}" +repage -fill black +opaque "$2" -fill white -opaque "$2" -colorspace Gray \
        -format '%[fx:round(mean*w*h)]' info:
}
corner="215x215+793+16"
seen_colour="rgb(120,130,150)"
press Tab 0.1
sleep 1
screenshot start
first="$(pixels_of start "$seen_colour")"
greater "$first" 1000 || fail "no seen cells on the map at the start ($first pixels)"
greater "$(pixels_of start "rgb(90,230,110)")" 200 || fail "no win line on the map"
greater "$(pixels_of start "rgb(255,220,60)")" 40 || fail "no player on the map"
# Down the first corridor with the map open: more of the maze is seen.
xdotool keydown w; sleep 2; xdotool keyup w
sleep 1
screenshot walked
walked="$(pixels_of walked "$seen_colour")"
greater "$walked" "$((first + 500))" || fail "walking did not add seen cells ($first, then $walked pixels)"
press Tab 0.1
sleep 1
screenshot hidden
[ "$(pixels_of hidden "$seen_colour")" = 0 ] || fail "Tab again did not hide the map"
greater "$(pixels_of hidden "$seen_colour" "$corner")" 500 || fail "no seen cells on the corner map"
greater "$(pixels_of hidden "rgb(255,220,60)" "$corner")" 20 || fail "no player on the corner map"
greater "$(brightness hidden 200x200+412+284)" 0.01 || fail "no lit scene under the map"
quit_game
echo "PASS (seen $first pixels at the start, $walked after walking)"
