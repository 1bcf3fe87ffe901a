#!/usr/bin/env bash
# Builds the browser version, serves it on loopback with the web host's recipe (nginx,
# tools/web/host.sh) and plays it in headless Chromium through touch (tools/web/browser_test.js).
# Installs Chromium and playwright-core when missing.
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

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
out=build-web/browser-test
rm -rf "$out" && mkdir -p "$out"

# The backend service, answering the browser's cross-origin checks for this page's origin only;
# the page finds it through backend.conf beside it.
service_pid=
if [[ -x build/server/dezhban-server ]]; then
    # With proof workers of the desktop build, which replay the browser's daily runs.
    build/server/dezhban-server --host 127.0.0.1 --port 0 --port-file "$out/service-port" \
        --db "$out/backend.db" --allowed-origin "http://127.0.0.1:$port" \
        --replay-workers 1 --content "$PWD/content" --assets "$PWD/assets" 2>"$out/service.log" &
    service_pid=$!
    for _ in $(seq 50); do [[ -s $out/service-port ]] && break; sleep 0.1; done
    echo "url = http://127.0.0.1:$(cat "$out/service-port")" >build-web/site/backend.conf
else
    rm -f build-web/site/backend.conf
fi

bash tools/web/host.sh "$port" >"$out/host.log" 2>&1 &
server=$!
trap 'kill "$server" $service_pid 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -fs "http://127.0.0.1:$port/" >/dev/null && break
    sleep 0.1
done

# The next version of the same game, which the test deploys over the served site while a
# player has the first: the same build with one file changed, packaged as the host would get it.
next=build-web/next
rm -rf "$next" && mkdir -p "$next/build"
cp build-web/src/app/dezhban.html build-web/src/app/dezhban.js build-web/src/app/dezhban*.data \
    build-web/src/app/dezhban-later.js "$next/build/"
cp build-web/site/dezhban.*.wasm "$next/build/dezhban.wasm"  # already through wasm-opt
printf '\n// the next version\n' >>"$next/build/dezhban.js"
python3 tools/web/package.py "$next/build" "$next/site" --quick >/dev/null
cp build-web/site/backend.conf "$next/site/" 2>/dev/null || true

PLAYWRIGHT_CORE=$PWD/.deps/web/npm/node_modules/playwright-core \
    node tools/web/browser_test.js "http://127.0.0.1:$port/" "$out" "$next/site" build-web/site

# Through the browser's fetch the page logged in and left its level on the leaderboard.
if [[ -n $service_pid ]]; then
    players=$(build/server/dezhban-admin --db "$out/backend.db" players | grep -c . || true)
    board=$(build/server/dezhban-admin --db "$out/backend.db" leaderboard | grep -c . || true)
    named=$(build/server/dezhban-admin --db "$out/backend.db" players | grep -c Rostam || true)
    echo "service: $players account lines, $board leaderboard lines, $named named Rostam"
    if [[ $players -lt 1 || $board -lt 1 || $named -lt 1 ]]; then
        echo "FAIL the page never reached the service"; exit 1
    fi
fi

# A daily run made in the browser reaches the service through the browser's fetch and is
# proven there by the desktop build's replay. Where it is not, the browser's engine replays the
# same record under node beside the desktop's, and the first frame where the two part is shown.
if [[ -n $service_pid ]]; then
    PLAYWRIGHT_CORE=$PWD/.deps/web/npm/node_modules/playwright-core \
        node tools/web/daily_test.js "http://127.0.0.1:$port/" "$out"
    NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} ninja -C build-web -j "$jobs" \
        dezhban_replay_node >/dev/null
    # The build's node predates node's own fetch, which it would take for a browser's.
    node_replay="node --no-experimental-fetch build-web/bench/web/dezhban_replay_node.js"
    bash tools/daily/compare_replays.sh "$out/browser-run.txt" build/server/dezhban-replay \
        "$node_replay"
    if grep -q "POST /v1/daily/run 200" "$out/service.log"; then
        echo "ok   the browser's daily run is proven by the desktop build's replay"
    else
        echo "FAIL the desktop build's replay did not prove the browser's daily run:"
        grep "/v1/daily/run" "$out/service.log" | tail -3
        exit 1
    fi
    # And the other way: a run the desktop build played, proven by the browser's engine.
    build/tools/bot/dezhban-bot daily >"$out/desktop-run.txt"
    bash tools/daily/compare_replays.sh "$out/desktop-run.txt" build/server/dezhban-replay \
        "$node_replay"
fi

# The browser's menu beside the desktop build's, at the same size and game time.
# Against the same service and at the pace of a clock, so that both show what a new player
# sees by then.
if [[ -x build/tools/screens/dezhban-screens ]] && bash tools/apt-install-missing.sh imagemagick; then
    native_backend=
    [[ -n $service_pid ]] && native_backend="http://127.0.0.1:$(cat "$out/service-port")"
    DEZHBAN_BACKEND_URL=$native_backend build/tools/screens/dezhban-screens --out "$out" \
        --data-dir "$out/native-data" --size 1688x780 "live 3" "shot native-menu" >/dev/null 2>&1
    differ=$(compare -metric AE -fuzz 12% "$out/browser-menu.png" "$out/native-menu.png" \
        "$out/menu-difference.png" 2>&1 || true)
    echo "menu, browser against desktop: $differ of $((1688 * 780)) pixels differ by more than 12%"
fi
