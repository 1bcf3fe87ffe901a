#!/usr/bin/env bash
# Records the game's sound through SDL's disk driver and measures it with sox:
#   tools/sound/record_mix.sh OUT_DIR [BUILD_DIR]
# menu.wav: the first 8 s after launch (the title music must be there).
# battle.wav: 60 s of a scripted battle on level 3 (soldiers, power-ups, falls, castle hits);
# no sample may reach full scale.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [BUILD_DIR]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
build="${2:-$root/build-screens}"
command -v sox >/dev/null || { echo "record_mix: sox is missing (tools/sound/install-tools.sh)" >&2; exit 2; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_BENCH=OFF >/dev/null
fi
ninja -C "$build" -j4 dezhban-screens >/dev/null
tool="$build/tools/screens/dezhban-screens"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# record NAME STEP...: plays the steps at wall-clock pace with the disk driver writing NAME.raw.
record() {
    local name="$1"; shift
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
        "$tool" --sound --out "$work" --data-dir "$work/save_$name" --seed 7 --size 480x270 "$@" \
        2>"$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/$name.raw" "$out/$name.wav"
    echo "== $name"
    sox "$out/$name.wav" -n stats 2>&1 | grep -E "Pk lev dB|RMS lev dB|Max level|Min level"
    # Samples at full scale: |x| >= 32767 in 16 bits.
    python3 - "$work/$name.raw" <<'PY'
import array, sys
a = array.array('h'); a.frombytes(open(sys.argv[1], 'rb').read())
print("full-scale samples", sum(1 for x in a if x >= 32767 or x <= -32767), "of", len(a))
PY
}

record menu "wait 8"
# The menu seeds the sound switches; then a battle with every kind of sound overlapping.
record battle "wait 1" "store levelG 3" "store Coin 0" "scene 3" "wait 3" \
    "tap Soldier_swordman" "tap tile_3_2" "wait 2" "tap Soldier_arrowman" "tap tile_2_1" "wait 2" \
    "tap Soldier_swordman" "tap tile_4_2" "wait 2" "tap Soldier_arrowman" "tap tile_1_1" "wait 2" \
    "tap Soldier_swordman" "tap tile_5_2" "wait 2" "tap Soldier_arrowman" "tap tile_3_1" "wait 4" \
    "tap PowerUp_FireBtn" "tap tile_3_6" "wait 3" "tap Soldier_spearman" "tap tile_1_2" "wait 3" \
    "tap Soldier_spearman" "tap tile_4_3" "wait 3" "tap Soldier_swordman" "tap tile_2_2" "wait 3" \
    "tap Soldier_arrowman" "tap tile_4_1" "wait 3" "tap Soldier_arrowman" "tap tile_5_1" "wait 27"
