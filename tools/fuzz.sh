#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang's libFuzzer (ASan + UBSan) in build-fuzz/,
# makes each a seed corpus from the shipped files and its committed crash inputs, and fuzzes
# each target for a short while. A crash fails the script; its input is left under
# build-fuzz/crashes/<target>/ (commit it under tests/fuzz/regressions/<target>/).
#
#     bash tools/fuzz.sh                 # about a minute in all
#     FUZZ_SECONDS=600 FUZZ_JOBS=3 bash tools/fuzz.sh   # ten minutes a target, three at once
#     FUZZ_BUILD_DIR=build-fuzz2 ...                      # another build folder
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-8}
parallel=${FUZZ_JOBS:-1}
jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

# -O1 builds faster than -O2 and fuzzes about as fast; warnings are the gcc builds' to judge.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_COMPILER=clang++ -DGAME_FUZZ=ON -DGAME_WERROR=OFF \
    -DCMAKE_CXX_FLAGS="-Wno-unknown-warning-option" >/dev/null
targets=(scene templates level rig effect strings settings chapters)
ninja -C "$build" -j "$jobs" "${targets[@]/#/fuzz_}"

seeds_of() {
    case $1 in
        scene) echo content/scenes content/templates ;;
        templates) echo content/templates ;;
        level) echo content/levels ;;
        rig) echo assets/rigs ;;
        effect) echo assets/effects ;;
        strings) echo content/strings.fa.txt ;;
        settings) echo content/settings.json ;;
        chapters) echo content/chapters.json ;;
    esac
}

run_target() {
    local t=$1
    local corpus=$build/corpus/$t crashes=$build/crashes/$t
    mkdir -p "$corpus" "$crashes"
    # The seed corpus is made afresh from the shipped files; what fuzzing added is kept.
    for s in $(seeds_of "$t"); do
        find "$s" -type f -exec cp {} "$corpus/" \;
    done
    if [[ -d tests/fuzz/regressions/$t ]]; then cp tests/fuzz/regressions/$t/* "$corpus/" 2>/dev/null || true; fi
    local status=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
        >"$build/fuzz_$t.log" 2>&1 || status=$?
    local runs execs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$' || echo 0)
    execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$' || echo 0)
    echo "fuzz_$t: $runs runs, $execs runs/s, corpus $(ls "$corpus" | wc -l) files, exit $status"
    if [[ $status -ne 0 ]]; then tail -40 "$build/fuzz_$t.log"; fi
    return $status
}

failed=0
running=0
for t in "${targets[@]}"; do
    run_target "$t" &
    running=$((running + 1))
    if [[ $running -ge $parallel ]]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [[ $running -gt 0 ]]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
