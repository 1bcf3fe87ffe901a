#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL server: initdb in a temporary folder, listening
# on a Unix socket in that folder only (and on 127.0.0.1 when PG_TCP_PORT is set), with
# DEZHBAN_TEST_POSTGRES set to its connection string. Stops the server and removes the folder
# when the command ends, whatever its outcome. Exits 77 (skipped) without PostgreSQL.
#
#   tools/with-postgres.sh COMMAND [ARGS...]
#
# PostgreSQL refuses to run as root; as root the server runs as the unprivileged "nobody".
# PG_DURABLE=1 keeps fsync on (for load figures); tests run without it. PG_SETTINGS adds server
# settings ("-c name=value ..."), for measuring.
set -euo pipefail

bin=""
for dir in /usr/lib/postgresql/*/bin; do
    [[ -x $dir/initdb && -x $dir/pg_ctl ]] && bin=$dir
done
if [[ -z $bin ]]; then
    echo "with-postgres: no PostgreSQL server found (tools/install-deps.sh installs it)" >&2
    exit 77
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/dezhban-pg.XXXXXX")
as_owner=()
if [[ $(id -u) == 0 ]]; then
    chown nobody "$folder"
    as_owner=(runuser -u nobody --)
fi
owner=$("${as_owner[@]}" id -un 2>/dev/null || id -un)

stop() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT

"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -U "$owner" --auth=trust -E UTF8 \
    --no-instructions >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log" >&2
    exit 1
}
listen="''"
[[ -n ${PG_TCP_PORT:-} ]] && listen="'127.0.0.1' -c port=$PG_TCP_PORT"
durable="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[[ ${PG_DURABLE:-0} == 1 ]] && durable=""
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 start \
    -o "-c listen_addresses=$listen -c unix_socket_directories='$folder' -c max_connections=300 $durable ${PG_SETTINGS:-}" \
    >/dev/null || {
    cat "$folder/server.log" >&2
    exit 1
}

export DEZHBAN_TEST_POSTGRES="host=$folder port=${PG_TCP_PORT:-5432} dbname=postgres user=$owner"
# In the background, so a stop signal reaches this script at once (and stops the server).
"$@" &
child=$!
trap 'kill "$child" 2>/dev/null; exit 143' TERM
trap 'kill "$child" 2>/dev/null; exit 130' INT
set +e
wait "$child"
status=$?
set -e
exit $status
