# Runs worth sharing. Level 1 (here a straight corridor) won with keys only, then played again: the
# ghost of that run shows where it stood (the picture with it differs from the same moment with it
# hidden by G, and comes back with G again). The win picture names the run's file, and --verify of
# that file prints the win and the time the win picture showed. --daily twice gives the same start
# view, and its maze is the one brelt-levelgen makes for the seed of the day.
. "$(dirname "$0")/lib.inc"
make_game_folder
# Level 1 of this folder is a straight corridor to the line, long enough that the ghost standing
# beyond it is drawn in full from the start (it fades as it nears).
straight_level_one

start_game --windowed
wait_window 1
xdotool keydown w
wait_picture won "$SOURCE/Brelt/TEX/pics/win.jpg" 15 || fail "no win picture ($PICTURE_DIFFERENCE)"
xdotool keyup w
notice="$(read_text notice 900x200+62+30)"
time="$(echo "$notice" | grep -Eo 'Time [0-9]+[.,][0-9]+' | grep -Eo '[0-9]+[.,][0-9]+' | tr ',' '.')"
[ -n "$time" ] || fail "no time on the win picture: $notice"
echo "$notice" | grep -q "best-level-1" || fail "the win picture does not name the run's file: $notice"
quit_game
run="$XDG_DATA_HOME/brelt/runs/best-level-1.brun"
[ -s "$run" ] && [ -s "$XDG_DATA_HOME/brelt/runs/best-level-1.ghost" ] || fail "no best run and ghost kept"
(cd "$WORK" && "$GAME" --verify "$run") > "$WORK/verify.txt" 2>&1 || fail "--verify: $(cat "$WORK/verify.txt")"
grep -q "level 1 (standard): won in $time s, as recorded" "$WORK/verify.txt" \
    || fail "--verify does not give the win picture's $time s: $(cat "$WORK/verify.txt")"

# Again, standing still: the ghost walked to the line and stands beyond it, in the lamp's light.
start_game --windowed
wait_window 8
screenshot with_ghost
press g 0.05
sleep 0.8
screenshot without_ghost
press g 0.05
sleep 0.8
screenshot ghost_again
hidden="$(difference with_ghost without_ghost)"
again="$(difference with_ghost ghost_again)"
greater "$hidden" 0.002 || fail "G changed nothing: no ghost to hide (a share of $hidden)"
greater "$(awk -v h="$hidden" 'BEGIN { print h / 4 }')" "$again" || fail "G again did not bring the ghost back ($again against $hidden)"
quit_game

# The maze of the day: the same start view twice, the generator's maze for the day's seed.
seed="$(date -u +%Y%m%d)"
for try in 1 2; do
    start_game --windowed --daily
    wait_window 1
    screenshot "daily$try"
    quit_game
done
same="$(compare -metric RMSE "$WORK/daily1.png" "$WORK/daily2.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
greater 0.03 "$same" || fail "--daily twice gave two start views (RMSE $same)"
"$(dirname "$GAME")/tools/brelt-levelgen" --maze "$seed" "$WORK/made" > "$WORK/levelgen.txt" 2>&1 || fail "levelgen: $(cat "$WORK/levelgen.txt")"
cmp -s "$WORK/made/maze$seed.map" "$XDG_CACHE_HOME/brelt/mazes/maze$seed.map" \
    || fail "the maze of the day is not brelt-levelgen's maze for seed $seed"
echo "PASS (won in $time s, verified; G hid a share of $hidden of the picture, $again left after G again; the maze of the day is seed $seed, start views RMSE $same apart)"
