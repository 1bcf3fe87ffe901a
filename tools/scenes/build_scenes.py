"""Builds the content files that are kept as smaller sources, content/PATH.json from
content/source/PATH/scene.json (or templates.json), and writes the lists of hand-kept scenes that
follow the roster (content/roster.json).

    python3 tools/scenes/build_scenes.py           # writes every built file
    python3 tools/scenes/build_scenes.py --check   # exit 1, naming the file, when one is stale
    python3 tools/scenes/build_scenes.py --check --root DIR   # the same for another tree

A source is plain scene JSON in which these forms are expanded (docs/scene-format.md, "Scenes
built from sources"):

    {"include": "panels/map.json", "with": {"x": 1}}   the file's value, with more variables
    {"for": ROWS, "emit": VALUE}                          in a list: VALUE once per row, spliced
    {"if": "${ranged}", "then": A, "else": B}             A or B; no else: the key is left out
    {"if": {"has": "unit.boss"}, "then": A}               A when the variable is bound
    "${name}", "card_${id}"                               a variable: the value itself, or its text

ROWS is a list of objects (each binds its keys, and "row_index" its place from 0), an include of
a file that holds one,
{"count": 10} for rows that bind "number" to 1..10, or {"roster": "enemy_kinds"} (optionally
with "sort_by": "card.order", and "having": "card" for only the rows that hold that key) for the
rows of content/roster.json. Paths of includes are relative
to the built file's source folder. The output is written the way the scene files were always
written (one-space indents, UTF-8), so a built file reads like a hand-kept one and its diffs
stay small.
"""
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
VARIABLE = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_.]*)\}")


class SourceError(Exception):
    pass


ABSENT = object()  # an "if" without "else" whose test failed: its key is left out


def lookup(name, scope, where):
    value = scope
    for part in name.split("."):
        if not isinstance(value, dict) or part not in value:
            raise SourceError(f"{where}: no variable \"{name}\"")
        value = value[part]
    return value


def bound(name, scope):
    """Whether the variable `name` (dotted through objects) has a value in `scope`."""
    value = scope
    for part in name.split("."):
        if not isinstance(value, dict) or part not in value:
            return False
        value = value[part]
    return True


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
    if isinstance(rows, dict) and "roster" in rows and set(rows) <= {"roster", "sort_by", "having"}:
        roster = read_source(os.path.join(ROOT, "content", "roster.json"))
        if rows["roster"] not in roster:
            raise SourceError(f"{where}: the roster has no list \"{rows['roster']}\"")
        table = roster[rows["roster"]]
        if "having" in rows:
            table = [row for row in table if bound(rows["having"], row)]
        if "sort_by" in rows:
            key = rows["sort_by"]
            return sorted(table, key=lambda row: lookup(key, row, where))
        rows = table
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
            if set(item) - {"comment"} != {"for", "emit"}:
                raise SourceError(f"{at}: \"for\" takes \"emit\" (and may take a \"comment\")")
            for number, row in enumerate(rows_of(item["for"], scope, at + ".for")):
                row_scope = {**scope, "row_index": number, **row}
                out.append(expand(item["emit"], row_scope, f"{at}.emit (row {number})"))
        else:
            item = expand(item, scope, at)
            if item is not ABSENT:
                out.append(item)
    return out


def expand(value, scope, where):
    if isinstance(value, str):
        return substitute(value, scope, where)
    if isinstance(value, list):
        return expand_list(value, scope, where)
    if not isinstance(value, dict):
        return value
    if "include" in value:
        if not set(value) <= {"include", "with", "comment"}:
            raise SourceError(f"{where}: \"include\" takes only \"with\" (and a \"comment\")")
        path = os.path.normpath(os.path.join(scope["__dir__"],
                                             substitute(value["include"], scope, where)))
        chain = scope.get("__chain__", ())
        if path in chain:
            raise SourceError(f"{where}: {os.path.relpath(path, ROOT)} includes itself")
        inner = {**scope, **expand(value.get("with", {}), scope, where + ".with"),
                 "__chain__": chain + (path,)}
        return expand(read_source(path), inner, os.path.relpath(path, ROOT))
    if "if" in value:
        if not set(value) <= {"if", "then", "else"} or "then" not in value:
            raise SourceError(f"{where}: \"if\" takes \"then\" and may take \"else\"")
        test = value["if"]
        if isinstance(test, dict) and set(test) == {"has"} and isinstance(test["has"], str):
            met = bound(test["has"], scope)
        else:
            met = expand(test, scope, where + ".if")
        chosen = "then" if met else "else"
        return expand(value[chosen], scope, f"{where}.{chosen}") if chosen in value else ABSENT
    if "for" in value and "emit" in value:
        raise SourceError(f"{where}: \"for\" stands only inside a list")
    out = {}
    for key, item in value.items():
        item = expand(item, scope, f"{where}.{key}")
        if item is not ABSENT:
            out[key] = item
    return out


# What a built file's sources start from: content/source/PATH/ENTRY builds content/PATH.json.
ENTRIES = ("scene.json", "templates.json")

# Lists of hand-kept scenes that follow the roster: (file, object, behaviour, field, the
# field's value from the roster). The rest of such a file is edited by hand as before.
ROSTER_FIELDS = (
    ("content/scenes/level.json", "LevelManager", "LevelManager", "enemy_kinds",
     lambda roster: [{"template": kind["kind"]} for kind in roster["enemy_kinds"]]),
)


def written(value):
    """A scene file's text: one-space indents and UTF-8, as every scene file is written."""
    return json.dumps(value, indent=1, ensure_ascii=False) + "\n"


def built_files():
    """(target, source entry) of every built file, in a stable order."""
    found = []
    sources = os.path.join(ROOT, "content", "source")
    for folder, _, files in os.walk(sources):
        for entry in ENTRIES:
            if entry in files:
                target = os.path.relpath(folder, sources) + ".json"
                found.append((os.path.join(ROOT, "content", target), os.path.join(folder, entry)))
    return sorted(found)


def build(source):
    """The text of the file that `source` builds."""
    value = expand(read_source(source), {"__dir__": os.path.dirname(source)},
                   os.path.relpath(source, ROOT))
    return written(value)


def with_roster_fields(target, text):
    """`text` of a hand-kept scene with its roster-following fields written from the roster."""
    rows = [row for row in ROSTER_FIELDS if os.path.join(ROOT, row[0]) == target]
    if not rows:
        return text
    scene = json.loads(text)
    roster = read_source(os.path.join(ROOT, "content", "roster.json"))
    for _, name, kind, field, value in rows:
        behaviours = [b for o in scene.get("objects", []) if o.get("name") == name
                      for b in o.get("behaviours", []) if b.get("type") == kind]
        if len(behaviours) != 1:
            raise SourceError(f"{os.path.relpath(target, ROOT)}: no one {name} with a {kind}")
        behaviours[0].setdefault("fields", {})[field] = value(roster)
    return written(scene)


def read_text(path):
    try:
        with open(path, encoding="utf-8", newline="") as file:
            return file.read()
    except OSError:
        return None


def main(argv):
    global ROOT
    check = "--check" in argv
    if "--root" in argv:
        ROOT = os.path.abspath(argv[argv.index("--root") + 1])
    wanted = []
    try:
        for target, source in built_files():
            wanted.append((target, build(source)))
        for row in ROSTER_FIELDS:
            target = os.path.join(ROOT, row[0])
            current = read_text(target)
            if current is not None and all(t != target for t, _ in wanted):
                wanted.append((target, with_roster_fields(target, current)))
    except SourceError as fault:
        print(f"error: {fault}", file=sys.stderr)
        return 2
    stale = []
    for target, text in wanted:
        if read_text(target) == text:
            continue
        if check:
            stale.append(os.path.relpath(target, ROOT))
        else:
            with open(target, "w", encoding="utf-8", newline="") as built:
                built.write(text)
            print(f"wrote {os.path.relpath(target, ROOT)}")
    for path in stale:
        print(f"{path} is not what its sources build: edit content/source/ or content/roster.json "
              "and run python3 tools/scenes/build_scenes.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
