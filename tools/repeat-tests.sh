#!/bin/sh
# Runs the whole test suite N times in a row (default 10) after one build, and prints how many
# runs passed and which tests failed in the others. For anyone who touches the tests or the
# frame loop: a test that fails one run in thirty is a defect.
#   sh tools/repeat-tests.sh [N]
set -eu
cd "$(dirname "$0")/.."
runs="${1:-10}"
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" > /dev/null
. tools/xvfb.inc
log="$(mktemp -d /tmp/brelt-repeat-XXXXXX)"
passed=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    start=$(date +%s)
    if xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build --output-on-failure -j1 > "$log/run$i.txt" 2>&1; then
        passed=$((passed + 1))
        echo "run $i: passed ($(($(date +%s) - start)) s)"
    else
        echo "run $i: FAILED ($(($(date +%s) - start)) s):" $(grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess|Exception)' "$log/run$i.txt" | sed 's/^[[:space:]]*[0-9]* - //')
    fi
done
echo "$passed of $runs runs passed; output of each run in $log"
[ "$passed" = "$runs" ]
