#!/usr/bin/env bash
# The load benchmark (tools/web/load_bench.js) against the packaged site served by the web host's
# recipe on loopback. Build first: bash tools/web/build.sh.
#
#   tools/web/load_bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash tools/web/host.sh "$port" >/dev/null 2>&1 &
host=$!
trap 'kill "$host" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$port/" >/dev/null && break; sleep 0.1; done
PLAYWRIGHT_CORE=$PWD/.deps/web/npm/node_modules/playwright-core \
    node tools/web/load_bench.js "http://127.0.0.1:$port/" "${1:-3}"
