#!/usr/bin/env python3
"""Checks that the game's code names stored keys only through src/progress/keys.h.

The stored keys are the entries of keys.h's kStoredKeys (its literals, and the constants it names)
and the power-ups' stock keys, declared in power_up_defs.h (`.stock_key = "..."`), which keys.h
catalogues into kAllKeys. A source file under src/ other than those two that spells one of them in
code (comments aside) is reported: it should use the catalogue's name.

    tools/layers/check_keys.py [ROOT]
"""

import re
import sys
from pathlib import Path

LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def code_of(line):
    """The line without a trailing // comment (a // inside a string literal is kept)."""
    out, in_string, i = [], False, 0
    while i < len(line):
        c = line[i]
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            in_string = not in_string
        if not in_string and line.startswith("//", i):
            break
        out.append(c)
        i += 1
    return "".join(out)


def code_text(path):
    return "\n".join(code_of(line) for line in path.read_text(encoding="utf-8").splitlines())


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]).resolve()
    catalogue = root / "src" / "progress" / "keys.h"
    definitions = root / "src" / "progress" / "power_up_defs.h"
    text = code_text(catalogue)
    constants = dict(re.findall(r'\b(k\w+)\s*=\s*"([^"]*)"', text))
    listed = re.search(r"kStoredKeys\{(.*?)\};", text, re.S)
    if not listed:
        print(f"{catalogue}: no kStoredKeys list", file=sys.stderr)
        return 1
    keys = set(LITERAL.findall(listed.group(1)))
    keys |= {constants[n] for n in re.findall(r"\bk\w+", listed.group(1)) if n in constants}
    stocks = re.findall(r'\.stock_key\s*=\s*"([^"]*)"', code_text(definitions))
    if not stocks:
        print(f"{definitions}: no power-up declares its stock_key", file=sys.stderr)
        return 1
    keys |= set(stocks)
    problems = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp") or path in (catalogue, definitions):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            for literal in LITERAL.findall(code_of(line)):
                if literal in keys:
                    problems.append(f"{path.relative_to(root).as_posix()}:{number}: the stored key "
                                    f'"{literal}" spelled again; name it from progress/keys.h')
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
