#!/usr/bin/env bash
# One service instance on SQLite against the bare fronts, each a process of its own: the
# service and the bare fronts take turns on the same cores (SERVER_CORES; the one not measured
# sits idle), the load program runs on cores of its own (LOAD_CORES). Rounds alternate the
# bare fronts and the service, each mix at 16 and 64 connections; each row is printed, then
# the service's throughput over the faster bare front's in the same round. Only loopback.
#
#   bench/server/pinned_sqlite.sh [BUILD_DIR] [PLAYERS] [SECONDS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
players=${2:-1000000}
seconds=${3:-5}
rounds=${4:-3}
: "${SERVER_CORES:=0-3}" "${LOAD_CORES:=4-8}" "${SERVER_THREADS:=4}" "${MIXES:=real leaderboard}"
targets=$build/bench/server/server_targets

work=$(mktemp -d "${TMPDIR:-/tmp}/dezhban-pinned.XXXXXX")
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap 'stop_all; rm -rf "$work"' EXIT
wait_for() { for _ in $(seq 600); do [[ -s $1 ]] && return 0; sleep 0.05; done; return 1; }

taskset -c "$LOAD_CORES" "$targets" seed --db "$work/load.db" --players "$players"
started=$(date +%s.%N)
taskset -c "$SERVER_CORES" "$build/server/dezhban-server" --port 0 --port-file "$work/port" \
    --db "$work/load.db" --threads "$SERVER_THREADS" --rate-address 0 --rate-player 0 \
    --max-connections-per-address 0 --access-log off 2>>"$work/service.log" &
pids+=($!)
wait_for "$work/port"
echo "service listening $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after its start"
taskset -c "$SERVER_CORES" "$targets" bare --threads "$SERVER_THREADS" --port-file "$work/bare" &
pids+=($!)
wait_for "$work/bare"
read -r pool_port inline_port <"$work/bare"
service_port=$(cat "$work/port")
"$build/bench/server/server_targets" load --port "$service_port" --seconds 1 \
    --connections 4 --label warm-up >/dev/null || true

row() {  # PORT LABEL MIX CONNECTIONS: prints the row, leaves the requests/s in $last
    local line
    line=$(taskset -c "$LOAD_CORES" "$targets" load --port "$1" --label "$2" --mix "$3" \
        --connections "$4" --seconds "$seconds" || true)
    echo "$line"
    last=$(awk -F'|' '{gsub(/ /, "", $3); print $3}' <<<"$line")
}
echo "| Server, mix, connections | Requests/s | p50 | p99 | Longest | Errors |"
echo "|---|---|---|---|---|---|"
summary=()
for ((round = 1; round <= rounds; round++)); do
    for mix in $MIXES; do
        for connections in 16 64; do
            row "$pool_port" "bare, handler threads" "$mix" "$connections"
            pool=$last
            row "$inline_port" "bare, handlers inline" "$mix" "$connections"
            inline=$last
            row "$service_port" "service" "$mix" "$connections"
            ratio=$(awk -v s="$last" -v p="$pool" -v i="$inline" \
                'BEGIN { b = (p > i) ? p : i; printf("%.2f", (b > 0) ? s / b : 0) }')
            summary+=("round $round, $mix, $connections: service / faster bare $ratio")
        done
    done
done
printf '%s\n' "${summary[@]}"
