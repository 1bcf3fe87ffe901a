#!/bin/sh
# Plays the game against a backend service of its own: starts dezhban-server on the loopback
# address with its own data file, points the game at it, and stops the service when the game
# exits.
#
#   server/run-local.sh BUILD_DIR [game arguments...]
#
# DEZHBAN_LOCAL_BACKEND_DIR holds the service's data file (default: a folder in the user's
# data folder); DEZHBAN_GAME names another game executable (default: BUILD_DIR/src/app/dezhban).
set -eu

build=${1:?usage: server/run-local.sh BUILD_DIR [game arguments...]}
shift
data=${DEZHBAN_LOCAL_BACKEND_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/dezhban-local-backend}
game=${DEZHBAN_GAME:-$build/src/app/dezhban}
mkdir -p "$data"
port_file="$data/port"
rm -f "$port_file"

root=$(cd "$(dirname "$0")/.." && pwd)
"$build/server/dezhban-server" --host 127.0.0.1 --port 0 --port-file "$port_file" \
    --db "$data/backend.db" --access-log off \
    --replay-workers 2 --content "$root/content" --assets "$root/assets" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

tries=0
while [ ! -s "$port_file" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "run-local.sh: the backend service did not start" >&2
        exit 1
    fi
    sleep 0.1
done

DEZHBAN_BACKEND_URL="http://127.0.0.1:$(cat "$port_file")" "$game" "$@"
