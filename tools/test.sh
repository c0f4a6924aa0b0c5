#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite under Xvfb.
#   sh tools/test.sh              the release build, in build/
#   sh tools/test.sh --sanitize   the same suite built with AddressSanitizer and
#                                 UndefinedBehaviorSanitizer, in build-sanitize/; then the tests
#                                 of Worlds on threads of their own built with ThreadSanitizer,
#                                 in build-thread/
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
build=build
options=""
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options="-DBRELT_SANITIZE=ON"
    # Leaks of the system libraries (libdbus through the sound library's start, Mesa) are theirs, not ours.
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    # Debian 12's sanitizer runtime misreads a dynamic thread-local block that malloc placed 16
    # bytes into a page, and its leak check at exit dies on it ("Tracer caught signal 11"; how, in
    # tests/sanitizer/tls_block_at_exit.cpp). Mesa's driver makes such a block in every game, where
    # it lands moving with the environment. Without the guess the leak check still reaches those
    # blocks, as heap blocks the threads' own records point to.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Mesa's shader cache writes from a thread of its own (more such blocks; the leak check crashed
    # in half the exits of a game with the ghost's program while it was on). The tests' caches are
    # empty folders anyway.
    export MESA_SHADER_CACHE_DISABLE=true
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options > /dev/null
cmake --build "$build" -j"$(nproc)"
. tools/xvfb.inc
xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir "$build" --output-on-failure -j1
if [ "${1:-}" = "--sanitize" ]; then
    # Two games' Worlds stepped at once on two threads: any data race between them is a failure.
    cmake -S . -B build-thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELT_THREAD_SANITIZE=ON > /dev/null
    cmake --build build-thread -j"$(nproc)" --target brelt_tests
    TSAN_OPTIONS="halt_on_error=1" xvfb-run -a -s "$XVFB_ARGS" build-thread/tests/brelt_tests --gtest_filter='Worlds.*'
    # The recorded runs verify as recorded on a game built for this very processor too (its fused
    # multiply-add and wider vectors), as on the release build and the sanitizer's.
    cmake -S . -B build-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=native > /dev/null
    cmake --build build-native -j"$(nproc)" --target brelt
    sh tests/e2e/recorded_runs.sh "$PWD/build-native/brelt" "$PWD"
fi
