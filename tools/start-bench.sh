#!/bin/sh
# The start benchmark: how long from the process's start to its first picture, for the game
# opening on its title and for a bare GL window (the floor no game start goes under here), each
# started TIMES times in turns on the display given (DISPLAY), medians printed. From the
# repository root, after a build:
#   xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh tools/start-bench.sh [TIMES] [BUILD]
times=${1:-10}
build=${2:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One start of the game to its title: its first picture's time is added to the file named ($1).
startGame() {
    BRELT_START_REPORT=1 HOME="$work" "$build/brelt" --windowed >"$work/game" 2>&1 &
    game=$!
    for _ in $(seq 1 100); do grep -q "^first picture" "$work/game" && break; sleep 0.05; done
    kill "$game" 2>/dev/null; wait "$game" 2>/dev/null
    grep "^first picture" "$work/game" | awk '{print $3}' >>"$1"
}
# The game's first start on a machine compiles and caches its shaders: one start before counting.
startGame "$work/warm.s"
i=0
while [ "$i" -lt "$times" ]; do
    i=$((i + 1))
    startGame "$work/game.s"
    "$build/bench/brelt_bare_window" 2>/dev/null | awk '/^first picture/ {print $3}' >>"$work/bare.s"
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {if (NR) printf "%.2f s (of %d, %.2f to %.2f)", v[int((NR + 1) / 2)], NR, v[1], v[NR]; else printf "none"}'; }
echo "game, to its title: first picture $(median "$work/game.s") after the process started"
echo "bare GL window:     first picture $(median "$work/bare.s") after the process started"
