# The game's own mazes from the command line: --maze 42 twice shows the same start view and the
# seed on the bar, --maze 43 another view; the mazes are written into the player's cache; a seed
# that is not a whole number ends with the usage and exit code 2 before any window opens.
. "$(dirname "$0")/lib.inc"
make_game_folder

for wrong in abc -5 4.2 18446744073709551616; do
    "$GAME" --maze "$wrong" > "$WORK/wrong.txt" 2> "$WORK/wrong-err.txt"
    code=$?
    [ "$code" = "2" ] || fail "--maze $wrong ended with $code, not 2"
    grep -q '^Usage: brelt' "$WORK/wrong-err.txt" || fail "--maze $wrong did not print the usage: $(cat "$WORK/wrong-err.txt")"
done
"$GAME" --maze 42 --level "$WORK/Brelt/level1.blt" > /dev/null 2>&1
[ "$?" = "2" ] || fail "--maze with --level did not end with 2"

# The start view of a maze, a moment after its first frame; the darkness is far behind.
start_view() {
    start_game --windowed --maze "$1"
    wait_window 0.5
    screenshot "$2"
    read_bar "$2" > /dev/null
    quit_game
}
start_view 42 first
start_view 42 again
start_view 43 other
grep -q "seed 42" "$WORK/bar-first.txt" || fail "the bar does not show the seed: $(cat "$WORK/bar-first.txt")"
# The scene only: the bar above and the time ticking in the lower corner are left out.
scene_rmse() {
    convert "$WORK/$1.png" -crop 1024x600+0+100 +repage "$WORK/$1-scene.png"
    convert "$WORK/$2.png" -crop 1024x600+0+100 +repage "$WORK/$2-scene.png"
    compare -metric RMSE "$WORK/$1-scene.png" "$WORK/$2-scene.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
same="$(scene_rmse first again)"
other="$(scene_rmse first other)"
greater 0.002 "$same" || fail "--maze 42 twice showed different start views (RMSE $same)"
greater "$other" 0.01 || fail "--maze 43 showed the start view of --maze 42 (RMSE $other)"
[ -f "$WORK/cache/brelt/mazes/maze42.blt" ] && [ -f "$WORK/cache/brelt/mazes/maze42.map" ] \
    && [ -f "$WORK/cache/brelt/mazes/OBJ/Maze43/maze43_walls.obj" ] || fail "the mazes are not in the cache: $(ls -R "$WORK/cache")"
echo "PASS (the same seed RMSE $same, another seed $other)"
