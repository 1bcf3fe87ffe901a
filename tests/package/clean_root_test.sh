#!/usr/bin/env bash
# Installs the service's package into a clean Debian root, made by mmdebstrap from this machine's
# own apt sources, and goes through what an administrator meets: the account, the data folder
# and the enabled unit after install; the service started by its unit's command line as its
# account (no systemd runs in a chroot), serving on loopback with owner-only data; an upgrade
# that keeps an edited settings file and the players; remove, which keeps both; purge, which
# deletes them. The root is cached for a day under the user's cache folder.
# Usage: clean_root_test.sh PACKAGE_DIR VERSION
set -euo pipefail
packages=$(realpath "$1")
version=$2
deb=$packages/dezhban-server_${version}_$(dpkg --print-architecture).deb
skip() {
    echo "SKIP: $*" >&2
    exit 77
}
[[ -f $deb ]] || { echo "no $deb: the package test makes it" >&2; exit 1; }
[[ $(id -u) == 0 ]] || skip "the clean-root install needs root (chroot, and files owned by the service's account)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (tools/install-deps.sh installs it)"

work=$(mktemp -d)
root=$work/root
server_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
in_root() { chroot "$root" "$@"; }
started=$SECONDS

# The root: minbase, systemd (for its sysusers and the unit's layout) and the package's
# libraries, from the sources this machine's apt uses.
. /etc/os-release
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -s $f ]] && grep -qv '^\s*\(#\|$\)' "$f" && sources+=("$f")
done
((${#sources[@]})) || skip "this machine has no apt sources to make a Debian root from"
libraries=$(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/|[^,]*//g; s/ //g')
include=systemd,$libraries
key=$(cat "${sources[@]}" | { cat; echo "$VERSION_CODENAME $include"; } | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/dezhban/clean-root
tarball=$cache/$VERSION_CODENAME-$key.tar
mkdir -p "$cache"
# One root per key, each with a lock of its own: held shared while a run uses the root (until
# it exits), exclusive while one makes it. So runs at once never clash: a run waits only for
# another making the same root, and a root goes (once a day old) only while nobody holds it.
exec {lock}>"$tarball.lock"
flock -s "$lock"
for old in "$cache/$VERSION_CODENAME"-*.tar "$cache/$VERSION_CODENAME"-*.tar.part-*; do
    [[ -f $old && $old != "$tarball" && -n $(find "$old" -mmin +1440) ]] || continue
    exec {other}>"${old%.part-*}.lock"
    flock -n -x "$other" && rm -f "$old"
    exec {other}>&-
done
stale() { [[ ! -f $tarball ]] || [[ -n $(find "$tarball" -mmin +1440) ]]; }
if stale; then
    flock -x "$lock"
fi
if stale; then
    if ! mmdebstrap --quiet --variant=minbase --mode=root --format=tar --include="$include" \
        --skip=cleanup/apt/lists "$VERSION_CODENAME" "$tarball.part-$$" "${sources[@]}" \
        >"$work/mmdebstrap.log" 2>&1; then
        cat "$work/mmdebstrap.log" >&2
        grep -qi 'could not resolve\|failed to fetch\|unable to connect\|temporary failure' \
            "$work/mmdebstrap.log" && skip "this machine's apt sources cannot be reached"
        echo "mmdebstrap failed" >&2
        exit 1
    fi
    mv "$tarball.part-$$" "$tarball"
fi
flock -s "$lock"
fresh_root() {
    mkdir "$root"
    tar -C "$root" -xf "$tarball"
    cp "$deb" "$root/tmp/dezhban-server.deb"
}
fresh_root
echo "clean $VERSION_CODENAME root ready in $((SECONDS - started)) s"

export DEBIAN_FRONTEND=noninteractive
apt_in_root() {
    in_root apt-get -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$@" >>"$work/apt.log" 2>&1 \
        || { cat "$work/apt.log" >&2; fail "apt-get $*"; return 1; }
}
mode_owner() { in_root stat -c '%a %U' "$1"; }  # names from the root's own accounts

# Install.
check_account_and_folder() {
    local uid home shell
    IFS=: read -r _ _ uid _ _ home shell <<<"$(in_root getent passwd dezhban)" || fail "no account dezhban"
    ((uid > 0 && uid < 1000)) || fail "dezhban is not a system account (uid $uid)"
    [[ $home == /var/lib/dezhban && $shell == */nologin ]] || fail "dezhban's home $home, shell $shell"
    [[ $(mode_owner /var/lib/dezhban) == "750 dezhban" ]] || fail "/var/lib/dezhban is $(mode_owner /var/lib/dezhban)"
}
apt_in_root install /tmp/dezhban-server.deb || exit 1
check_account_and_folder
in_root dpkg-query -W -f='${Conffiles}' dezhban-server | grep -q ' /etc/dezhban/server.conf ' \
    || fail "/etc/dezhban/server.conf is not a conffile"
wants=/etc/systemd/system/multi-user.target.wants/dezhban-server.service
[[ -L $root$wants ]] || fail "the unit was not enabled"
[[ $(in_root dezhban-server --version) == "dezhban-server $version" ]] || fail "--version"
# The units' sandbox as systemd rates it (without a running systemd: from the files).
command -v systemd-analyze >/dev/null || fail "systemd-analyze is not installed (systemd; tools/install-deps.sh)"
for unit in dezhban-server.service dezhban-server@.service; do
    file=$root/usr/lib/systemd/system/$unit
    [[ -f $file ]] || { fail "no $unit"; continue; }
    rating=$(systemd-analyze security --offline=true --root="$root" "$file" 2>&1 | tail -1)
    echo "systemd-analyze security $unit: ${rating##*: }"
    exposure=$(sed -n 's/.*service: \([0-9.]*\) .*/\1/p' <<<"$rating")
    awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }' || fail "exposure above 2.0: $rating"
done

# Start it as systemd would: its ExecStart as its account, in its folder, with its umask, after
# the administrator set a free port and a port file in the settings file.
exec_start=$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/system/dezhban-server.service")
conf=$root/etc/dezhban/server.conf
sed -i 's/^port = 8470$/port = 0\nport-file = \/var\/lib\/dezhban\/port/' "$conf"
grep -q '^port = 0$' "$conf" || fail "the packaged settings file lacks port = 8470"
start_service() {
    rm -f "$root/var/lib/dezhban/port"
    # shellcheck disable=SC2086 # the unit's command line, split as systemd splits it
    (umask 0077 && exec chroot --userspec=dezhban:dezhban "$root" sh -c "cd /var/lib/dezhban && exec $exec_start") \
        2>>"$work/service.log" &
    server_pid=$!
    for _ in $(seq 100); do
        [[ -s $root/var/lib/dezhban/port ]] && break
        sleep 0.1
    done
    port=$(cat "$root/var/lib/dezhban/port" 2>/dev/null) || { cat "$work/service.log" >&2; fail "the service did not start"; return 1; }
}
stop_service() {
    kill -TERM "$server_pid"
    wait "$server_pid" || fail "the service's exit status after SIGTERM: $?"
    server_pid=
}
login() {
    curl -sS --max-time 5 -H 'Content-Type: application/json' \
        -d '{"custom_id":"clean-root-device"}' "http://127.0.0.1:$port/v1/login"
}
start_service || exit 1
[[ $(curl -sS --max-time 5 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/health") == 200 ]] \
    || fail "/health"
player=$(login | sed -n 's/.*"player_id":"\([^"]*\)".*/\1/p')
[[ -n $player ]] || fail "no login"
for f in dezhban-backend.db dezhban-backend.db-wal; do
    [[ $(mode_owner "/var/lib/dezhban/$f") == "600 dezhban" ]] || fail "$f is $(mode_owner "/var/lib/dezhban/$f")"
done
# The manual's way to administer it: as its account, through the settings file.
in_root runuser -u dezhban -- dezhban-admin --config /etc/dezhban/server.conf players \
    | grep -q "$player" || fail "dezhban-admin --config does not find the player"
stop_service

# Upgrade to a later version of the same package: the edited settings and the player stay.
mkdir "$work/next"
dpkg-deb -R "$deb" "$work/next/tree"
sed -i "s/^Version: .*/Version: $version+1/" "$work/next/tree/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/next/tree" "$root/tmp/dezhban-server-next.deb" >/dev/null
apt_in_root install /tmp/dezhban-server-next.deb || exit 1
[[ $(in_root dpkg-query -W -f='${Version}' dezhban-server) == "$version+1" ]] || fail "not upgraded"
grep -q '^port = 0$' "$conf" || fail "the upgrade replaced the edited settings file"
[[ -L $root$wants ]] || fail "the upgrade disabled the unit"
start_service || exit 1
again=$(login)
[[ $again == *"\"player_id\":\"$player\""* && $again == *'"newly_created":false'* ]] \
    || fail "the player was not kept across the upgrade: $again"
stop_service

# Remove keeps settings and data; purge deletes them and the unit's links; the account stays.
apt_in_root remove dezhban-server || exit 1
[[ ! -e $root/usr/bin/dezhban-server ]] || fail "remove left the program"
[[ -f $conf && -f $root/var/lib/dezhban/dezhban-backend.db ]] || fail "remove deleted settings or data"
apt_in_root purge dezhban-server || exit 1
for gone in /etc/dezhban /var/lib/dezhban "$wants" /etc/systemd/system/dezhban-server.service; do
    [[ ! -e $root$gone && ! -L $root$gone ]] || fail "purge left $gone"
done
in_root getent passwd dezhban >/dev/null || fail "purge removed the account"
[[ -z $(in_root dpkg --audit) ]] || fail "dpkg --audit: $(in_root dpkg --audit)"

# A root without systemd-sysusers, as in many containers: the same account by useradd.
root=$work/root-without-sysusers
fresh_root
in_root dpkg-divert --quiet --local --rename --add /usr/bin/systemd-sysusers
apt_in_root install /tmp/dezhban-server.deb || exit 1
check_account_and_folder

# Under systemd as PID 1 (systemd-nspawn -b, its own network with loopback only): the unit
# starts by itself on boot and serves /health, and an upgrade's maintainer script restarts it.
booted() { nsenter -t "$leader" -a "$@"; }
if ! command -v systemd-nspawn >/dev/null; then
    echo "not booted under systemd: systemd-nspawn is not installed (tools/install-deps.sh installs it)"
else
    root=$work/root-booted
    fresh_root
    apt_in_root install /tmp/dezhban-server.deb || exit 1
    # In /root: a booted system mounts its own /tmp.
    dpkg-deb --root-owner-group -b "$work/next/tree" "$root/root/dezhban-server-next.deb" >/dev/null
    systemd-nspawn --quiet --register=no --keep-unit --private-network -D "$root" -b \
        >"$work/boot.log" 2>&1 &
    nspawn=$!
    leader=
    for _ in $(seq 100); do
        leader=$(pgrep -P "$nspawn" -x systemd || true)
        [[ -n $leader ]] && break
        sleep 0.1
    done
    if [[ -z $leader ]]; then
        echo "not booted under systemd: systemd-nspawn did not start it here ($(head -c 300 "$work/boot.log"))"
        kill "$nspawn" 2>/dev/null || true
    else
        state=
        for _ in $(seq 300); do
            state=$(booted systemctl is-active dezhban-server 2>/dev/null || true)
            [[ $state == active || $state == failed ]] && break
            sleep 0.1
        done
        health() { nsenter -t "$leader" -n curl -s -m 3 http://127.0.0.1:8470/health || true; }
        for _ in $(seq 50); do [[ $(health) == *'"ok"'* ]] && break; sleep 0.1; done
        if [[ $state != active || $(health) != *'"ok"'* ]]; then
            fail "under systemd the unit is $state and /health says '$(health)'"
            booted journalctl -u dezhban-server --no-pager >&2 || true
        else
            before=$(booted systemctl show -p MainPID --value dezhban-server)
            booted dpkg -i /root/dezhban-server-next.deb >"$work/booted-upgrade.log" 2>&1 ||
                fail "the upgrade under systemd: $(tail -3 "$work/booted-upgrade.log")"
            after=$(booted systemctl show -p MainPID --value dezhban-server)
            for _ in $(seq 50); do [[ $(health) == *'"ok"'* ]] && break; sleep 0.1; done
            [[ $after != "$before" && $after != 0 && $(health) == *'"ok"'* ]] ||
                fail "the upgrade did not restart the service (process $before, then $after)"
            echo "under systemd as PID 1: started on boot, /health answered, restarted by the upgrade"
        fi
        booted systemctl poweroff >/dev/null 2>&1 || kill "$nspawn" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.1; done
        kill "$nspawn" 2>/dev/null || true
    fi
    wait "$nspawn" 2>/dev/null || true
fi

((failures == 0)) || exit 1
echo "the service's package installs, serves, upgrades, removes and purges cleanly in a clean" \
    "$VERSION_CODENAME root ($((SECONDS - started)) s)"
