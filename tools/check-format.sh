#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format 14 makes of it with the
# committed .clang-format, and names each such file. `--fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null 2>&1 || format=clang-format
if ! "$format" --version | grep -q 'version 14\.'; then
    echo "check-format: needs clang-format 14 (tools/install-deps.sh installs it), found:" \
        "$("$format" --version)" >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
if [[ ${1:-} == --fix ]]; then
    "$format" -i -- "${files[@]}"
    exit 0
fi

# One run over every file; each complaint starts with the file's name.
mapfile -t unformatted < <("$format" --dry-run -- "${files[@]}" 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#unformatted[@]})); then
    printf 'not formatted with .clang-format (run tools/check-format.sh --fix):\n' >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
