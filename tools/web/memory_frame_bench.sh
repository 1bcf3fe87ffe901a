#!/usr/bin/env bash
# The browser build's memory and frame rate (tools/web/memory_frame_bench.js), this tree's build
# beside another tree's, in one run. Build both first (bash tools/web/build.sh here; the other
# tree's own browser build into its build-web/).
#
#   tools/web/memory_frame_bench.sh [OTHER_BUILD_WEB_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
builds=("now=build-web")
if [[ -n ${1:-} ]]; then builds=("before=$1" "now=build-web"); fi
PLAYWRIGHT_CORE=$PWD/.deps/web/npm/node_modules/playwright-core \
    node tools/web/memory_frame_bench.js --runs "${2:-3}" "${builds[@]}"
