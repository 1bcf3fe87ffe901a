#!/usr/bin/env bash
# Serves the browser build's site (tools/web/build.sh) on the loopback address, for a quick
# look: no compression and no cache headers (tools/web/host.sh is the real host).
#
#   tools/web/serve.sh [PORT]      then open http://127.0.0.1:PORT/
set -euo pipefail
cd "$(dirname "$0")/../.."
port=${1:-8765}
dir=build-web/site
[[ -f $dir/index.html ]] || { echo "serve.sh: build it first: bash tools/web/build.sh" >&2; exit 1; }
echo "http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
