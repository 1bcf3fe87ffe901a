#!/usr/bin/env bash
# The committed campaign is what the generator writes: runs it into a temporary folder and
# compares every level file, the chapter list and the table of enemy kinds in docs/campaign.md.
# Exit 1 names what differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/campaign/make_levels.py" "$out"
diff -r "$root/content/levels" "$out/levels"
diff "$root/content/chapters.json" "$out/chapters.json"
# The table of enemy kinds in docs/campaign.md follows the roster.
python3 "$root/tools/campaign/make_levels.py" --enemy-table > "$out/enemy_table.md"
sed -n '/<!-- enemy kinds: begin/,/<!-- enemy kinds: end -->/p' "$root/docs/campaign.md" \
    | sed '1d;$d' | diff - "$out/enemy_table.md"
