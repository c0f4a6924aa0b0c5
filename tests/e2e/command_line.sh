# The command line: --help and --version print and end with 0, an unknown option or a --level
# without a file prints the usage and ends with 2, a --level file that does not exist ends with
# the level loader's message, and a game that finds no content says where it looked.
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

# A file the command line names that cannot be used: refused at once, on standard error, with exit
# code 2 and its name; so is a number that is not written in decimal.
mkfifo "$WORK/pipe.blt"
for wrong in "--level $WORK/nowhere/level1.blt|no such file" "--level $WORK|a folder, not a file" \
    "--level $WORK/pipe.blt|not a regular file" "--replay /dev/zero|not a regular file" \
    "--verify $WORK/nowhere.brun|no such file" "--volume 0x10|--volume needs" "--sensitivity 1e1|--sensitivity needs"; do
    words="${wrong%|*}" said="${wrong#*|}"
    # shellcheck disable=SC2086 # the option and its value are two words
    "$GAME" --windowed $words < /dev/null > "$WORK/refused.txt" 2> "$WORK/refused-err.txt" &
    pid=$!
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -gt 20 ] && { kill -9 "$pid"; fail "$words: not refused within 2 s"; }
        sleep 0.1
    done
    wait "$pid"
    code=$?
    [ "$code" = "2" ] || fail "$words ended with $code, not 2: $(cat "$WORK/refused.txt" "$WORK/refused-err.txt")"
    grep -q -- "$said" "$WORK/refused-err.txt" || fail "$words: no '$said' on standard error: $(cat "$WORK/refused-err.txt")"
    [ -s "$WORK/refused.txt" ] && fail "$words printed on standard output: $(cat "$WORK/refused.txt")"
done
# A copy of the game in a folder of its own, started where there is no content either.
mkdir -p "$WORK/lonely/bin" "$WORK/empty"
cp "$GAME" "$WORK/lonely/bin/brelt"
(cd "$WORK/empty" && exec "$WORK/lonely/bin/brelt" < /dev/null > "$WORK/lonely.txt" 2>&1)
code=$?
if [ -d /usr/local/share/brelt/Brelt ]; then
    echo "(an installed game in /usr/local/share/brelt: the no-content case is not checked)"
else
    [ "$code" = "255" ] || fail "without content the game ended with $code"
    for place in "$WORK/empty/Brelt" "$WORK/lonely/bin/Brelt" "$WORK/lonely/share/brelt/Brelt"; do
        grep -qF "$place" "$WORK/lonely.txt" || fail "the message does not name $place: $(cat "$WORK/lonely.txt")"
    done
    grep -q "^Cannot find the game's content" "$WORK/lonely.txt" || fail "no message: $(cat "$WORK/lonely.txt")"
fi
echo "PASS"
