#!/usr/bin/env bash
# Two desktop builds (GCC's and clang's, say) prove each other's daily runs: each build's bot
# plays today's battle, and both builds' proof workers replay the record frame by frame
# (tools/daily/compare_replays.sh). The service may be built by either compiler.
#
#   tools/daily/cross_build.sh BUILD_DIR_A BUILD_DIR_B
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ $# -ne 2 ]]; then
    echo "usage: cross_build.sh BUILD_DIR_A BUILD_DIR_B" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for maker in "$1" "$2"; do
    "$maker/tools/bot/dezhban-bot" daily >"$work/run.txt" 2>"$work/bot.err" || {
        echo "FAIL $maker's bot did not finish today's battle:"
        cat "$work/bot.err"
        exit 1
    }
    echo "a run of $maker ($(cat "$work/bot.err")):"
    bash tools/daily/compare_replays.sh "$work/run.txt" "$1/server/dezhban-replay" \
        "$2/server/dezhban-replay"
done
