#!/usr/bin/env bash
# Builds the Debian packages with CPack and checks what they hold: the executables, the game's
# data and font, the desktop entry, the icons and the metadata (each validated by its own tool
# when it is installed), computed dependencies, and lintian finding no error.
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    exit 1
}
arch=$(dpkg --print-architecture)
game_deb=$work/out/dezhban_${version}_${arch}.deb
server_deb=$work/out/dezhban-server_${version}_${arch}.deb
for deb in "$game_deb" "$server_deb"; do
    [[ -f $deb ]] || { fail "no $(basename "$deb") among: $(ls "$work/out")"; exit 1; }
done

dpkg-deb -x "$game_deb" "$work/game"
dpkg-deb -x "$server_deb" "$work/server"
share=usr/share/dezhban
id=ir.dezhban.dezhban
while read -r root path; do
    [[ -e $work/$root/$path ]] || fail "$root package lacks /$path"
done <<EOT
game usr/games/dezhban
game $share/assets/menu/logo.svg
game $share/assets/rigs
game $share/assets/sounds
game $share/content/strings.fa.txt
game $share/content/scenes/menu.json
game $share/content/levels
game $share/fonts/vazirmatn/Vazirmatn-Regular.ttf
game $share/fonts/vazirmatn/Vazirmatn-UI-FD-Bold.ttf
game $share/fonts/vazirmatn/OFL.txt
game usr/share/applications/$id.desktop
game usr/share/metainfo/$id.metainfo.xml
game usr/share/icons/hicolor/48x48/apps/dezhban.png
game usr/share/icons/hicolor/256x256/apps/dezhban.png
game usr/share/icons/hicolor/scalable/apps/dezhban.svg
game usr/share/doc/dezhban/copyright
game usr/share/man/man6/dezhban.6.gz
server usr/bin/dezhban-server
server usr/bin/dezhban-admin
server usr/share/doc/dezhban-server/copyright
EOT
[[ -e $work/game/usr/bin/dezhban-server ]] && fail "the game's package holds the service"
[[ -e $work/game/$share/assets/source ]] && fail "the game's package holds the art generators"

# Every icon is a PNG of the size its folder names.
for icon in "$work"/game/usr/share/icons/hicolor/*x*/apps/dezhban.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file -b "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "$icon is not a $size PNG"
done

# Dependencies come from the libraries the executables link.
depends=$(dpkg-deb -f "$game_deb" Depends)
for lib in libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer libsqlite3 libcurl; do
    [[ $depends == *"$lib"* ]] || fail "the game's Depends lacks $lib: $depends"
done
[[ $(dpkg-deb -f "$server_deb" Depends) == *libsqlite3* ]] || fail "the service's Depends lacks libsqlite3"

[[ $("$work/game/usr/games/dezhban" --version) == "dezhban $version" ]] || fail "the packaged game's --version"

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$work/game/usr/share/metainfo/$id.metainfo.xml" \
        || fail "appstreamcli rejects the metadata"
fi
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$work/game/usr/share/applications/$id.desktop" 2>&1) || true
    [[ -z $out ]] || fail "desktop-file-validate: $out"
fi
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$game_deb" "$server_deb" >"$work/lintian.txt" 2>&1 || true
    cat "$work/lintian.txt"
    if grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi
fi

((failures == 0)) || exit 1
echo "both packages hold what they should"
