#!/usr/bin/env bash
# One and two service instances on one PostgreSQL database behind the HAProxy recipe
# (server/deploy/haproxy.cfg), each program on cores of its own, with the real mix over 64
# connections. The recipe is used as it stands but for two lines: plain HTTP instead of TLS
# (the load program speaks HTTP), and no per-address request rate (all the load comes from one
# address). Only loopback is used.
#
#   bench/server/behind_haproxy.sh [BUILD_DIR] [PLAYERS] [SECONDS]
#
# Cores (taskset lists, override with the variables): PG_CORES for PostgreSQL, LB_CORES for
# HAProxy, INSTANCE1_CORES and INSTANCE2_CORES, LOAD_CORES for the load program. CONNECTIONS
# (64) is the load's number of connections.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
players=${2:-1000000}
seconds=${3:-5}
: "${PG_CORES:=0-3}" "${LB_CORES:=4-5}" "${INSTANCE1_CORES:=6-7}" "${INSTANCE2_CORES:=8-9}"
: "${LOAD_CORES:=10-13}" "${CONNECTIONS:=64}"
if [[ -z ${DEZHBAN_TEST_POSTGRES:-} ]]; then
    exec taskset -c "$PG_CORES" bash tools/with-postgres.sh bash "$0" "$@"
fi
command -v haproxy >/dev/null || { echo "behind_haproxy: needs haproxy" >&2; exit 77; }
targets=$build/bench/server/server_targets

work=$(mktemp -d "${TMPDIR:-/tmp}/dezhban-lb.XXXXXX")
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

taskset -c "$LOAD_CORES" "$targets" seed --players "$players"

# The recipe, with HTTP on its bind line, without the request-rate rule and with as many
# server lines as instances.
recipe() {
    sed -e 's/^\(    bind "${DEZHBAN_LB_BIND}"\) ssl .*/\1/' \
        -e '/sc_http_req_rate(0) gt 200/d' \
        -e '/X-Forwarded-Proto https/d' \
        -e '/^    server instance/d' server/deploy/haproxy.cfg
    for ((i = 1; i <= $1; i++)); do echo "    server instance$i \"\${DEZHBAN_INSTANCE_$i}\""; done
}

for count in 1 2; do
    for ((i = 1; i <= count; i++)); do
        cores_var=INSTANCE${i}_CORES
        taskset -c "${!cores_var}" "$build/server/dezhban-server" --port 0 --port-file "$work/port$i" \
            --postgres "$DEZHBAN_TEST_POSTGRES" --threads 16 --rate-address 0 --rate-player 0 \
            --max-connections-per-address 0 --access-log off 2>>"$work/instances.log" &
        pids+=($!)
    done
    for ((i = 1; i <= count; i++)); do
        for _ in $(seq 200); do [[ -s $work/port$i ]] && break; sleep 0.05; done
        export "DEZHBAN_INSTANCE_$i=127.0.0.1:$(cat "$work/port$i")"
    done
    lb_port=$(free_port)
    export DEZHBAN_LB_BIND="127.0.0.1:$lb_port"
    recipe "$count" >"$work/haproxy.cfg"
    taskset -c "$LB_CORES" haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        curl -s "http://127.0.0.1:$lb_port/health" >/dev/null 2>&1 && break
        sleep 0.05
    done
    sleep 2  # both instances through their health checks
    taskset -c "$LOAD_CORES" "$targets" load --port "$lb_port" --seconds "$seconds" --connections "$CONNECTIONS" \
        --label "$count instance(s) behind HAProxy" || true
    stop_all
    rm -f "$work"/port*
done
