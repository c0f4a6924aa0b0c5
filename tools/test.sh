#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite under Xvfb.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"
. tools/xvfb.inc
xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build --output-on-failure -j1
