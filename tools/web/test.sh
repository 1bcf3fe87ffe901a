#!/usr/bin/env bash
# Builds the browser version, serves it on loopback and plays it in headless Chromium through
# touch (tools/web/browser_test.js). Installs Chromium and playwright-core when missing.
#
#   tools/web/test.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
if [[ ${1:-} == --jobs ]]; then jobs=$2; fi

bash tools/web/build.sh --jobs "$jobs"
bash tools/apt-install-missing.sh chromium
if [[ ! -d .deps/web/npm/node_modules/playwright-core ]]; then
    mkdir -p .deps/web/npm
    npm install --silent --no-audit --no-fund --prefix .deps/web/npm playwright-core >/dev/null
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash tools/web/serve.sh "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -fs "http://127.0.0.1:$port/dezhban.html" >/dev/null && break
    sleep 0.1
done

out=build-web/browser-test
PLAYWRIGHT_CORE=$PWD/.deps/web/npm/node_modules/playwright-core \
    node tools/web/browser_test.js "http://127.0.0.1:$port/dezhban.html" "$out"

# The browser's menu beside the desktop build's, at the same size and game time.
if [[ -x build/src/app/dezhban ]] && bash tools/apt-install-missing.sh imagemagick; then
    build/src/app/dezhban --headless --size 1688x780 --data-dir "$out/native-data" \
        --screenshot-at 3="$out/native-menu.png" --seconds 3.05 >/dev/null 2>&1
    differ=$(compare -metric AE -fuzz 12% "$out/browser-menu.png" "$out/native-menu.png" \
        "$out/menu-difference.png" 2>&1 || true)
    echo "menu, browser against desktop: $differ of $((1688 * 780)) pixels differ by more than 12%"
fi
