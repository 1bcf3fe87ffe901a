#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the game's own sources (src/ and server/) in parallel, from
# the compile_commands.json of a clang build folder; any finding fails. Tests, benchmarks and
# tools are left out to keep CI quick (see the README for the cost).
# Usage: tools/tidy.sh BUILD_DIR [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/tidy.sh BUILD_DIR [--jobs N]}
jobs=$(nproc)
if [[ ${2:-} == --jobs ]]; then jobs=$3; fi
[[ -f $build/compile_commands.json ]] || {
    echo "tidy: $build/compile_commands.json is missing; configure that build first" >&2
    exit 2
}

runner=run-clang-tidy-14
command -v "$runner" >/dev/null 2>&1 || runner=run-clang-tidy
root=$(pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Positional arguments are patterns over the files in the compile database.
"$runner" -p "$build" -j "$jobs" -quiet "^$root/(src|server)/" >"$log" 2>&1 || status=$?
# The findings only: no colours, no per-file counts of the system headers' warnings.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers|^clang-tidy(-14)? |^Running clang-tidy|^$' || true
if ((status == 0)); then echo "tidy: no findings in src/ and server/"; fi
exit "$status"
