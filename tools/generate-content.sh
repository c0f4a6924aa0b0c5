#!/bin/sh
# Regenerates every file of Brelt/ except the shader sources from the sources in tools/content.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build > /dev/null
cmake --build build -j"$(nproc)" --target brelt-contentgen
./build/tools/brelt-contentgen tools/content Brelt
