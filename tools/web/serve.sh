#!/usr/bin/env bash
# Serves the browser build (tools/web/build.sh) on the loopback address for a browser.
#
#   tools/web/serve.sh [PORT]      then open http://127.0.0.1:PORT/dezhban.html
set -euo pipefail
cd "$(dirname "$0")/../.."
port=${1:-8765}
dir=build-web/src/app
[[ -f $dir/dezhban.html ]] || { echo "serve.sh: build it first: bash tools/web/build.sh" >&2; exit 1; }
echo "http://127.0.0.1:$port/dezhban.html"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
