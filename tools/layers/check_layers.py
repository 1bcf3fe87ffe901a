#!/usr/bin/env python3
"""Checks the game's sources against the room table of docs/architecture.md.

Each row of "The rooms" names its folders in backticks in the first column and, in the third,
the rooms below it that it may use. A room may use what it names and, through them, everything
those may use. The check fails on an include of a project header, or a link to a project
library, that the table does not allow, and on a table whose rooms use each other in a circle.

    tools/layers/check_layers.py [ROOT]
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TICKED = re.compile(r"`([^`]+)`")


def read_table(doc):
    """Rooms and what each may use directly, from the table under "## The rooms"."""
    rooms = {}
    in_section = False
    for line in doc.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_section = line.strip() == "## The rooms"
            continue
        if not in_section or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        names = [t for t in TICKED.findall(cells[0]) if t.startswith("src/")]
        uses = [t for t in TICKED.findall(cells[2]) if t.startswith("src/")]
        for name in names:
            rooms[name] = set(uses)
    return rooms


def room_of(path, rooms):
    """The room a path under the root belongs to: the longest room name it starts with."""
    best = None
    for name in rooms:
        if path == name or (name.endswith("/") and path.startswith(name)):
            if best is None or len(name) > len(best):
                best = name
    return best


def reachable(rooms):
    """Every room each room may use, directly or through the rooms it uses."""
    closure = {}
    for start in rooms:
        seen, todo = set(), list(rooms[start])
        while todo:
            r = todo.pop()
            if r not in seen:
                seen.add(r)
                todo.extend(rooms.get(r, ()))
        closure[start] = seen
    return closure


def library_rooms(root, rooms):
    """Library and executable names defined in each room's CMakeLists.txt, with their room."""
    targets = {}
    for name in rooms:
        lists = root / name / "CMakeLists.txt" if name.endswith("/") else None
        if lists and lists.is_file():
            text = lists.read_text(encoding="utf-8")
            for m in re.finditer(r"add_(?:library|executable)\(\s*([A-Za-z0-9_]+)", text):
                targets[m.group(1)] = name
    return targets


def link_lines(text):
    """(target, [linked names]) for each target_link_libraries call of a CMakeLists.txt."""
    for m in re.finditer(r"target_link_libraries\(", text):
        depth, end = 1, m.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        body = re.sub(r"\$<TARGET_NAME_IF_EXISTS:([A-Za-z0-9_]+)>", r"\1", text[m.end():end - 1])
        words = body.split()
        if words:
            yield words[0], words[1:]


def check(root):
    doc = root / "docs" / "architecture.md"
    rooms = read_table(doc)
    if not rooms:
        return [f"{doc}: no room table found under '## The rooms'"]
    problems = []
    for name, uses in rooms.items():
        for u in uses:
            if u not in rooms:
                problems.append(f"{doc}: {name} uses {u}, which is not a room of the table")
    allowed = reachable(rooms)
    for name in rooms:
        if name in allowed[name]:
            problems.append(f"{doc}: {name} reaches itself through the rooms it uses")

    def allows(src_room, dst_room):
        return dst_room is None or dst_room == src_room or dst_room in allowed[src_room]

    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        rel = path.relative_to(root).as_posix()
        here = room_of(rel, rooms)
        if here is None:
            problems.append(f"{rel}: in no room of {doc.name}'s table")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = "src/" + m.group(1)
            there = room_of(target, rooms) if (root / target).exists() else None
            if not allows(here, there):
                problems.append(
                    f"{rel}:{number}: includes {m.group(1)}, but {here} may not use {there}")

    targets = library_rooms(root, rooms)
    for name in rooms:
        lists = root / name / "CMakeLists.txt" if name.endswith("/") else None
        if not (lists and lists.is_file()):
            continue
        for target, linked in link_lines(lists.read_text(encoding="utf-8")):
            here = targets.get(target, name)
            for lib in linked:
                there = targets.get(lib)
                if there is not None and not allows(here, there):
                    problems.append(f"{lists.relative_to(root).as_posix()}: {target} links "
                                    f"{lib}, but {here} may not use {there}")
    return problems


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    problems = check(root.resolve())
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} uses the room table of docs/architecture.md does not allow",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
