#!/bin/sh
# Installs what is missing, builds the game and starts it from the folder that holds Brelt/.
# With a display it just plays; without one it plays a short headless session under Xvfb,
# saves a screenshot and reports the exit code.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target brelt
if [ -n "${DISPLAY:-}" ]; then
    exec ./build/brelt
fi
. tools/xvfb.inc
xvfb-run -a -s "$XVFB_ARGS" sh tools/headless-run.sh "${1:-brelt-screenshot.png}"
