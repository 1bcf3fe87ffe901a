#!/usr/bin/env bash
# Installs the game into a fresh prefix and runs it headless from an empty folder elsewhere: it
# must read its data and the Vazirmatn font from the prefix, print its version, draw the menu
# exactly as the build tree's game does, and keep its data folder owner-only.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component game >/dev/null
prefix=$work/prefix
share=$prefix/share/dezhban
game=$prefix/games/dezhban

[[ $("$game" --version) == "dezhban $version" ]] || {
    echo "installed game's --version printed \"$("$game" --version)\"" >&2
    exit 1
}
if [[ ! -f $share/fonts/vazirmatn/Vazirmatn-Regular.ttf ]]; then
    echo "Vazirmatn was not in .deps/ when the build was configured: nothing to compare" >&2
    exit 77
fi

# Runs a game binary from an empty folder with its own data and cache folders.
menu_shot() {
    local binary=$1 name=$2
    mkdir -p "$work/$name/run"
    (cd "$work/$name/run" && umask 022 && env -u DEZHBAN_FONT_DIR -u DEZHBAN_DATA_DIR -u DEZHBAN_BACKEND_URL \
        XDG_CACHE_HOME="$work/$name/cache" "$binary" --headless --seed 7 --data-dir "$work/$name/data" \
        --screenshot-at 1.5="$work/$name/menu.png" 2>"$work/$name/log")
}
menu_shot "$game" installed
menu_shot "$build/src/app/dezhban" build-tree

log=$work/installed/log
for wanted in "game data from $share" "drawing text with $share/fonts/vazirmatn/Vazirmatn-Regular.ttf"; do
    if ! grep -qF "$wanted" "$log"; then
        echo "the installed game's log lacks \"$wanted\":" >&2
        cat "$log" >&2
        exit 1
    fi
done
if grep -F ' WARN ' "$log"; then
    echo "the installed game warned" >&2
    exit 1
fi
# Under a umask that lets everyone read, the data folder and every file in it stay the owner's.
data=$work/installed/data
[[ $(stat -c %a "$data") == 700 ]] || { echo "the data folder is $(stat -c %a "$data")" >&2; exit 1; }
for file in "$data"/*; do
    [[ $(stat -c %a "$file") == 600 ]] || { echo "$file is $(stat -c %a "$file")" >&2; exit 1; }
done
[[ -f $data/progress.db && -f $data/dezhban.log ]] || { echo "no store or log in $data" >&2; exit 1; }
if ! cmp -s "$work/installed/menu.png" "$work/build-tree/menu.png"; then
    echo "the installed game's menu differs from the build tree's" >&2
    exit 1
fi
echo "installed game drew the same menu as the build tree, with its own data and font"
