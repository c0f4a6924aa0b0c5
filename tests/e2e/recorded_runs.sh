# The recorded runs of tests/runs/, played through the window at a person's pace, are the game's
# regression tests: `brelt --verify` plays each again and it must end as it was recorded, to the
# bit. A change of play that changes one fails here; tools/record-runs.sh records them again. Each
# run is listed in the README with what it covers, and the time each verification took is printed.
. "$(dirname "$0")/lib.inc"
count=0
report=""
for run in "$SOURCE"/tests/runs/*.brun; do
    [ -f "$run" ] || continue
    name="$(basename "$run")"
    started=$(date +%s.%N)
    (cd "$SOURCE" && "$GAME" --verify "$run") > "$WORK/verify.txt" 2>&1
    code=$?
    took=$(awk -v a="$(date +%s.%N)" -v b="$started" 'BEGIN { printf "%.2f", a - b }')
    [ "$code" = "0" ] || fail "$name: --verify ended with $code: $(cat "$WORK/verify.txt")"
    grep -q ", as recorded$" "$WORK/verify.txt" || fail "$name: $(cat "$WORK/verify.txt")"
    grep -q "practice" "$WORK/verify.txt" && fail "$name is practice: $(cat "$WORK/verify.txt")"
    grep -q "^| \`$name\` |" "$SOURCE/README.md" || fail "$name is not listed in the README"
    report="$report
$name ($took s): $(cat "$WORK/verify.txt")"
    count=$((count + 1))
done
[ "$count" -ge 12 ] || fail "only $count recorded runs in tests/runs"
# Every end a game can have is among them.
for end in "won in" "the darkness caught the player" "the creatures got the player" "the player fell"; do
    echo "$report" | grep -q "$end" || fail "no run that ends: $end"
done
for difficulty in gentle standard relentless; do
    echo "$report" | grep -q "($difficulty)" || fail "no run at $difficulty"
done
echo "PASS ($count runs)$report"
