#!/usr/bin/env bash
# Renders the desktop icon (the castle card's thumbnail) at the sizes desktops use into
# packaging/icons/, whose PNGs are committed. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../.."

source=assets/cards/thumb_castle.svg
for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "packaging/icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$source" \
        --output "packaging/icons/${size}x${size}/dezhban.png"
done
