# A maze of the player's own: brelt-levelgen turns the README's example map into a level folder,
# refuses a map that breaks a rule with the rule and the place (a refused map over a level leaves
# its folder as it was), writes the game's own maze at a step of a run, and the game, started from another
# working folder with its content beside the binary, plays the folder with --level.
. "$(dirname "$0")/lib.inc"
LEVELGEN="$(dirname "$GAME")/tools/brelt-levelgen"

# A finish object too early: refused, with where it stands.
sed 's/FXF$/FFF/; 2s/^P\.\.\./P.X./' "$SOURCE/tools/content/example.map" > "$WORK/early.map"
"$LEVELGEN" "$WORK/early.map" "$WORK/early" > "$WORK/refused.txt" 2>&1
code=$?
[ "$code" = "1" ] || fail "a map with its finish before the win line ended with $code"
grep -q 'win line.*row 2, column 3' "$WORK/refused.txt" || fail "no rule and place: $(cat "$WORK/refused.txt")"

# The example, with the darkness far behind so that the view can be looked at.
{ cat "$SOURCE/tools/content/example.map"; echo "darkness -300 12"; } > "$WORK/maze.map"
"$LEVELGEN" "$WORK/maze.map" "$WORK/maze" > "$WORK/levelgen.txt" 2>&1 || fail "levelgen: $(cat "$WORK/levelgen.txt")"
for part in walls floor crates finish; do
    [ -s "$WORK/maze/OBJ/Level1/level1_$part.obj" ] || fail "no $part model"
done

# A map refused over a level already there, by the builder (the finish too early) or in play (a
# swarm of creatures the builder lets by, which kills the player in play): the folder stays byte
# for byte as it was, and nothing is left beside it.
folder_sums() { (cd "$WORK/maze" && find . -type f -exec md5sum {} + | sort); }
folder_sums > "$WORK/maze-before.txt"
{ cat "$SOURCE/tools/content/example.map"; echo "darkness -300 12"
  for x in 14 16 18 20 22 24 26 28; do echo "enemy $x 14"; echo "enemy $x 18"; done; } > "$WORK/caught.map"
for refused in early caught; do
    "$LEVELGEN" "$WORK/$refused.map" "$WORK/maze" > "$WORK/refused-$refused.txt" 2>&1
    code=$?
    [ "$code" = "1" ] || fail "the $refused map over a level ended with $code: $(cat "$WORK/refused-$refused.txt")"
    folder_sums | cmp -s - "$WORK/maze-before.txt" || fail "the $refused map changed the level folder"
done
grep -q "level refused: played as a person plays it" "$WORK/refused-caught.txt" \
    || fail "the caught map was not refused in play: $(cat "$WORK/refused-caught.txt")"
[ -z "$(find "$WORK" -maxdepth 1 -name '.*.new-*')" ] || fail "a refused level left its files beside the folder"

# A game's own maze as a step of a run makes it: step 10 reaches west of level 1's first column
# and says so in its map; a step that is no number is refused with the usage.
"$LEVELGEN" --maze 42 --step 10 "$WORK/step10" > "$WORK/step10.txt" 2>&1 || fail "levelgen --step 10: $(cat "$WORK/step10.txt")"
grep -q "^maze 42, step 10 written to" "$WORK/step10.txt" || fail "levelgen --step 10 said: $(cat "$WORK/step10.txt")"
grep -q "^west [0-9][0-9]*$" "$WORK/step10/maze42.map" || fail "the step 10 maze is no larger than level 1"
"$LEVELGEN" --maze 42 --step ten "$WORK/stepten" > "$WORK/stepten.txt" 2>&1
code=$?
[ "$code" = "2" ] && grep -q "usage:" "$WORK/stepten.txt" || fail "--step ten ended with $code: $(cat "$WORK/stepten.txt")"

# The game elsewhere: the binary with Brelt/ beside it, started from a folder without content.
mkdir -p "$WORK/game" "$WORK/elsewhere"
cp "$GAME" "$WORK/game/brelt"
ln -s "$SOURCE/Brelt" "$WORK/game/Brelt"
GAME="$WORK/game/brelt"
(cd "$WORK/elsewhere" && exec "$GAME" --level ../maze/level1.blt < /dev/null > "$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_window 0.5
screenshot maze
quit_game

# The maze's start view: its two wall blocks lit on either side, the open way between them dark
# (nothing within the lamp's reach), no crate ahead.
left="$(brightness maze 100x200+300+250)"; right="$(brightness maze 100x200+624+250)"
ahead="$(brightness maze 120x150+452+250)"; crate="$(brightness maze 80x80+473+515)"
greater "$left" 0.08 && greater "$right" 0.08 || fail "no lit wall blocks either side ($left, $right)"
greater 0.03 "$ahead" || fail "the way ahead is not open ($ahead)"
greater 0.2 "$crate" || fail "a crate ahead ($crate)"

# Level 1's start view, taken the same way, does not pass for the maze: its corridor ends in a lit
# wall, with a crate in front.
make_game_folder
level_one_with_darkness_at -300.00
GAME="$WORK/game/brelt"
start_game
wait_window 0.5
screenshot level1
quit_game
greater "$(brightness level1 120x150+452+250)" 0.03 || fail "level 1's corridor end looks open: the check is blind"
greater "$(brightness level1 80x80+473+515)" 0.2 || fail "level 1's crate is not seen: the check is blind"
echo "PASS (maze: walls $left and $right, way ahead $ahead, crate region $crate)"
