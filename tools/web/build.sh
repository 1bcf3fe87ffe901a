#!/usr/bin/env bash
# Builds the game for the browser into build-web/web/: the libraries first (tools/web/build-deps.sh,
# reused when built), then the game with Emscripten. Serve the folder with tools/web/serve.sh.
#
#   tools/web/build.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

if ! command -v emcc >/dev/null; then bash tools/apt-install-missing.sh emscripten; fi
bash tools/web/build-deps.sh --jobs "$jobs"

prefix=$PWD/.deps/web/prefix
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF -DGAME_WERROR=OFF >/dev/null
ninja -C build-web -j "$jobs" dezhban dezhban_crowd
