#!/usr/bin/env bash
# Installs what the build, the game and the tests need on a Debian machine.
# Only missing packages are installed; sudo is used only when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev libbox2d-dev nlohmann-json3-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libfribidi-dev libharfbuzz-dev fonts-dejavu-core
    libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
    xvfb xauth nodejs npm
)

missing=()
for p in "${packages[@]}"; do
    # Node.js and npm may come from elsewhere than Debian; Debian's npm conflicts with them.
    if [[ $p == nodejs || $p == npm ]] && command -v "$p" >/dev/null 2>&1; then continue; fi
    if [[ $p == nodejs ]] && command -v node >/dev/null 2>&1; then continue; fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    log=$(mktemp)
    if ! { as_root apt-get update -qq && as_root env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "error: installing packages failed (full log: $log)" >&2
        exit 1
    fi
    rm -f "$log"
fi

# The interface font is fetched from the npm registry into .deps/, never committed.
if [[ ! -d .deps/npm/node_modules/vazirmatn ]]; then
    mkdir -p .deps/npm
    npm install --silent --no-audit --no-fund --prefix .deps/npm vazirmatn >/dev/null \
        || echo "warning: could not install the Vazirmatn font; the game falls back to DejaVu Sans" >&2
fi
