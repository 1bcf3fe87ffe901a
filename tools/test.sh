#!/usr/bin/env bash
# CI's build and test run: the GCC build (warnings are errors) and every test, the format check,
# then the suite again built by clang with AddressSanitizer and UndefinedBehaviorSanitizer, and
# clang-tidy over the game's sources. Two builds cover both compilers.
# Usage: tools/test.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

bash tools/check-format.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_WERROR=ON \
    -DCMAKE_CXX_COMPILER=g++
ninja -C build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_WERROR=ON -DGAME_SANITIZE=ON \
    -DGAME_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++
ninja -C build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

# The service may be built by either compiler: each build proves the other's daily runs.
bash tools/daily/cross_build.sh build build-asan

bash tools/tidy.sh build-asan --jobs "$jobs"

# A short fuzz run of every content reader (about a minute in all), in its own clang build.
bash tools/fuzz.sh --jobs "$jobs"

# The browser build, played in headless Chromium against the service built above.
bash tools/web/test.sh --jobs "$jobs"
