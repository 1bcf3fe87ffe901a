#!/usr/bin/env bash
# Builds the game and its tests (warnings are errors), runs every test, then builds and runs the
# suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_WERROR=ON
ninja -C build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_WERROR=ON -DGAME_SANITIZE=ON -DGAME_BUILD_BENCH=OFF
ninja -C build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

# A short fuzz run of every content reader (about a minute in all), in its own clang build.
bash tools/fuzz.sh --jobs "$jobs"
