# The command line: --help and --version print and end with 0, an unknown option or a --level
# without a file prints the usage and ends with 2, and a --level file that does not exist ends
# with the level loader's message.
. "$(dirname "$0")/lib.inc"
make_game_folder

"$GAME" --help > "$WORK/help.txt" 2>&1 || fail "--help ended with $?"
for option in --windowed --level --version --help; do
    grep -q -- "$option" "$WORK/help.txt" || fail "--help does not list $option: $(cat "$WORK/help.txt")"
done
"$GAME" --version > "$WORK/version.txt" 2>&1 || fail "--version ended with $?"
grep -qE '^B\.R;E\.L\.T\. [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/version.txt" || fail "version: $(cat "$WORK/version.txt")"

for wrong in --fullscreen-please --level; do
    "$GAME" $wrong > "$WORK/wrong.txt" 2> "$WORK/wrong-err.txt"
    code=$?
    [ "$code" = "2" ] || fail "$wrong ended with $code, not 2"
    grep -q '^Usage: brelt' "$WORK/wrong-err.txt" || fail "$wrong did not print the usage on standard error"
    [ -s "$WORK/wrong.txt" ] && fail "$wrong printed on standard output"
done

start_game --windowed --level "$WORK/nowhere/level1.blt"
wait_game 60
[ "$GAME_EXIT" = "255" ] || fail "a missing level file ended the game with $GAME_EXIT"
grep -q "Failed to open level file $WORK/nowhere/level1.blt" "$WORK/out.txt" || fail "no message for the missing level"
echo "PASS"
