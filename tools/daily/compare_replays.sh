#!/usr/bin/env bash
# Replays one daily record on two builds' proof workers and compares them frame by frame: both
# must prove it, with the same state at every frame. Where they part, prints the first frame
# that differs and the objects whose state differs there (exact bits), to find what the two
# builds compute differently.
#
#   tools/daily/compare_replays.sh RECORD_FILE "REPLAY_A" "REPLAY_B"
#
# A replay is a command that runs dezhban-replay, e.g. "build/server/dezhban-replay" or
# "node --no-experimental-fetch build-web/bench/web/dezhban_replay_node.js".
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ $# -ne 3 ]]; then
    echo "usage: compare_replays.sh RECORD_FILE REPLAY_A REPLAY_B" >&2
    exit 2
fi
record=$1
a=$2
b=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Generous processor time: a sanitizer build replays slowly, and the limit has tests of its own.
trace() { # command, flag, output
    $1 "$2" "$PWD/content" "$PWD/assets" 600 <"$record" >"$3" 2>"$3.err" || {
        echo "FAIL $1 could not replay the record:"
        tail -5 "$3.err"
        exit 1
    }
}
trace "$a" --trace "$work/a"
trace "$b" --trace "$work/b"
verdict_a=$(tail -1 "$work/a")
verdict_b=$(tail -1 "$work/b")
if cmp -s "$work/a" "$work/b"; then
    if [[ $verdict_a == proven* ]]; then
        echo "ok   both replays prove the record ($verdict_a), the same at all $(($(wc -l <"$work/a") - 1)) frames"
        exit 0
    fi
    echo "FAIL both replays play the record alike but neither proves it: $verdict_a"
    exit 1
fi

frame=$(paste -d' ' "$work/a" "$work/b" | awk '$1 != $3 || $2 != $4 { print $1; exit }')
echo "FAIL the replays part at frame $frame: $a says \"$verdict_a\", $b says \"$verdict_b\""
if [[ $frame =~ ^[0-9]+$ ]]; then
    trace "$a" "--trace=$frame" "$work/a-state"
    trace "$b" "--trace=$frame" "$work/b-state"
    grep '^  ' "$work/a-state" >"$work/a-lines" || true
    grep '^  ' "$work/b-state" >"$work/b-lines" || true
    echo "objects that differ at frame $frame (< $a, > $b):"
    diff "$work/a-lines" "$work/b-lines" | head -40 || true
fi
exit 1
