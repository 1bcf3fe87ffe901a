#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet, with apt-get,
# through sudo only when not root. Quiet unless something fails.
set -euo pipefail

missing=()
for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
((${#missing[@]})) || exit 0

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

echo "Installing: ${missing[*]}"
log=$(mktemp)
if ! { as_root apt-get update -qq && as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "error: installing packages failed (full log: $log)" >&2
    exit 1
fi
rm -f "$log"
