#!/bin/sh
# Fuzzes a reader of the files the game takes from a player with clang's libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on): "level" (the level file's text, seeded with level 1 and
# tools/fuzz/seeds), "run" (a recorded run, tools/fuzz/runs), "settings" (settings.toml,
# tools/fuzz/settings), "records" (records.txt, tools/fuzz/records), "ghost" (a best run's
# ghost, tools/fuzz/ghosts) or "board" (a request to the board of times: a post's name, token and
# run, a board's key, a run's number; tools/fuzz/board); "all" runs each in turn. A tool, not a test: it prints libFuzzer's
# figures and leaves any crashing input in build-fuzz/; an input found is kept as a test case in
# the readers' tests.
#   sh tools/fuzz.sh level|run|settings|records|ghost|board|all [INPUTS]      (default 1000000)
set -eu
cd "$(dirname "$0")/.."
target="${1:-}"
runs="${2:-1000000}"
if [ "$target" = all ]; then
    for each in level run settings records ghost board; do sh "$0" "$each" "$runs"; done
    exit 0
fi
# Each reader with the sources it needs, its seeds, a first input and the longest input tried.
flags=""; libraries=""; options=""
case "$target" in
level) sources="content/LevelText.cpp"; seeds="tools/fuzz/seeds"; first="Brelt/level1.blt"; longest=4096 ;;
run) sources="keep/RunFile.cpp"; seeds="tools/fuzz/runs"; first=""; longest=65536; libraries="$(pkg-config --libs nettle)" ;;
settings) sources="keep/Settings.cpp keep/Keys.cpp keep/PlayerFiles.cpp state/State.cpp"; seeds="tools/fuzz/settings"
          # Read through Debian's TOML library, as the game reads it. Its headers built here with clang
          # stop at an assertion and at an unreachable point of its Unicode table that the library as
          # built by Debian reports as parse errors (the readers' tests keep both inputs).
          first=""; longest=4096; flags="$(pkg-config --cflags tomlplusplus)"
          options="-dict=../tools/fuzz/settings.dict"
          libraries="$(pkg-config --libs tomlplusplus)" ;;
records) sources="keep/RecordsFile.cpp"; seeds="tools/fuzz/records"; first=""; longest=4096 ;;
ghost) sources="keep/GhostFile.cpp"; seeds="tools/fuzz/ghosts"; first=""; longest=16384 ;;
board) # The board's request handling and store, the run read as the board reads it (tools/fuzz/board).
       sources="server/Admit.cpp server/Store.cpp verify/RunText.cpp keep/RunFile.cpp state/State.cpp"
       seeds="tools/fuzz/board"; first=""; longest=131072
       libraries="$(pkg-config --libs nettle sqlite3)" ;;
*) echo "usage: sh tools/fuzz.sh level|run|settings|records|ghost|board|all [INPUTS]"; exit 2 ;;
esac
if ! command -v clang++ > /dev/null; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
mkdir -p "build-fuzz/$target-corpus"
[ -n "$first" ] && cp "$first" "build-fuzz/$target-corpus/"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
    -DGLM_FORCE_CTOR_INIT $flags "tools/fuzz/${target}_fuzz.cpp" $sources $libraries -o "build-fuzz/${target}_fuzz"
cd build-fuzz
"./${target}_fuzz" $options -runs="$runs" -max_len="$longest" -print_final_stats=1 "$target-corpus" "../$seeds"
