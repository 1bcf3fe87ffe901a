#!/usr/bin/env python3
"""Copies the game's content folder for the browser's first package, every JSON file without the
whitespace between its tokens: the same tokens in the same order (so the same numbers, keys and
texts, duplicates and all), less to unpack and less for the game to scan at its start. Folders
the game never reads (source/) and notes are left out.

    tools/web/pack_content.py SOURCE_DIR TARGET_DIR
"""
import json
import shutil
import sys
from pathlib import Path

UNREAD_DIRS = {"source"}
UNREAD_SUFFIXES = {".md", ".py"}


def squeeze(text):
    """The JSON text with the whitespace outside its strings dropped."""
    out = []
    in_string = False
    escaped = False
    for ch in text:
        if in_string:
            out.append(ch)
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
            out.append(ch)
        elif ch not in " \t\r\n":
            out.append(ch)
    return "".join(out)


def main():
    source, target = Path(sys.argv[1]), Path(sys.argv[2])
    if target.exists():
        shutil.rmtree(target)
    for path in sorted(source.rglob("*")):
        relative = path.relative_to(source)
        if not path.is_file() or UNREAD_DIRS & set(relative.parts[:-1]):
            continue
        if path.suffix in UNREAD_SUFFIXES:
            continue
        out = target / relative
        out.parent.mkdir(parents=True, exist_ok=True)
        if path.suffix != ".json":
            shutil.copyfile(path, out)
            continue
        text = path.read_text(encoding="utf-8")
        squeezed = squeeze(text)
        try:
            same = json.loads(squeezed) == json.loads(text)
        except ValueError:
            same = False  # a broken file goes as it is: the game reports it as it would
        out.write_text(squeezed if same else text, encoding="utf-8")


if __name__ == "__main__":
    main()
