#!/usr/bin/env bash
# Lighthouse's verdict on the packaged site served by the web host's recipe on loopback (a
# measurement, not a test): version 12 with its mobile defaults for performance and
# accessibility, and version 11's installability check (later versions dropped it). Both are
# installed from npm into .deps/ (never committed). Build first: bash tools/web/build.sh.
#
#   tools/web/lighthouse.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build-web/lighthouse}
mkdir -p "$out"
for major in 12 11; do
    dir=.deps/lighthouse-$major
    if [[ ! -x $dir/node_modules/.bin/lighthouse ]]; then
        mkdir -p "$dir"
        npm install --silent --no-audit --no-fund --prefix "$dir" "lighthouse@$major" >/dev/null
    fi
done
bash tools/apt-install-missing.sh chromium
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
bash tools/web/host.sh "$port" >/dev/null 2>&1 &
host=$!
trap 'kill "$host" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$port/" >/dev/null && break; sleep 0.1; done

export CHROME_PATH=${CHROMIUM:-$(command -v chromium)}
flags="--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader --no-first-run"
.deps/lighthouse-12/node_modules/.bin/lighthouse "http://127.0.0.1:$port/" --quiet \
    --only-categories=performance,accessibility --output=json --output-path="$out/lighthouse-12.json" \
    --chrome-flags="$flags"
.deps/lighthouse-11/node_modules/.bin/lighthouse "http://127.0.0.1:$port/" --quiet \
    --only-categories=pwa --output=json --output-path="$out/lighthouse-11-pwa.json" \
    --chrome-flags="$flags"
node -e '
const [a, b] = process.argv.slice(1).map(f => require(require("path").resolve(f)));
const pct = c => Math.round(c.score * 100);
const ms = id => (a.audits[id].numericValue / 1000).toFixed(1) + " s";
console.log("performance " + pct(a.categories.performance) + ", accessibility " + pct(a.categories.accessibility) +
            "; first contentful paint " + ms("first-contentful-paint") + ", largest " + ms("largest-contentful-paint") +
            ", total blocking " + Math.round(a.audits["total-blocking-time"].numericValue) + " ms");
const inst = b.audits["installable-manifest"];
console.log("installable (Lighthouse 11): " + (inst.score === 1 ? "yes" : "no: " +
            JSON.stringify((inst.details && inst.details.items || []).map(i => i.reason))));
for (const id of Object.keys(a.audits)) {
  const x = a.audits[id];
  if (x.score !== null && x.score < 1 && a.categories.accessibility.auditRefs.some(r => r.id === id))
    console.log("  accessibility: " + id + " " + x.title);
}' "$out/lighthouse-12.json" "$out/lighthouse-11-pwa.json"
