# Under valgrind, loading level 1 and tearing it down (the probe), a whole run of the real game
# from start to Escape, three games more in one process (Enter on the end picture), and a level
# file found broken after its models were loaded, make no
# invalid read or write, use no uninitialised value and lose
# no memory allocated by the game's own code.
. "$(dirname "$0")/lib.inc"
make_game_folder
PROBE="$(dirname "$GAME")/tests/brelt_probe"
export GALLIUM_DRIVER=softpipe # no JIT: far quicker under valgrind
# Any memory error ends the run with 3; the libraries' own known ones are suppressed. A forked
# helper (dbus through the sound library's start) is not followed.
MEMCHECK="valgrind --error-exitcode=3 --errors-for-leak-kinds=none --child-silent-after-fork=yes
    --suppressions=$SOURCE/tests/e2e/valgrind.supp --leak-check=full
    --show-leak-kinds=definite,indirect,possible --num-callers=40"

# The game's own source files: a loss counts as the game's when the first frame below the
# allocator (malloc, new, strdup, the standard containers) lies in one of them.
GAME_FILES="$(cd "$SOURCE" && ls app state content scene gameplay render audio ui tests/support | grep -E '\.(cpp|h)$' | tr '\n' '|' | sed 's/|$//')"

# Prints the loss records (definite, indirect, possible) of allocations the game made itself.
game_losses() {
    awk -v files="$GAME_FILES" '
        /(definitely|indirectly|possibly) lost in loss record/ { record = 1; text = ""; decided = 0; game = 0 }
        record { text = text $0 "\n" }
        record && !decided && /(at|by) 0x/ {
            if ($0 ~ /(malloc|calloc|realloc|strdup|operator new|allocator|std::|__gnu_cxx|vgpreload)/) next
            decided = 1
            if ($0 ~ ("\\((" files "):[0-9]+\\)")) game = 1
        }
        record && /^==[0-9]+== $/ { if (game) printf "%s", text; record = 0 }' "$1"
}

(cd "$WORK" && $MEMCHECK "$PROBE" level > "$WORK/probe.txt" 2>&1) \
    || fail "probe failed: $(grep -A12 -m1 -E '== (Invalid|Conditional|Use of|Mismatched)' "$WORK/probe.txt"; tail -5 "$WORK/probe.txt")"
grep -q '^player 1 darkness 1 enemies' "$WORK/probe.txt" || fail "the level did not load"
lost="$(game_losses "$WORK/probe.txt")"
[ -z "$lost" ] || { echo "$lost" | head -60; fail "level load and tear-down lose memory"; }
grep -q 'definitely lost: 0 bytes' "$WORK/probe.txt" || grep -q 'All heap blocks were freed' "$WORK/probe.txt" \
    || fail "definitely lost memory"

# The real game, start to Escape, of a player who has played before (a first start's brightness
# screen would take the Escape).
mkdir -p "$WORK/config/brelt"
printf 'brightness = 1.0\n' > "$WORK/config/brelt/settings.toml"
(cd "$WORK" && exec $MEMCHECK "$GAME" < /dev/null > "$WORK/out.txt" 2>&1) &
GAME_PID=$!
wait_window 2 120
# Frames are slow under valgrind: Escape stays down until the game has seen it and ended.
xdotool keydown Escape
wait_game 400
xdotool keyup Escape
[ "$GAME_EXIT" = "0" ] || fail "the game under valgrind ended with $GAME_EXIT:
$(grep -A12 -m1 -E '== (Invalid|Conditional|Use of|Mismatched)' "$WORK/out.txt")"
grep -q 'LEAK SUMMARY\|All heap blocks were freed' "$WORK/out.txt" || fail "no leak summary"
lost="$(game_losses "$WORK/out.txt")"
[ -z "$lost" ] || { echo "$lost" | head -60; fail "a whole run loses memory"; }
# Enter on the end picture three times: each new game releases everything the last one made.
(cd "$WORK" && $MEMCHECK "$PROBE" play-again 3 > "$WORK/again.txt" 2>&1) \
    || fail "playing again failed: $(grep -A12 -m1 -E '== (Invalid|Conditional|Use of|Mismatched)' "$WORK/again.txt"; tail -5 "$WORK/again.txt")"
grep -q '^played again 3 times: player 1 enemies 8 health 10' "$WORK/again.txt" || fail "no new game: $(tail -5 "$WORK/again.txt")"
lost="$(game_losses "$WORK/again.txt")"
[ -z "$lost" ] || { echo "$lost" | head -60; fail "playing again loses memory"; }
# A level file found broken after the level's models were loaded: the fatal error releases them.
write_level playerpos 0 nan 0 darknesspos 0 5 40
(cd "$WORK" && $MEMCHECK "$PROBE" level > "$WORK/fatal.txt" 2>&1)
code=$?
[ "$code" = "255" ] || fail "the fatal level under valgrind ended with $code: $(tail -5 "$WORK/fatal.txt")"
grep -q '"playerpos" needs a number' "$WORK/fatal.txt" || fail "no message for the broken level"
lost="$(game_losses "$WORK/fatal.txt")"
[ -z "$lost" ] || { echo "$lost" | head -60; fail "a fatal level error loses memory"; }
echo "PASS"
grep -E 'definitely lost|indirectly lost|possibly lost' "$WORK/probe.txt" "$WORK/out.txt" "$WORK/again.txt" "$WORK/fatal.txt"
