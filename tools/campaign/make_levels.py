"""Writes the campaign: content/levels/level_NN.json for every level and content/chapters.json.

    python3 tools/campaign/make_levels.py [CONTENT_DIR]

The difficulty model is written down in docs/campaign.md; the numbers below are that model.
The output depends on nothing but this file and the roster table (content/roster.json), so a
second run writes the same bytes (the test
suite runs it into a temporary folder and compares). Edit this file, not its outputs, and
commit both.
"""
import json
import math
import os
import random
import sys

LEVELS = 200
CHAPTER_LENGTH = 20
MIN_ENEMIES = 6

# Enemy kinds, from the roster table (content/roster.json): the template each wave clones, its
# name in the wave labels, its base values at level 1 (health, speed, damage, iron dropped), and
# the level that first shows it. Kinds marked ranged shoot from afar (archers outrange the
# player's melee soldiers); a kind's heft is how much more of a wave's budget each of its enemies
# takes than its health alone (axes and brutes break a line with few, heavy blows).
ROSTER_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content",
                           "roster.json")
with open(ROSTER_FILE, encoding="utf-8") as roster_file:
    ROSTER = json.load(roster_file)
KINDS = {k["kind"]: dict(label=k["label"], health=k["health"], speed=k["speed"], damage=k["damage"],
                         iron=k["iron"], first=k["first"]) for k in ROSTER["enemy_kinds"] if "boss" not in k}
# Each chapter's boss, by chapter number: it closes the chapter's last level, after its captains.
BOSSES = {k["boss"]: k["kind"] for k in ROSTER["enemy_kinds"] if "boss" in k}
KINDS.update({k["kind"]: dict(label=k["label"], health=k["health"], speed=k["speed"], damage=k["damage"],
                              iron=k["iron"], first=k["first"], boss=True)
              for k in ROSTER["enemy_kinds"] if "boss" in k})
RANGED = tuple(k["kind"] for k in ROSTER["enemy_kinds"] if k["ranged"])
# Kinds that fight in a way of their own: one wave of each a level (two on its debut), so that a
# level is never a wall of shields or a line of healers.
MECHANICS = tuple(k["kind"] for k in ROSTER["enemy_kinds"] if "mechanic" in k)
HEFT = {k["kind"]: k["heft"] for k in ROSTER["enemy_kinds"] if "heft" in k}
# Past this level the health curve rises at half its pace: the player's upgrades are bought
# out by then.
FLAT_FROM = 80

# Chapters: the strings-file key of the name and its story line, and the battlefield look.
LOOKS = {
    "meadow": {},
    "desert": {"battle/background.svg": "battle/looks/desert_background.svg",
               "battle/tile_grass.svg": "battle/tile_sand.svg",
               "battle/tile_grass_dark.svg": "battle/looks/desert_tile_dune.svg",
               "battle/tile_stone.svg": "battle/tile_stone.svg"},
    "autumn": {"battle/background.svg": "battle/looks/autumn_background.svg",
               "battle/tile_grass.svg": "battle/looks/autumn_tile_leaves.svg",
               "battle/tile_grass_dark.svg": "battle/looks/autumn_tile_leaves_dark.svg"},
    "snow":   {"battle/background.svg": "battle/looks/snow_background.svg",
               "battle/tile_grass.svg": "battle/looks/snow_tile.svg",
               "battle/tile_grass_dark.svg": "battle/looks/snow_tile_dark.svg",
               "battle/tile_dirt.svg": "battle/looks/snow_tile_ice.svg",
               "battle/tile_sand.svg": "battle/looks/snow_tile.svg"},
    "dusk":   {"battle/background.svg": "battle/looks/dusk_background.svg",
               "battle/tile_grass.svg": "battle/looks/dusk_tile.svg",
               "battle/tile_grass_dark.svg": "battle/looks/dusk_tile_dark.svg",
               "battle/tile_dirt.svg": "battle/looks/dusk_tile_dirt.svg",
               "battle/tile_sand.svg": "battle/tile_stone.svg"},
}
# The picture of the map's chapter panel, by look.
CHAPTER_ART = {"meadow": "menu/chapter1.svg", "desert": "menu/chapter_desert.svg",
               "autumn": "menu/chapter_autumn.svg", "snow": "menu/chapter_snow.svg",
               "dusk": "menu/chapter_dusk.svg"}
CHAPTER_LOOKS = ["meadow", "desert", "autumn", "snow", "dusk", "meadow", "desert", "autumn", "snow", "dusk"]
# The second pass through each look lays its lanes in stone nearer the castle: a road built
# by an army that has come this far.
SECOND_PASS = {"battle/tile_dirt.svg": "battle/tile_stone.svg"}

# The player's side, from the roster table: the level that first offers each soldier card and
# power-up, and for a card first offered after level 1 the wave its debut level opens with.
SOLDIER_FIRST = {s["type"]: s["first"] for s in ROSTER["soldiers"]}
POWER_UP_FIRST = {p["name"]: p["first"] for p in ROSTER["power_ups"]}
DEBUT_WAVE = {s["type"]: s["debut_wave"] for s in ROSTER["soldiers"] if s["first"] > 1}
# Each power-up has a debut of its own: its first level opens with the wave it is good against
# and with its page.
POWER_UP_DEBUT_WAVE = {p["name"]: p["debut_wave"] for p in ROSTER["power_ups"]}
POWER_UP_PAGES = {
    "fire": ["battle.tutorial.powerups", "battle.tutorial.powerups_use"],
    "arrow volley": ["battle.tutorial.volley"],
    "horse": ["battle.tutorial.horse"],
}
# A card's debut level gives the iron for a first one of it on top of the level's own.
DEBUT_IRON = 40

# Challenges, in turn by level number (those without power-ups skip "no_power_ups"); a captain
# level pays twice. "max_soldiers" allows this share of the level's enemies, at least 4.
CHALLENGES = ["max_soldiers", "no_soldier_lost", "no_power_ups"]
MAX_SOLDIERS_SHARE = 0.6

# Levels that open with a tutorial, and their pages (keys of the strings file).
TUTORIALS = {
    1: ["battle.tutorial.welcome", "battle.tutorial.place", "battle.tutorial.iron", "battle.tutorial.pickup",
        "battle.tutorial.castle"],
}

# The war chest: from this level on a battle sells `iron` for coins, once at each price in turn
# (docs/campaign.md), where the coins of a player held back by a level go. Its first level opens
# with its page.
WAR_CHEST_FROM = 30
WAR_CHEST = {"iron": 30, "prices": [100, 200, 400]}


# The kinds that fight in a way of their own are introduced by a notice at their first level,
# and every boss by one at its level.
NOTICES = {k["first"]: [f"battle.tutorial.{k['kind']}"] for k in ROSTER["enemy_kinds"] if "mechanic" in k}
NOTICES.update({k["first"]: [f"battle.boss.{k['boss']}.notice"] for k in ROSTER["enemy_kinds"] if "boss" in k})


def saturate(level, scale):
    """0 at level 1, rising towards 1 with the given length in levels."""
    return 1 - math.exp(-(level - 1) / scale)


def chapter_of(level):
    return (level - 1) // CHAPTER_LENGTH


def role(level):
    """captain (a chapter's last level), breather (the level after a captain or after a new
    kind), debut (a new kind's first level), or plain."""
    if level % CHAPTER_LENGTH == 0:
        return "captain"
    if level > 1 and (level - 1) % CHAPTER_LENGTH == 0:
        return "breather"
    if any(k["first"] == level for n, k in KINDS.items() if n != "enemy_captain" and "boss" not in k):
        return "debut" if level > 1 else "plain"
    if any(k["first"] == level - 1 for n, k in KINDS.items()
           if n != "enemy_captain" and "boss" not in k and k["first"] > 1):
        return "breather"
    return "plain"


# From the third chapter on a level holds more than a single card (its cool-down, its reach)
# can hold back, so a narrow plan meets walls there while a mixed one does not.
LATE_FROM = 40
LATE_PRESSURE = 1.22


def late_pressure(level):
    return LATE_PRESSURE if level > LATE_FROM else 1.0


# How hard a level of each role is against the plain curve.
ROLE_PRESSURE = {"plain": 1.0, "debut": 0.9, "breather": 0.8, "captain": 1.0}


def curve(level):
    """The plain curve: multipliers of health, damage and speed, the wave interval in seconds
    and the time over which the level's enemies come, in seconds."""
    ramp = (level - 1) % CHAPTER_LENGTH / (CHAPTER_LENGTH - 1)  # 0 to 1 across a chapter
    paced = level if level <= FLAT_FROM else FLAT_FROM + (level - FLAT_FROM) / 2
    health = (1 + 1.8 * saturate(paced, 50)) * (1 + 0.08 * ramp)
    damage = 1 + 1.0 * saturate(level, 70)
    speed = 1 + 0.25 * saturate(level, 90)
    interval = max(2.0, 7.0 - 4.8 * saturate(level, 20))
    spawn_time = 40 + 120 * saturate(level, 90)
    return health, damage, speed, interval, spawn_time


def active_lanes(level):
    if level <= 4:
        return ["2", "3", "4"]
    if level <= 9:
        return ["1", "2", "3", "4"]
    return ["1", "2", "3", "4", "5"]


def starting_iron(level):
    return min(100 + 5 * (level - 1), 200 + 5 * chapter_of(level))


def unlocked(level):
    return [n for n, k in KINDS.items() if k["first"] <= level and n != "enemy_captain" and "boss" not in k]


def card_debut(level):
    """The soldier card first offered on this level, if any (the first level's cards have none)."""
    return next((card for card, first in DEBUT_WAVE.items() if SOLDIER_FIRST[card] == level), None)


def power_up_debut(level):
    """The power-up first offered on this level, if any."""
    return next((name for name, first in POWER_UP_FIRST.items() if first == level), None)


def offer(level):
    return {
        "soldiers": [card for card, first in SOLDIER_FIRST.items() if first <= level],
        "power_ups": [name for name, first in POWER_UP_FIRST.items() if first <= level],
    }


def challenge(level, data):
    """The level's challenge: the first level (its guided battle) has none."""
    if level == 1:
        return None
    rules = [r for r in CHALLENGES if r != "no_power_ups" or data["offer"]["power_ups"]]
    rule = rules[level % len(rules)]
    gems = (2 + chapter_of(level)) * (2 if role(level) == "captain" else 1)
    out = {"rule": rule}
    if rule == "max_soldiers":
        enemies = sum(w["Number_to_Create"] for w in data["enemy"])
        out["limit"] = max(4, round(MAX_SOLDIERS_SHARE * enemies))
    out["gems"] = gems
    return out


def wave_kinds(level, rng, waves):
    """The kind of each wave: a debut opens with its new kind, a card's debut with the wave its
    card is good against; otherwise kinds are drawn with more weight on the newer ones, never
    the same kind twice in a row."""
    kinds = unlocked(level)
    newest = max(kinds, key=lambda n: KINDS[n]["first"])
    card = card_debut(level)
    power = power_up_debut(level)
    out = ([newest] if role(level) == "debut" else [DEBUT_WAVE[card]] if card
           else [POWER_UP_DEBUT_WAVE[power]] if power else [])
    weights = [1 + i for i in range(len(kinds))]
    while len(out) < waves:
        pick = rng.choices(kinds, weights)[0]
        if out and pick == out[-1] and len(kinds) > 1:
            continue
        # Shooters at most twice a level, never back to back, and never opening it (but for
        # their own debut): with nobody in front of them they pick off the first soldiers.
        if pick in RANGED and (not out or out[-1] in RANGED or sum(k in RANGED for k in out) >= 2):
            continue
        if pick in MECHANICS and out.count(pick) >= (2 if role(level) == "debut" and pick == newest else 1):
            continue
        out.append(pick)
    return out


def wave(kind, index, count, health_mul, damage_mul, speed_mul):
    k = KINDS[kind]
    return {
        "name_": f"موج {index}: {k['label']}",
        "kind": kind,
        "Iron_After_Die": k["iron"],
        "Health": max(1, round(k["health"] * health_mul)),
        "speed": round(k["speed"] * speed_mul, 2),
        "PowerDamage": max(1, round(k["damage"] * damage_mul)),
        "Number_to_Create": count,
    }


def level_data(level, extra=0):
    rng = random.Random(level * 7919)
    kind_of_role = role(level)
    pressure = ROLE_PRESSURE[kind_of_role]
    health, damage, speed, interval, spawn_time = curve(level)
    health *= pressure
    if kind_of_role == "breather":
        interval *= 1.15
    # The level's budget of enemy health: as many swordsmen of the curve as its time holds, and
    # past the second chapter more than one card's cool-down can answer alone.
    swordsmen = spawn_time / interval * pressure
    budget = swordsmen * KINDS["enemy_sword"]["health"] * health * late_pressure(level)
    waves = min(2 + (level - 1) // 12, 7, max(2, round(swordsmen) // 4))
    kinds = wave_kinds(level, rng, waves)
    # Later waves take a larger share of the budget; each wave's count follows from its
    # kind's health, so a wave of brutes is short and a wave of runners long.
    shares = [1 + 0.25 * i for i in range(waves)]
    counts = []
    for kind, share in zip(kinds, shares):
        each = max(1, round(KINDS[kind]["health"] * health))
        each *= HEFT.get(kind, 1.0)
        counts.append(max(1, round(budget * share / sum(shares) / each)))
    if kind_of_role == "debut":
        counts[0] = min(counts[0], 3)
    # More enemies than a new castle's health: an undefended castle always falls.
    counts[-1] += max(0, MIN_ENEMIES - sum(counts)) + extra
    enemy = [wave(kind, i + 1, counts[i], health, damage, speed) for i, kind in enumerate(kinds)]
    if kind_of_role == "captain":
        captains = 1 + chapter_of(level) // 3
        enemy.append(wave("enemy_captain", len(enemy) + 1, captains, health, damage, speed))
        enemy.append(wave(BOSSES[chapter_of(level) + 1], len(enemy) + 1, 1, health, damage, speed))
    # Heavier kinds come further apart, so a level lasts about its spawn time whatever its mix.
    wavs = []
    for i, w in enumerate(enemy):
        heft = (KINDS[w["kind"]]["health"] / KINDS["enemy_sword"]["health"]) ** 0.7
        wavs.append(min(max(2.0, (interval - 0.2 * i) * heft), 3 * interval))
    # Then all of them stretched alike, so that the enemies come over the whole spawn time.
    took = sum(x * w["Number_to_Create"] for x, w in zip(wavs, enemy))
    wavs = [x * max(1.0, spawn_time / took) for x in wavs]
    wavs = [round(x, 2) for x in wavs]
    card = card_debut(level)
    pages = (TUTORIALS.get(level, []) + ([f"campaign.debut.{card}"] if card else [])
             + POWER_UP_PAGES.get(power_up_debut(level), [])
             + (["campaign.debut.war_chest"] if level == WAR_CHEST_FROM else []) + NOTICES.get(level, []))
    data = {
        "level": level,
        "Start_Fight_Time": 8 if level == 1 else 6,
        "wavs": wavs,
        "SumSoldiers": 0,
        "active_lanes": active_lanes(level),
        "battle": {
            "getIrons_user": starting_iron(level) + (DEBUT_IRON if card else 0),
            "Health_Castle": 5,
            "Showtutorial": bool(pages),
            "Description": pages,
        },
        "enemy": enemy,
        "offer": offer(level),
    }
    rules = challenge(level, data)
    if rules:
        data["challenge"] = rules
    if level >= WAR_CHEST_FROM:
        data["war_chest"] = dict(WAR_CHEST)
    return data


def strength(data):
    return sum(max(0, w["Number_to_Create"]) * w["Health"] for w in data["enemy"])


def campaign():
    """Every level, with the curve's shape kept whatever the draws of kinds gave: a plain level
    is at least four fifths of the one before it, and a captain level is harder than every
    other level of its chapter and than the captain before it. A level short of that gets more
    enemies in its last wave before the captains."""
    firsts = {k["first"] for k in KINDS.values() if "boss" not in k}
    out = []
    for level in range(1, LEVELS + 1):
        def short(data):
            here = strength(data)
            if level % CHAPTER_LENGTH == 0:
                chapter = out[level - CHAPTER_LENGTH:]
                return any(here <= strength(d) for d in chapter) or (
                    level > CHAPTER_LENGTH and here <= strength(out[level - 1 - CHAPTER_LENGTH]))
            breather = (level - 1) % CHAPTER_LENGTH == 0 or level - 1 in firsts or level in firsts
            return level > 1 and not breather and here * 10 < strength(out[-1]) * 8
        extra = 0
        data = level_data(level)
        while short(data) and extra < 100:
            extra += 1
            data = level_data(level, extra)
        out.append(data)
    return out


def chapters():
    out = []
    for c, look in enumerate(CHAPTER_LOOKS):
        sprites = dict(LOOKS[look])
        if c >= len(LOOKS):
            for old, new in SECOND_PASS.items():
                sprites.setdefault(old, new)
        out.append({
            "name": f"campaign.chapter.{c + 1}.name",
            "story": f"campaign.chapter.{c + 1}.story",
            "first_level": c * CHAPTER_LENGTH + 1,
            "last_level": (c + 1) * CHAPTER_LENGTH,
            "look": look,
            "art": CHAPTER_ART[look],
            "sprites": dict(sorted(sprites.items())),
        })
    return {
        "comment": "Written by tools/campaign/make_levels.py: the chapters of the campaign, their names "
                   "(keys of strings.fa.txt), the picture of the map's chapter panel and battlefield looks "
                   "(pictures of the level scene replaced by the chapter's own).",
        "chapters": out,
    }


def write_json(path, data):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


TABLE_BEGIN = "<!-- enemy kinds: begin (tools/campaign/make_levels.py writes it) -->"
TABLE_END = "<!-- enemy kinds: end -->"


def enemy_table():
    """The table of enemy kinds in docs/campaign.md, from the roster."""
    lines = ["| Kind | Look | Reach (box) | Rate (s) | Health | Speed | Damage | Iron | First level |",
             "|---|---|---|---|---|---|---|---|---|"]
    for k in ROSTER["enemy_kinds"]:
        reach = "ray" if k["ranged"] else str(k["unit"]["box"]["size"][0])
        first = f"{k['first']} (captain levels only)" if k["kind"] == "enemy_captain" else k["first"]
        if "boss" in k:
            first = f"{k['first']} (its chapter's boss)"
        lines.append(f"| `{k['kind']}` | {k['look']} | {reach} | {k['unit']['rate_attack']} | "
                     f"{k['health']} | {k['speed']:.2f} | {k['damage']} | {k['iron']} | {first} |")
    return "\n".join(lines) + "\n"


def write_enemy_table(doc):
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    head, rest = text.split(TABLE_BEGIN + "\n", 1)
    _, tail = rest.split(TABLE_END, 1)
    with open(doc, "w", encoding="utf-8") as f:
        f.write(head + TABLE_BEGIN + "\n" + enemy_table() + TABLE_END + tail)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if argv == ["--enemy-table"]:
        sys.stdout.write(enemy_table())
        return
    if not argv:
        write_enemy_table(os.path.join(here, "..", "..", "docs", "campaign.md"))
    content = argv[0] if argv else os.path.join(here, "..", "..", "content")
    levels = os.path.join(content, "levels")
    os.makedirs(levels, exist_ok=True)
    for data in campaign():
        write_json(os.path.join(levels, f"level_{data['level']:02d}.json"), data)
    write_json(os.path.join(content, "chapters.json"), chapters())


if __name__ == "__main__":
    main(sys.argv[1:])
