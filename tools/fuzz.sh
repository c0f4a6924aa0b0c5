#!/bin/sh
# Fuzzes a reader of the files the game takes from a player with clang's libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on): "level" (the level file's text, seeded with level 1 and
# tools/fuzz/seeds) or "run" (a recorded run, seeded with the runs in tools/fuzz/runs). A tool, not
# a test: it prints libFuzzer's figures and leaves any crashing input in build-fuzz/.
#   sh tools/fuzz.sh level|run [INPUTS]      (default 1000000)
set -eu
cd "$(dirname "$0")/.."
target="${1:-}"
runs="${2:-1000000}"
case "$target" in
level) sources="content/LevelText.cpp"; seeds="tools/fuzz/seeds"; first="Brelt/level1.blt"; longest=4096 ;;
run) sources="app/RunFile.cpp"; seeds="tools/fuzz/runs"; first=""; longest=65536 ;;
*) echo "usage: sh tools/fuzz.sh level|run [INPUTS]"; exit 2 ;;
esac
if ! command -v clang++ > /dev/null; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
mkdir -p "build-fuzz/$target-corpus"
[ -n "$first" ] && cp "$first" "build-fuzz/$target-corpus/"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
    -DGLM_FORCE_CTOR_INIT "tools/fuzz/${target}_fuzz.cpp" $sources -o "build-fuzz/${target}_fuzz"
cd build-fuzz
"./${target}_fuzz" -runs="$runs" -max_len="$longest" -print_final_stats=1 "$target-corpus" "../$seeds"
