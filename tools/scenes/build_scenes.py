"""Builds the scene files that are kept as smaller sources: content/scenes/NAME.json from
content/source/scenes/NAME/scene.json.

    python3 tools/scenes/build_scenes.py           # writes every built scene
    python3 tools/scenes/build_scenes.py --check   # exit 1, naming the scene, when one is stale
    python3 tools/scenes/build_scenes.py --check --root DIR   # the same for another tree

A source is plain scene JSON in which three forms are expanded (docs/scene-format.md, "Scenes
built from sources"):

    {"include": "panels/map.json", "with": {"x": 1}}   the file's value, with more variables
    {"for": ROWS, "emit": VALUE}                          in a list: VALUE once per row, spliced
    "${name}", "card_${id}"                               a variable: the value itself, or its text

ROWS is a list of objects (each binds its keys), an include of a file that holds one,
{"count": 10} for rows that bind "number" to 1..10, or {"roster": "enemy_kinds"} for the rows of
content/roster.json. Paths of includes are relative to
the scene's source folder. The output is
written the way the scene files were always written (one-space indents, UTF-8), so a built file
reads like a hand-kept one and its diffs stay small.
"""
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
VARIABLE = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_.]*)\}")


class SourceError(Exception):
    pass


def lookup(name, scope, where):
    value = scope
    for part in name.split("."):
        if not isinstance(value, dict) or part not in value:
            raise SourceError(f"{where}: no variable \"{name}\"")
        value = value[part]
    return value


def substitute(text, scope, where):
    whole = VARIABLE.fullmatch(text)
    if whole:
        return lookup(whole.group(1), scope, where)

    def as_text(match):
        value = lookup(match.group(1), scope, where)
        if isinstance(value, (dict, list)):
            raise SourceError(f"{where}: \"{match.group(1)}\" is not a text or a number")
        return value if isinstance(value, str) else json.dumps(value)

    return VARIABLE.sub(as_text, text)


def read_source(path):
    try:
        with open(path, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError) as fault:
        raise SourceError(f"{os.path.relpath(path, ROOT)}: {fault}") from fault


def rows_of(rows, scope, where):
    rows = expand(rows, scope, where)
    if isinstance(rows, dict) and set(rows) == {"roster"}:
        roster = read_source(os.path.join(ROOT, "content", "roster.json"))
        if rows["roster"] not in roster:
            raise SourceError(f"{where}: the roster has no list \"{rows['roster']}\"")
        rows = roster[rows["roster"]]
    elif isinstance(rows, dict) and set(rows) == {"count"} and isinstance(rows["count"], int):
        rows = [{"number": number} for number in range(1, rows["count"] + 1)]
    if not isinstance(rows, list) or not all(isinstance(row, dict) for row in rows):
        raise SourceError(f"{where}: \"for\" takes a list of objects, {{\"count\": N}} or "
                          "{\"roster\": LIST}")
    return rows


def expand_list(items, scope, where):
    out = []
    for index, item in enumerate(items):
        at = f"{where}[{index}]"
        if isinstance(item, dict) and "for" in item:
            if set(item) != {"for", "emit"}:
                raise SourceError(f"{at}: \"for\" takes exactly \"for\" and \"emit\"")
            for number, row in enumerate(rows_of(item["for"], scope, at + ".for")):
                out.append(expand(item["emit"], {**scope, **row}, f"{at}.emit (row {number})"))
        else:
            out.append(expand(item, scope, at))
    return out


def expand(value, scope, where):
    if isinstance(value, str):
        return substitute(value, scope, where)
    if isinstance(value, list):
        return expand_list(value, scope, where)
    if not isinstance(value, dict):
        return value
    if "include" in value:
        if not set(value) <= {"include", "with"}:
            raise SourceError(f"{where}: \"include\" takes only \"include\" and \"with\"")
        path = os.path.normpath(os.path.join(scope["__dir__"],
                                             substitute(value["include"], scope, where)))
        inner = {**scope, **expand(value.get("with", {}), scope, where + ".with")}
        return expand(read_source(path), inner, os.path.relpath(path, ROOT))
    if "for" in value and "emit" in value:
        raise SourceError(f"{where}: \"for\" stands only inside a list")
    return {key: expand(item, scope, f"{where}.{key}") for key, item in value.items()}


def build(name):
    """The text of content/scenes/NAME.json as its sources give it."""
    source = os.path.join(ROOT, "content", "source", "scenes", name, "scene.json")
    scene = expand(read_source(source), {"__dir__": os.path.dirname(source)},
                   os.path.relpath(source, ROOT))
    return json.dumps(scene, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    global ROOT
    check = "--check" in argv
    if "--root" in argv:
        ROOT = os.path.abspath(argv[argv.index("--root") + 1])
    sources = os.path.join(ROOT, "content", "source", "scenes")
    names = sorted(entry for entry in os.listdir(sources)
                   if os.path.isfile(os.path.join(sources, entry, "scene.json")))
    stale = []
    for name in names:
        target = os.path.join(ROOT, "content", "scenes", name + ".json")
        try:
            text = build(name)
        except SourceError as fault:
            print(f"error: {fault}", file=sys.stderr)
            return 2
        try:
            with open(target, encoding="utf-8", newline="") as built:
                current = built.read()
        except OSError:
            current = None
        if current == text:
            continue
        if check:
            stale.append(os.path.relpath(target, ROOT))
        else:
            with open(target, "w", encoding="utf-8", newline="") as built:
                built.write(text)
            print(f"wrote {os.path.relpath(target, ROOT)}")
    for path in stale:
        print(f"{path} is not what its sources build: edit content/source/scenes/ and run "
              "python3 tools/scenes/build_scenes.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
