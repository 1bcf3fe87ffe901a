#!/usr/bin/env bash
# Builds the game for the browser: the libraries first (tools/web/build-deps.sh, reused when
# built), then the game with Emscripten, optimised for size, then the site a host serves
# (tools/web/package.py: versioned names, Brotli and gzip copies, manifest, service worker) in
# build-web/site/. Serve it with tools/web/host.sh (nginx) or tools/web/serve.sh.
#
#   tools/web/build.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

bash tools/apt-install-missing.sh emscripten binaryen brotli fonttools
bash tools/web/build-deps.sh --jobs "$jobs"

prefix=$PWD/.deps/web-$(sha256sum tools/web/build-deps.sh | cut -c1-12)/prefix
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
# A changed library recipe is a new prefix: the libraries CMake found in the old one go.
if [[ -f build-web/CMakeCache.txt ]] && ! grep -qF "$prefix/" build-web/CMakeCache.txt; then
    rm build-web/CMakeCache.txt
fi
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF -DGAME_WERROR=OFF >/dev/null
ninja -C build-web -j "$jobs" dezhban dezhban_crowd
python3 tools/web/package.py build-web/src/app build-web/site
