#!/usr/bin/env bash
# The balance report: installs gnuplot if missing, builds the bot, plays the campaign with every
# strategy (one process each, two at a time; medium and strong on seeds 1 to 5) and writes the
# CSV files, the summary with its targets and the plots.
#   bash tools/bot/report.sh [OUT_DIR] [dezhban-bot report options...]
# OUT_DIR defaults to docs/balance; e.g. `bash tools/bot/report.sh /tmp/report --to 40`.
set -euo pipefail
cd "$(dirname "$0")/../.."

out=${1:-docs/balance}
shift || true
bash tools/install-deps.sh --report
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_WERROR=ON >/dev/null
ninja -C build dezhban-bot >/dev/null
./build/tools/bot/dezhban-bot report --out "$out" --jobs 2 --seeds 5 "$@" 2>"$out.log" || {
    tail -n 20 "$out.log" >&2
    exit 1
}
rm -f "$out.log"
echo "written: $out/balance.csv $out/attempts.csv $out/summary.txt $out/balance.png $out/economy.png"
