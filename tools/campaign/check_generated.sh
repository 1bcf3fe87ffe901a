#!/usr/bin/env bash
# The committed campaign is what the generator writes: runs it into a temporary folder and
# compares every level file and the chapter list with content/. Exit 1 names what differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/campaign/make_levels.py" "$out"
diff -r "$root/content/levels" "$out/levels"
diff "$root/content/chapters.json" "$out/chapters.json"
