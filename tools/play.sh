#!/usr/bin/env bash
# Installs what is missing, builds the game and the backend service, and starts the game against
# a service of its own on the loopback address. Arguments go to the game (for example
# --fullscreen, or --headless --screenshot-at 2=shot.png).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build dezhban dezhban-server
exec sh server/run-local.sh build "$@"
