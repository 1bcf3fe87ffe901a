#!/usr/bin/env bash
# Installs the tools that remake the committed music and sound effects (tools/sound/make_sounds.py):
# the OGG encoder and the level meter. The build and the tests
# never need them. Only missing packages are installed; sudo is used only when not root.
set -euo pipefail

packages=(sox vorbis-tools)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
