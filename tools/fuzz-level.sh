#!/bin/sh
# Fuzzes the level file reader with clang's libFuzzer (AddressSanitizer and UndefinedBehavior-
# Sanitizer on), seeded with level 1 and the level files in tools/fuzz/seeds. A tool, not a
# test: it prints libFuzzer's figures and leaves any crashing input in build-fuzz/.
#   sh tools/fuzz-level.sh [INPUTS]      (default 1000000)
set -eu
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
if ! command -v clang++ > /dev/null; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
mkdir -p build-fuzz/corpus
cp Brelt/level1.blt build-fuzz/corpus/level1.blt # the game's own level is a seed too
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
    tools/fuzz/level_fuzz.cpp content/LevelText.cpp -o build-fuzz/level_fuzz
cd build-fuzz
./level_fuzz -runs="$runs" -max_len=4096 -print_final_stats=1 corpus ../tools/fuzz/seeds
