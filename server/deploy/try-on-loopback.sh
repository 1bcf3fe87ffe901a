#!/usr/bin/env bash
# Tries the deployment recipe on this machine: a throwaway PostgreSQL, three dezhban-server
# instances on loopback, HAProxy in front with TLS and a self-signed certificate. Logs in
# through the balancer, uses the ticket on every instance, stops one instance hard and goes
# on, then stops everything. Needs haproxy, curl and openssl.
#
#   server/deploy/try-on-loopback.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
if [[ -z ${DEZHBAN_TEST_POSTGRES:-} ]]; then
    exec bash tools/with-postgres.sh bash "$0" "$@"
fi
for tool in haproxy curl openssl; do
    command -v $tool >/dev/null || { echo "try-on-loopback: needs $tool" >&2; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dezhban-deploy.XXXXXX")
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
cat "$work/cert.pem" "$work/key.pem" >"$work/lb.pem"

for i in 1 2 3; do
    "$build/server/dezhban-server" --port 0 --port-file "$work/port$i" --rate-address 0 \
        --max-connections-per-address 0 --postgres "$DEZHBAN_TEST_POSTGRES" --access-log off 2>"$work/instance$i.log" &
    pids+=($!)
done
for i in 1 2 3; do
    for _ in $(seq 100); do [[ -s $work/port$i ]] && break; sleep 0.05; done
    export "DEZHBAN_INSTANCE_$i=127.0.0.1:$(cat "$work/port$i")"
done
lb_port=$(free_port)
export DEZHBAN_LB_BIND="127.0.0.1:$lb_port" DEZHBAN_LB_PEM="$work/lb.pem"
haproxy -f server/deploy/haproxy.cfg -db >"$work/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    curl -sk "https://127.0.0.1:$lb_port/health" >/dev/null 2>&1 && break
    sleep 0.05
done

lb="https://127.0.0.1:$lb_port"
call() { curl -sk --max-time 5 -o "$work/body" -w '%{http_code}' "$@" || true; }
status=$(call -X POST "$lb/v1/login" -H 'Content-Type: application/json' \
    -d '{"custom_id":"deploy-check-device"}')
[[ $status == 200 ]] || { echo "login through the balancer: $status" >&2; cat "$work/haproxy.log" >&2; exit 1; }
ticket=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["session_ticket"])' "$work/body")
echo "login through HAProxy over TLS: 200"

for i in 1 2 3; do
    var="DEZHBAN_INSTANCE_$i"
    status=$(call "http://${!var}/v1/title-data" -H "Authorization: Bearer $ticket")
    echo "the ticket on instance $i directly: $status"
    [[ $status == 200 ]] || exit 1
done

big=$(head -c 20000 /dev/zero | tr '\0' ' ')
status=$(call -X POST "$lb/v1/user-data" -H "Authorization: Bearer $ticket" \
    -H 'Content-Type: application/json' -d "$big")
echo "a 20 kB body through the balancer: $status"
[[ $status == 413 ]] || exit 1

kill -9 "${pids[0]}"
ok=0
for n in $(seq 20); do
    status=$(call -X POST "$lb/v1/statistics" -H "Authorization: Bearer $ticket" \
        -H 'Content-Type: application/json' \
        -d "{\"statistics\":[{\"name\":\"LevelPlayer\",\"value\":$n}]}")
    [[ $status == 200 ]] && ok=$((ok + 1))
done
echo "instance 1 killed with SIGKILL; statistic writes through the balancer after it: $ok of 20 answered 200"
[[ $ok == 20 ]] || exit 1
echo "the recipe works on loopback"
