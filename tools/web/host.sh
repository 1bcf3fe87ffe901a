#!/usr/bin/env bash
# Serves the packaged site (build-web/site/, made by tools/web/build.sh) with nginx on loopback,
# in the foreground, with the recipe of tools/web/nginx.conf: the types, the precompressed
# copies and the cache headers a public host uses.
#
#   tools/web/host.sh [PORT] [SITE_DIR]      then open http://127.0.0.1:PORT/
set -euo pipefail
cd "$(dirname "$0")/../.."
port=${1:-8765}
site=$(realpath "${2:-build-web/site}")
[[ -f $site/index.html ]] || { echo "host.sh: build it first: bash tools/web/build.sh" >&2; exit 1; }
bash tools/apt-install-missing.sh nginx-light libnginx-mod-http-brotli-static
prefix=$(mktemp -d "${TMPDIR:-/tmp}/dezhban-host-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
sed -e "s|@PREFIX@|$prefix|g" -e "s|@ROOT@|$site|g" -e "s|@LISTEN@|127.0.0.1:$port|g" \
    tools/web/nginx.conf >"$prefix/nginx.conf"
echo "http://127.0.0.1:$port/"
nginx -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log" -g 'daemon off;' &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$prefix"' EXIT INT TERM
wait "$pid"
