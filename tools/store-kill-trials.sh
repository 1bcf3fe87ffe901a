#!/usr/bin/env bash
# Kills a process with SIGKILL at random moments while it buys, upgrades, takes packs and
# pays out battles on one progress store, then checks after every kill that each operation is
# on disk whole or not at all.
#
#   bash tools/store-kill-trials.sh [BUILD_DIR] [KILLS] [--without-transactions]
#
# Prints the number of kills and of mixed states found; exits 1 when any was found.
set -u
build=${1:-build}
kills=${2:-250}
mode=${3:-}
tool="$build/tools/store_kill/store_kill_trials"
[ -x "$tool" ] || { echo "no $tool: build the tree first" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mixed=0
for ((i = 1; i <= kills; i++)); do
    "$tool" work "$dir" $mode &
    worker=$!
    # 2 to 60 ms: through start-up, recovery and the steady loop alike.
    sleep "0.0$(printf '%02d' $((RANDOM % 59 + 2)))"
    kill -9 "$worker" 2>/dev/null
    wait "$worker" 2>/dev/null
    if ! line=$("$tool" check "$dir"); then
        mixed=$((mixed + 1))
        echo "kill $i: $line"
        rm -rf "$dir" && mkdir -p "$dir"  # each mixed state is counted once
    fi
done
echo "last state: $("$tool" check "$dir")"
echo "kills: $kills, mixed states: $mixed"
[ "$mixed" -eq 0 ]
