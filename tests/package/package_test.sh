#!/usr/bin/env bash
# Builds the Debian packages with CPack and checks what they hold: the executables (with Debian's
# hardening, by hardening-check), the game's data and font, the desktop entry, the icons and the
# metadata (each validated by its own tool when it is installed), the service's unit, account,
# settings and maintainer scripts, computed dependencies, and lintian finding no error. The
# packages stay in OUT_DIR for clean_root_test.sh.
# Usage: package_test.sh BUILD_DIR VERSION OUT_DIR
set -euo pipefail
build=$(realpath "$1")
version=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    exit 1
}
mv "$work"/cpack/*.deb "$out"/
arch=$(dpkg --print-architecture)
game_deb=$out/dezhban_${version}_${arch}.deb
server_deb=$out/dezhban-server_${version}_${arch}.deb
for deb in "$game_deb" "$server_deb"; do
    [[ -f $deb ]] || { fail "no $(basename "$deb") among: $(ls "$out")"; exit 1; }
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
server usr/share/doc/dezhban-server/README.md.gz
server usr/share/man/man1/dezhban-server.1.gz
server usr/lib/systemd/system/dezhban-server.service
server usr/lib/sysusers.d/dezhban-server.conf
server etc/dezhban/server.conf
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
[[ $("$work/server/usr/bin/dezhban-server" --version) == "dezhban-server $version" ]] \
    || fail "the packaged service's --version"

# The settings file is a conffile, and the service reads it as it is packaged.
[[ $(dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles) == /etc/dezhban/server.conf ]] \
    || fail "the service's conffiles"
for script in postinst prerm postrm; do
    dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO "./$script" | sh -n || fail "$script does not parse"
done
"$work/server/usr/bin/dezhban-server" --config "$work/server/etc/dezhban/server.conf" --help >/dev/null \
    || fail "the service refuses its packaged settings file"
# The manual names every setting the program has.
manual=$(zcat "$work/server/usr/share/man/man1/dezhban-server.1.gz" | sed 's/\\-/-/g')
for flag in $("$work/server/usr/bin/dezhban-server" --help | sed -n 's/^  \(--[a-z-]*\),.*/\1/p'); do
    [[ $manual == *"$flag"* ]] || fail "dezhban-server(1) does not describe $flag"
done
for section in FILES "RUNNING AS A SERVICE"; do
    [[ $manual == *".SH $section"* ]] || fail "dezhban-server(1) lacks $section"
done

# Debian's hardening in every packaged executable: stack protector, fortified calls, PIE, RELRO
# and immediate binding (and stack-clash protection). Control-flow protection is not asked:
# Debian 12's own start-up files lack its mark, so no program linked there carries it.
if command -v hardening-check >/dev/null; then
    hardening-check --nocfprotection "$work/game/usr/games/dezhban" \
        "$work/server/usr/bin/dezhban-server" "$work/server/usr/bin/dezhban-admin" >"$work/hardening.txt" \
        || { cat "$work/hardening.txt"; fail "hardening-check"; }
else
    fail "hardening-check is not installed (devscripts; tools/install-deps.sh installs it)"
fi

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
