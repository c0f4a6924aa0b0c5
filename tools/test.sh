#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite under Xvfb.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j1
