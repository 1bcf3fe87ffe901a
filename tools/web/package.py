#!/usr/bin/env python3
"""Makes the site a host serves from the browser build (build-web/src/app/): every file the page
loads under a name that carries a hash of its contents (so a host may let browsers keep it for a
year), the page itself as index.html with those names and its texts from the strings file, the
web app manifest with the packaged icons, the service worker that keeps the versioned files for
offline play, and a Brotli and a gzip copy beside every file that compresses.

    tools/web/package.py BUILD_DIR SITE_DIR [--quick]

--quick leaves the code as it is and compresses faster, less tightly: for a test's second site.
"""
import gzip
import hashlib
import html
import json
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
VERSIONED = ["dezhban.js", "dezhban.wasm", "dezhban.data", "dezhban-later.js", "dezhban-later.data"]
ICONS = [128, 256, 512]  # from packaging/icons/
PAGE_TEXTS = {  # placeholder in the page: key of content/strings.fa.txt
    "@LOADING@": "web.loading",
    "@TURN@": "web.turn_phone",
    "@FIELD@": "web.name_field",
    "@DESCRIPTION@": "web.description",
}
COMPRESSED_SUFFIXES = {".js", ".wasm", ".data", ".html", ".webmanifest", ".json", ".svg"}


def strings():
    texts = {}
    for line in (ROOT / "content/strings.fa.txt").read_text(encoding="utf-8").splitlines():
        if "=" in line and not line.lstrip().startswith("#"):
            key, text = line.split("=", 1)
            texts[key.strip()] = text.strip()
    return texts


def versioned_name(path):
    digest = hashlib.sha256(path.read_bytes()).hexdigest()[:12]
    return f"{path.stem}.{digest}{path.suffix}"


def shrink_wasm(path):
    """Binaryen's size passes over what emcc left, run until they shrink it no more (the first
    kilobyte of memory is Emscripten's and never read by the code); kept only when smaller."""
    if not shutil.which("wasm-opt"):
        return
    trial = path.with_suffix(".opt.wasm")
    done = subprocess.run(["wasm-opt", "-Oz", "--converge", "--low-memory-unused", "--strip-debug",
                           "--strip-producers", str(path), "-o", str(trial)], capture_output=True)
    if done.returncode == 0 and trial.stat().st_size < path.stat().st_size:
        trial.replace(path)
    else:
        trial.unlink(missing_ok=True)


QUICK = "--quick" in sys.argv[3:]


def compress(path):
    data = path.read_bytes()
    level = 6 if QUICK else 9
    with gzip.GzipFile(path.with_name(path.name + ".gz"), "wb", compresslevel=level, mtime=0) as gz:
        gz.write(data)
    quality = "5" if QUICK else "11"
    subprocess.run(["brotli", "-q", quality, "-f", "-k", "-o", str(path) + ".br", str(path)],
                   check=True)


def main():
    build, site = Path(sys.argv[1]), Path(sys.argv[2])
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    texts = strings()

    names = {}
    for name in VERSIONED:
        source = build / name
        if not source.exists():
            continue
        staged = site / name
        shutil.copyfile(source, staged)
        if name.endswith(".wasm") and not QUICK:
            shrink_wasm(staged)
        names[name] = versioned_name(staged)
        staged.rename(site / names[name])

    icons = {}
    for size in ICONS:
        icon = ROOT / f"packaging/icons/{size}x{size}/dezhban.png"
        icons[size] = versioned_name(icon)
        shutil.copyfile(icon, site / icons[size])

    manifest = {
        "name": "دژبان",
        "short_name": "دژبان",
        "description": texts["web.description"],
        "lang": "fa",
        "dir": "rtl",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": "#1d1410",
        "theme_color": "#1d1410",
        "icons": [{"src": icons[s], "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"}
                  for s in ICONS],
    }
    (site / "manifest.webmanifest").write_text(json.dumps(manifest, ensure_ascii=False, indent=1),
                                               encoding="utf-8")

    for name in names.values():
        compress(site / name)

    def brotli_size(name):
        return (site / (names[name] + ".br")).stat().st_size if name in names else 0

    page_facts = {
        "files": names,
        "bytes": {
            "wasm": (site / names["dezhban.wasm"]).stat().st_size,
            "code": brotli_size("dezhban.wasm") + brotli_size("dezhban.js"),
            "data": brotli_size("dezhban.data"),
        },
        "text": {"preparing": texts["web.preparing"], "failed": texts["web.failed"]},
    }
    page = (build / "dezhban.html").read_text(encoding="utf-8")
    page = page.replace("  var SITE = {files: {}, bytes: {}};",
                        "  var SITE = " + json.dumps(page_facts, ensure_ascii=False) + ";")
    # The page asks for the script itself (with its code and first package) once it has painted
    # its cover; the build's own tag for it goes.
    tag = '<script async type="text/javascript" src="dezhban.js"></script>'
    assert tag in page, "the build's page no longer loads dezhban.js as expected"
    page = page.replace(tag, "")
    for placeholder, key in PAGE_TEXTS.items():
        page = page.replace(placeholder, html.escape(texts[key]))
    page = page.replace("@ICON64@", icons[128]).replace("@ICON192@", icons[256])
    (site / "index.html").write_text(page, encoding="utf-8")

    # The worker's version is the page's: a new build is a new worker, which caches the new
    # files beside the old ones and drops the old ones only once no page uses them.
    version = hashlib.sha256(page.encode()).hexdigest()[:12]
    offline = ["./", "manifest.webmanifest"] + sorted(names.values()) + [icons[s] for s in ICONS]
    worker = (ROOT / "tools/web/sw.js").read_text(encoding="utf-8")
    worker = worker.replace("'@VERSION@'", json.dumps(version))
    worker = worker.replace("['@FILES@']", json.dumps(offline))
    (site / "sw.js").write_text(worker, encoding="utf-8")
    for name in ["index.html", "manifest.webmanifest", "sw.js"]:
        compress(site / name)

    total = sum(brotli_size(n) for n in names)
    first = sum(brotli_size(n) for n in ["dezhban.js", "dezhban.wasm", "dezhban.data"])
    print(f"site in {site}: {first / 1e6:.2f} MB first (Brotli), {total / 1e6:.2f} MB in all")


if __name__ == "__main__":
    main()
