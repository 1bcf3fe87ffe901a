"""The roster table (content/roster.json), read once for the art scripts: the soldier types in
battle order, the enemy kinds and the power-ups' card names."""

import json
import os

_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "roster.json")
with open(_FILE, encoding="utf-8") as _f:
    _ROSTER = json.load(_f)

SOLDIERS = [s["type"] for s in _ROSTER["soldiers"]]
ENEMY_KINDS = [k["kind"] for k in _ROSTER["enemy_kinds"]]
POWER_CARDS = [p["card"] for p in _ROSTER["power_ups"]]
# Each soldier's and enemy's portrait: the animation and the time into it that it shows.
PORTRAITS = {entry.get("type", entry.get("kind")): (entry["portrait"]["animation"], entry["portrait"]["time"])
             for entry in _ROSTER["soldiers"] + _ROSTER["enemy_kinds"]}


def makers(module_globals, names):
    """The art function of each name, in the table's order; a name without one is an error."""
    missing = [n for n in names if n not in module_globals]
    if missing:
        raise SystemExit(f"no art function for {', '.join(missing)} (content/roster.json)")
    return [module_globals[n] for n in names]
