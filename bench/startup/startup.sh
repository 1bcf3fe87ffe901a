#!/usr/bin/env bash
# Start-up times of the game as whole processes, headless, with hyperfine (Debian: hyperfine):
#   menu   process start to the first drawn menu frame
#   level  process start to the first drawn frame of level 1 (an upper bound of the time from the
#          start button to that frame: it adds the process start and the engine's set-up)
# each with an empty raster cache (cold: every SVG is rasterised and written to the cache) and
# with the cache of the run before (warm).
# Usage: bench/startup/startup.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
game=$(realpath "${1:-build}")/src/app/dezhban
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v hyperfine >/dev/null || { echo "startup.sh needs hyperfine (apt-get install hyperfine)" >&2; exit 2; }

run() {  # SCENE
    echo "env XDG_CACHE_HOME=$work/cache SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $game" \
        "--headless --draw-every-frame --seconds 0 --scene $1 --data-dir $work/data"
}
for scene in 0 1; do
    hyperfine --warmup 1 --runs 15 --prepare "rm -rf $work/cache" --command-name "scene $scene, cold" "$(run $scene)"
    hyperfine --warmup 1 --runs 15 --command-name "scene $scene, warm" "$(run $scene)"
done
