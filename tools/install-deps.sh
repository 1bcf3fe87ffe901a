#!/usr/bin/env bash
# Installs what the build, the game and the tests need on a Debian machine.
# Only missing packages are installed; sudo is used only when not root.
#   --report   also gnuplot, which only the balance report needs (tools/bot/report.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev libbox2d-dev nlohmann-json3-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libfribidi-dev libharfbuzz-dev fonts-dejavu-core
    libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
    libboost-dev libpq-dev postgresql haproxy curl openssl
    xvfb xauth nodejs npm python3
    clang libclang-rt-14-dev clang-format clang-tidy
    file lintian appstream desktop-file-utils devscripts mmdebstrap systemd systemd-container
    binaryen brotli fonttools nginx-light libnginx-mod-http-brotli-static
)

if [[ ${1:-} == --report ]]; then packages+=(gnuplot-nox); fi

wanted=()
for p in "${packages[@]}"; do
    # Node.js and npm may come from elsewhere than Debian; Debian's npm conflicts with them.
    if [[ $p == nodejs || $p == npm ]] && command -v "$p" >/dev/null 2>&1; then continue; fi
    if [[ $p == nodejs ]] && command -v node >/dev/null 2>&1; then continue; fi
    wanted+=("$p")
done
bash tools/apt-install-missing.sh "${wanted[@]}"

# The interface font is fetched from the npm registry into .deps/, never committed.
if [[ ! -d .deps/npm/node_modules/vazirmatn ]]; then
    mkdir -p .deps/npm
    npm install --silent --no-audit --no-fund --prefix .deps/npm vazirmatn >/dev/null \
        || echo "warning: could not install the Vazirmatn font; the game falls back to DejaVu Sans" >&2
fi
