"""The enemy kinds: crimson, charcoal and bone, dark iron, hoods and horns. Authored facing right
and written mirrored, so they face the castle on the left.

A melee enemy's blow lands one second after its swing starts, so "attack" winds up slowly and
strikes at about 0.95 s; an archer enemy's arrow leaves 0.5 s after "attack" starts."""

import gear
import humanoid as hu
import roster
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here
from svgkit import mix

RAIDER = dict(coat=CHAR, trim=CRIMSON, belt=LEATHER_DK, trousers=BONE_DK, boots=CHAR_DK, bracer=CRIMSON_DK,
              sleeve=CHAR_LT, hood=CRIMSON, scarf=CHAR_DK, beard=False, buttons=False, skin="#c99470")
PIKEMAN = dict(coat=CRIMSON_DK, trim=BONE, belt=CHAR_DK, trousers=CHAR, boots=CHAR_DK, bracer=IRON_DK,
               sleeve=CRIMSON, helm=IRON, horn=BONE, chest="mail", beard=BONE_DK, buttons=False, skin="#c99470",
               hair="#1d1416")
AXEMAN = dict(coat=CHAR, trim=CRIMSON, belt=CRIMSON_DK, buckle=BONE, trousers=CHAR_DK, boots=CHAR_DK,
              bracer=CRIMSON_DK, sleeve=CHAR_LT, helm=CHAR, chest="lamellar", pauldron=IRON, greaves=IRON,
              buttons=False, gloves=CHAR_DK, skin="#c99470")
CAPTAIN = dict(coat=CRIMSON, trim=BONE, belt=CHAR_DK, buckle=BONE, trousers=CHAR, boots=CHAR_DK, bracer=IRON_DK,
               sleeve=CRIMSON_DK, helm=IRON_DK, chest="lamellar", pauldron=IRON, greaves=IRON, beard=CHAR_DK,
               buttons=False, gloves=CHAR_DK, skin="#c99470", hair="#1d1416")
BRUTE = dict(coat=IRON_DK, trim=BONE_DK, belt=LEATHER_DK, buckle=IRON_LT, trousers=CHAR, boots=CHAR_DK, bracer=IRON,
             sleeve=IRON, helm=CHAR_DK, horn=BONE_DK, chest="mail", pauldron=CHAR_LT, greaves=CHAR_LT, beard=CHAR_DK,
             buttons=False, gloves=LEATHER_DK, skin="#c99470", hair="#1d1416")
RUNNER = dict(coat=BONE_DK, trim=CRIMSON_DK, belt=LEATHER_DK, trousers=CHAR_LT, boots=LEATHER_DK, bracer=LEATHER,
              sleeve=BONE, hood=LEATHER_DK, scarf=CRIMSON, beard=False, buttons=False, skin="#c99470")
WARDEN = dict(coat=CHAR_LT, trim=BONE, belt=CHAR_DK, trousers=CHAR_DK, boots=CHAR_DK, bracer=IRON_DK,
              sleeve=CHAR, helm=IRON, band=CRIMSON_DK, mail=IRON_DK, chest="lamellar", beard=False, buttons=False,
              skin="#c99470")
LONGBOW = dict(coat=CRIMSON_DK, trim=BONE, belt=CHAR_DK, trousers=CHAR, boots=CHAR_DK, bracer=IRON_DK,
               sleeve=CRIMSON, helm=IRON, horn=BONE, mask=CHAR_DK, beard=False, buttons=False, skin="#c99470")
ARCHER = dict(coat=CHAR_LT, trim=CRIMSON, belt=LEATHER_DK, trousers=CHAR, boots=CHAR_DK, bracer=LEATHER_DK,
              sleeve=CHAR, hood=CHAR_DK, mask=CRIMSON, beard=False, buttons=False, skin="#c99470")


def _rest(*bones):
    return {b: 0 for b in bones}


def _melee_attack(rig, wind, strike, follow=None):
    """Slow wind-up, strike at 0.95 s (the moment the blow lands), recover to the stance."""
    bones = sorted(set(wind) | set(strike))
    rest = {b: ({"x": 0, "y": 0} if b == "root" else 0) for b in bones}
    follow = follow or strike
    rig.animate("attack", 1.3, [
        (0, rest, None),
        (0.7, wind, "outQuad"),
        (0.82, wind, None),
        (0.95, strike, "inCubic"),
        (1.05, follow, "outQuad"),
        (1.3, rest, "inOutSine"),
    ], events=[(0.95, "hit")])


def enemy_sword():
    stance = {"leg_f": 12, "leg_b": -10, "torso": -4, "head": 4, "arm_f": 24, "fore_f": 56, "arm_b": 10, "fore_b": 30}
    rig = hu.build("enemy_sword", RAIDER, gear.raider_hood, stance, mirror=True, face="fierce")
    rig.part("sword", "hand_f", gear.shamshir("esws", blade=IRON_LT, hilt=CRIMSON, grip=CHAR_DK), pivot=(0.5, 0.08),
             rotation=-96, order=hu.ORDER["item_f"])
    hu.idle(rig, sway=1.2)
    hu.walk(rig, hold_front=True)
    _melee_attack(rig,
                  {"arm_f": 120, "fore_f": 20, "hand_f": 30, "torso": 8, "head": -4, "arm_b": -20},
                  {"arm_f": 30, "fore_f": -40, "hand_f": -30, "torso": -12, "head": 6, "arm_b": 20})
    hu.add_trail(rig, gear.slash("essl", CRIMSON_LT), y=1.3)
    hu.flash_trail(rig, "attack", 0.95, dx=0.45, length=0.2)
    hu.die(rig)
    return rig


def enemy_spear():
    stance = {"leg_f": 14, "leg_b": -12, "torso": -4, "head": 4, "arm_f": 40, "fore_f": 46, "arm_b": 56, "fore_b": 40}
    rig = hu.build("enemy_spear", PIKEMAN, gear.horned_helm, stance, mirror=True, face="fierce")
    rig.part("halberd", "hand_f", gear.halberd("eshb"), pivot=(0.5, 0.3), rotation=-168, order=hu.ORDER["item_f"])
    hu.idle(rig)
    hu.walk(rig, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": -24, "fore_f": 8, "arm_b": -18, "torso": 7, "root": {"x": -0.1, "y": 0}},
                  {"arm_f": 34, "fore_f": -34, "arm_b": 30, "torso": -12, "root": {"x": 0.22, "y": 0}})
    hu.add_trail(rig, gear.thrust("esth", CRIMSON_LT), y=1.3)
    hu.flash_trail(rig, "attack", 0.95, dx=1.0, dy=-0.2, rotation=-2, length=0.2)
    hu.die(rig)
    return rig


def enemy_axe():
    stance = {"leg_f": 16, "leg_b": -14, "torso": -2, "head": 2, "arm_f": 30, "fore_f": 66, "arm_b": 40, "fore_b": 56}
    rig = hu.build("enemy_axe", AXEMAN, gear.mask_helm, stance, mirror=True, width=1.22, scale=1.1)
    rig.part("axe", "hand_f", gear.axe("exax", head=IRON_LT, shaft=WOOD_DK), pivot=(0.48, 0.12), rotation=-104,
             order=hu.ORDER["item_f"])
    hu.idle(rig, duration=2.0, sway=1.4)
    hu.walk(rig, duration=1.05, stride=22, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": 120, "fore_f": -30, "hand_f": 0, "arm_b": 100, "fore_b": -30, "torso": 12, "head": -6},
                  {"arm_f": 30, "fore_f": -56, "hand_f": -40, "arm_b": 20, "fore_b": -50, "torso": -16, "head": 8})
    hu.add_trail(rig, gear.slash("exsl", CRIMSON_LT), y=1.35)
    hu.flash_trail(rig, "attack", 0.95, dx=0.5, size=1.15, length=0.2)
    hu.die(rig, duration=1.25)
    return rig


def enemy_archer():
    return _archer("enemy_archer", "ea", ARCHER, gear.archer_hood, wood=CHAR_DK, grip=CRIMSON, fletch=CRIMSON)


def enemy_longbow():
    """A horned bowman in crimson with a long iron-tipped bow: slower, harder arrows."""
    return _archer("enemy_longbow", "el", LONGBOW, gear.horned_helm, wood=LEATHER_DK, grip=BONE, fletch=BONE,
                   scale=1.06)


def _archer(name, short, colors, headgear, wood, grip, fletch, scale=1.0):
    stance = {"leg_f": 12, "leg_b": -10, "torso": -2, "head": 2, "arm_f": 84, "fore_f": 6, "arm_b": 78, "fore_b": -150}
    rig = hu.build(name, colors, headgear, stance, mirror=True, open_hand_b=True, face="fierce", scale=scale)
    rig.part("quiver", "torso", gear.quiver(short + "qv", body=CHAR_DK, trim=grip, fletch=fletch), pivot=(0.5, 0.5),
             x=-0.2, y=0.5, rotation=-28, order=hu.ORDER["cape"])
    bow = rig.part("bow", "hand_f", gear.bow(short + "bw", wood=wood, tips=BONE, grip=grip, string=BONE),
                   pivot=(0.6, 0.5), rotation=-90, order=hu.ORDER["item_f"] + 10)
    drawn = rig.image("bow_drawn", gear.bow(short + "bd", drawn=True, wood=wood, tips=BONE, grip=grip, string=BONE))
    rig.part("nock", "hand_b", gear.arrow(short + "na", fletch=fletch, shaft=BONE_DK, head=IRON), pivot=(0.1, 0.5),
             y=-0.02, rotation=90, order=hu.ORDER["item_f"] + 12)
    hu.idle(rig, extra={"arm_f": -2, "fore_f": 1, "arm_b": -2})
    # Walking, the bow is lowered and the string hand hangs; no arrow is nocked.
    hu.walk(rig, hold_front=True, fixed={"arm_f": -40, "fore_b": 120})
    rig.anims["walk"]["parts"] = {"nock": {"alpha": [{"t": 0, "v": 0}]}}
    rest = _rest("arm_b", "fore_b", "torso", "head", "arm_f")
    rig.animate("attack", 0.9, [
        (0, rest, None),
        (0.42, {"arm_b": 22, "fore_b": -42, "torso": -6, "head": -3, "arm_f": 4}, "outQuad"),
        (0.5, {"arm_b": 24, "fore_b": -44, "torso": -6, "head": -3, "arm_f": 4}, None),
        (0.56, {"arm_b": -26, "fore_b": 36, "torso": 3, "head": 2, "arm_f": 9}, "outQuad"),
        (0.9, rest, "inOutSine"),
    ], parts={"bow": {"image": [{"t": 0, "v": bow}, {"t": 0.12, "v": drawn}, {"t": 0.5, "v": bow}]},
              "nock": {"alpha": [{"t": 0, "v": 1}, {"t": 0.5, "v": 1}, {"t": 0.51, "v": 0, "ease": "step"},
                                 {"t": 0.75, "v": 0}, {"t": 0.9, "v": 1, "ease": "inQuad"}]}},
        events=[(0.5, "shot")])
    hu.die(rig)
    return rig


def enemy_runner():
    """A light raider in bone and leather with a short blade: quick on its feet, quickly felled."""
    stance = {"leg_f": 16, "leg_b": -14, "torso": -8, "head": 6, "arm_f": 30, "fore_f": 50, "arm_b": 14, "fore_b": 34}
    rig = hu.build("enemy_runner", RUNNER, gear.raider_hood, stance, mirror=True, face="fierce", width=0.92,
                   scale=0.94)
    rig.part("blade", "hand_f", gear.short_sword("ersw", blade=IRON_LT, hilt=CRIMSON_DK), pivot=(0.5, 0.1),
             rotation=-96, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=1.4, sway=1.3)
    hu.walk(rig, duration=0.7, stride=32, hold_front=True)
    _melee_attack(rig,
                  {"arm_f": 110, "fore_f": 30, "hand_f": 20, "torso": 6, "head": -4},
                  {"arm_f": 20, "fore_f": -30, "hand_f": -20, "torso": -14, "head": 6})
    hu.add_trail(rig, gear.slash("ersl", CRIMSON_LT), y=1.25)
    hu.flash_trail(rig, "attack", 0.95, dx=0.4, size=0.85, length=0.16)
    hu.die(rig)
    return rig


def enemy_shield():
    """An iron-helmed warden behind a tall charcoal shield with a crimson star: slow and hard to fell."""
    stance = {"leg_f": 14, "leg_b": -10, "torso": -4, "head": 4, "arm_f": 36, "fore_f": 50, "arm_b": 50, "fore_b": 40}
    rig = hu.build("enemy_shield", WARDEN, gear.cone_helm, stance, mirror=True, face="fierce", width=1.08)
    rig.part("sword", "hand_b", gear.short_sword("essw", blade=IRON_LT, hilt=CRIMSON), pivot=(0.5, 0.1),
             rotation=-80, order=hu.ORDER["item_b"])
    rig.part("shield", "fore_f", gear.tower_shield("essh", face=CHAR, rim=IRON, emblem=CRIMSON), pivot=(0.5, 0.5),
             x=0.04, y=-0.26, rotation=-86, order=hu.ORDER["shield_f"])
    hu.idle(rig, extra={"fore_f": 1.5})
    hu.walk(rig, duration=1.0, stride=20, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": -10, "fore_f": 20, "torso": 8, "root": {"x": -0.12, "y": 0}},
                  {"arm_f": 46, "fore_f": 30, "torso": -10, "root": {"x": 0.2, "y": 0}})
    hu.add_trail(rig, gear.impact("esim", CRIMSON_LT), y=1.2)
    hu.flash_trail(rig, "attack", 0.95, dx=0.7, length=0.18)
    hu.die(rig, duration=1.2)
    return rig


def enemy_brute():
    """A broad brute in dark mail with a horned helm and an iron mace (gorz)."""
    stance = {"leg_f": 16, "leg_b": -14, "torso": -2, "head": 2, "arm_f": 30, "fore_f": 70, "hand_f": 0,
              "arm_b": 40, "fore_b": 60}
    rig = hu.build("enemy_brute", BRUTE, gear.horned_helm, stance, mirror=True, face="fierce", width=1.32,
                   scale=1.14)
    rig.part("mace", "hand_f", gear.gorz("ebgz", head=IRON, shaft=CHAR_DK), pivot=(0.5, 0.14), rotation=-110,
             order=hu.ORDER["item_f"])
    hu.idle(rig, duration=2.2, sway=1.5, extra={"hand_f": 3})
    hu.walk(rig, duration=1.15, stride=20, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": 130, "fore_f": -20, "hand_f": 10, "arm_b": 100, "fore_b": -20, "torso": 14, "head": -6},
                  {"arm_f": 24, "fore_f": -50, "hand_f": -30, "arm_b": 20, "fore_b": -46, "torso": -18, "head": 8})
    hu.add_trail(rig, gear.impact("ebim", CRIMSON_LT), y=1.3)
    hu.flash_trail(rig, "attack", 0.95, dx=0.6, size=1.25, length=0.22)
    hu.die(rig, duration=1.3)
    return rig


def enemy_captain():
    """The chapter's captain: crimson lamellar, a bearded masked helm, a bone-trimmed cape and a long blade."""
    stance = {"leg_f": 14, "leg_b": -12, "torso": -3, "head": 3, "arm_f": 26, "fore_f": 64, "hand_f": 0,
              "arm_b": 30, "fore_b": 60}
    rig = hu.build("enemy_captain", CAPTAIN, gear.mask_helm, stance, mirror=True, face="fierce", width=1.14,
                   scale=1.16)
    rig.part("cape", "torso", gear.cape("eccp", color=CRIMSON_DK, trim=BONE), pivot=(0.62, 0.97), x=-0.04, y=0.72,
             rotation=-6, order=hu.ORDER["cape"])
    rig.part("sword", "hand_f", gear.shamshir("ecsw", blade=STEEL_LT, hilt=BONE, grip=CHAR_DK), pivot=(0.5, 0.08),
             rotation=-96, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=1.8, sway=1.1, extra={"hand_f": 3})
    hu.walk(rig, duration=1.0, stride=24, hold_front=True)
    _melee_attack(rig,
                  {"arm_f": 124, "fore_f": 16, "hand_f": 30, "torso": 10, "head": -5, "arm_b": -24},
                  {"arm_f": 28, "fore_f": -44, "hand_f": -34, "torso": -14, "head": 7, "arm_b": 22})
    hu.add_trail(rig, gear.slash("ecsl", CRIMSON_LT), y=1.4)
    hu.flash_trail(rig, "attack", 0.95, dx=0.5, size=1.2, length=0.2)
    hu.die(rig, duration=1.25)
    return rig


# -- the later chapters' kinds: each fights in a way of its own ------------------------------------------

SHIELDER = dict(coat=CHAR, trim=IRON_LT, belt=CHAR_DK, buckle=IRON_LT, trousers=CHAR_DK, boots=CHAR_DK, bracer=IRON,
                sleeve=CHAR_LT, helm=IRON_DK, chest="lamellar", pauldron=IRON, greaves=IRON, beard=CHAR_DK,
                buttons=False, gloves=CHAR_DK, skin="#c99470", hair="#1d1416")
HEALER = dict(coat=BONE, trim=CRIMSON, belt=CRIMSON_DK, trousers=BONE_DK, boots=LEATHER_DK, bracer=CRIMSON_DK,
              sleeve=BONE_DK, hood=CRIMSON_DK, scarf=BONE, beard=BONE_DK, buttons=False, skin="#c99470")
SIDESTEP = dict(coat=CHAR_DK, trim=CRIMSON_LT, belt=CRIMSON, trousers=CHAR, boots=CHAR_DK, bracer=CRIMSON,
                sleeve=CHAR_LT, hood=CHAR, mask=CRIMSON_DK, scarf=CRIMSON_LT, beard=False, buttons=False,
                skin="#c99470")
PLUNDERER = dict(coat=LEATHER, trim=CRIMSON, belt=CHAR_DK, buckle=BONE, trousers=CHAR, boots=LEATHER_DK,
                 bracer=LEATHER_DK, sleeve=LEATHER_LT, hood=CRIMSON, scarf=CHAR_DK, beard=CHAR_DK, buttons=False,
                 skin="#c99470", hair="#1d1416")
HUNTER = dict(coat=CHAR_LT, trim=BONE, belt=LEATHER_DK, trousers=CHAR_DK, boots=CHAR_DK, bracer=BONE_DK,
              sleeve=CHAR, helm=BONE_DK, horn=BONE, mask=BONE, beard=False, buttons=False, skin="#c99470")


def enemy_shielder():
    """A charcoal wall-bearer behind an iron-banded pavise with a crimson lozenge: arrows stop in
    it, for it and for those who walk behind it."""
    stance = {"leg_f": 12, "leg_b": -12, "torso": 2, "head": 2, "arm_f": 30, "fore_f": 40, "arm_b": 40, "fore_b": 50}
    rig = hu.build("enemy_shielder", SHIELDER, gear.heavy_helm, stance, mirror=True, face="fierce", width=1.2,
                   scale=1.1)
    rig.part("sword", "hand_b", gear.short_sword("eqsw", blade=IRON_LT, hilt=CRIMSON), pivot=(0.5, 0.1),
             rotation=-80, order=hu.ORDER["item_b"])
    rig.part("pavise", "fore_f", gear.pavise("eqpv"), pivot=(0.5, 0.5), x=0.1, y=-0.3, rotation=-92,
             order=hu.ORDER["shield_f"])
    hu.idle(rig, duration=2.0, extra={"fore_f": 1})
    hu.walk(rig, duration=1.1, stride=16, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": -14, "fore_f": 16, "torso": 10, "root": {"x": -0.14, "y": 0}},
                  {"arm_f": 40, "fore_f": 26, "torso": -12, "root": {"x": 0.24, "y": 0}})
    hu.add_trail(rig, gear.impact("eqim", CRIMSON_LT), y=1.2)
    hu.flash_trail(rig, "attack", 0.95, dx=0.75, size=1.1, length=0.2)
    hu.die(rig, duration=1.25)
    return rig


def enemy_healer():
    """A hooded salve-bearer in bone and crimson with a crooked staff, a bone crescent and a vial."""
    stance = {"leg_f": 10, "leg_b": -8, "torso": -2, "head": 4, "arm_f": 34, "fore_f": 50, "arm_b": 20, "fore_b": 40}
    rig = hu.build("enemy_healer", HEALER, gear.raider_hood, stance, mirror=True, face="fierce", width=1.0)
    rig.part("staff", "hand_f", gear.healer_staff("ehst"), pivot=(0.5, 0.45), rotation=-176, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=2.0, sway=1.2, extra={"arm_f": -4, "fore_f": 3})
    hu.walk(rig, duration=1.0, stride=20, hold_front=True)
    _melee_attack(rig,
                  {"arm_f": 110, "fore_f": 10, "torso": 8, "head": -4},
                  {"arm_f": 30, "fore_f": -30, "torso": -12, "head": 6})
    hu.add_trail(rig, gear.impact("ehim", CRIMSON_LT), y=1.3)
    hu.flash_trail(rig, "attack", 0.95, dx=0.55, length=0.18)
    hu.die(rig)
    return rig


def enemy_sidestep():
    """A masked skirmisher in charcoal with two short blades and a crimson scarf, light on its feet:
    met by a soldier, it steps across to the next lane."""
    stance = {"leg_f": 18, "leg_b": -16, "torso": -8, "head": 6, "arm_f": 30, "fore_f": 50, "arm_b": 20, "fore_b": 40}
    rig = hu.build("enemy_sidestep", SIDESTEP, gear.archer_hood, stance, mirror=True, face="fierce", width=0.92,
                   scale=0.96)
    rig.part("blade", "hand_f", gear.short_sword("eksw", blade=IRON_LT, hilt=CRIMSON), pivot=(0.5, 0.1),
             rotation=-96, order=hu.ORDER["item_f"])
    rig.part("blade_b", "hand_b", gear.short_sword("ekbw", blade=IRON, hilt=CRIMSON_DK), pivot=(0.5, 0.1),
             rotation=-70, order=hu.ORDER["item_b"])
    hu.idle(rig, duration=1.2, sway=1.4)
    hu.walk(rig, duration=0.75, stride=30, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": 100, "fore_f": 30, "hand_f": 20, "arm_b": 90, "torso": 6, "head": -4},
                  {"arm_f": 20, "fore_f": -30, "hand_f": -20, "arm_b": 10, "torso": -14, "head": 6})
    hu.add_trail(rig, gear.slash("eksl", CRIMSON_LT), y=1.25)
    hu.flash_trail(rig, "attack", 0.95, dx=0.4, size=0.9, length=0.16)
    hu.die(rig)
    return rig


def enemy_raider():
    """A plunderer in leather with a gate-breaking hammer on its shoulder: it fights nobody and runs
    for the castle."""
    stance = {"leg_f": 20, "leg_b": -18, "torso": -12, "head": 8, "arm_f": 120, "fore_f": 60, "arm_b": 30,
              "fore_b": 50}
    rig = hu.build("enemy_raider", PLUNDERER, gear.raider_hood, stance, mirror=True, face="fierce", width=1.04)
    rig.part("hammer", "hand_f", gear.war_hammer("erhm"), pivot=(0.5, 0.7), rotation=-150, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=1.3, sway=1.3)
    hu.walk(rig, duration=0.62, stride=34, hold_front=True)
    _melee_attack(rig,
                  {"arm_f": 160, "fore_f": 40, "torso": 10, "head": -4},
                  {"arm_f": 40, "fore_f": -20, "torso": -16, "head": 6})
    hu.add_trail(rig, gear.impact("erim", CRIMSON_LT), y=1.2)
    hu.flash_trail(rig, "attack", 0.95, dx=0.6, length=0.18)
    hu.die(rig)
    return rig


def enemy_hunter():
    """A bone-masked hunter with a horned skull helm and a feathered javelin: it seeks out archers."""
    stance = {"leg_f": 14, "leg_b": -12, "torso": -6, "head": 4, "arm_f": 40, "fore_f": 46, "arm_b": 50, "fore_b": 40}
    rig = hu.build("enemy_hunter", HUNTER, gear.horned_helm, stance, mirror=True, face="fierce", width=0.98)
    rig.part("javelin", "hand_f", gear.javelin("ejjv"), pivot=(0.5, 0.4), rotation=-168, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=1.5)
    hu.walk(rig, duration=0.85, stride=26, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": -24, "fore_f": 8, "arm_b": -18, "torso": 7, "root": {"x": -0.1, "y": 0}},
                  {"arm_f": 34, "fore_f": -34, "arm_b": 30, "torso": -12, "root": {"x": 0.22, "y": 0}})
    hu.add_trail(rig, gear.thrust("ejth", CRIMSON_LT), y=1.3)
    hu.flash_trail(rig, "attack", 0.95, dx=1.0, dy=-0.2, rotation=-2, length=0.2)
    hu.die(rig)
    return rig


# -- the chapters' bosses: one rig recipe, each its own colours, crown, weapon, cape and size --------------

def _boss(number, colors, weapon, cape_color, scale, width, crest, horn):
    """A chapter's lord: a crowned, caped giant; the weapon names its blow."""
    stance = {"leg_f": 16, "leg_b": -14, "torso": -2, "head": 2, "arm_f": 30, "fore_f": 66, "hand_f": 0,
              "arm_b": 40, "fore_b": 56}
    name = f"enemy_boss_{number}"
    c = dict(colors, crest=crest, horn=horn)
    rig = hu.build(name, c, gear.boss_crown, stance, mirror=True, face="fierce", width=width, scale=scale)
    rig.part("cape", "torso", gear.cape(f"eb{number}cp", color=cape_color, trim=horn), pivot=(0.62, 0.97), x=-0.04,
             y=0.72, rotation=-6, order=hu.ORDER["cape"])
    doc, pivot, rotation = weapon(f"eb{number}wp")
    rig.part("weapon", "hand_f", doc, pivot=pivot, rotation=rotation, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=2.2, sway=1.4, extra={"hand_f": 3})
    hu.walk(rig, duration=1.2, stride=20, hold_front=True, hold_back=True)
    _melee_attack(rig,
                  {"arm_f": 130, "fore_f": -20, "hand_f": 10, "arm_b": 100, "fore_b": -20, "torso": 14, "head": -6},
                  {"arm_f": 24, "fore_f": -50, "hand_f": -30, "arm_b": 20, "fore_b": -46, "torso": -18, "head": 8})
    hu.add_trail(rig, gear.impact(f"eb{number}im", CRIMSON_LT), y=1.4)
    hu.flash_trail(rig, "attack", 0.95, dx=0.7, size=1.4, length=0.24)
    hu.die(rig, duration=1.4)
    return rig


def _lord(coat, trim, chest, helm, pauldron, trousers=CHAR_DK, beard=CHAR_DK):
    return dict(coat=coat, trim=trim, belt=CHAR_DK, buckle=trim, trousers=trousers, boots=CHAR_DK, bracer=IRON_DK,
                sleeve=mix(coat, INK, 0.2), helm=helm, chest=chest, pauldron=pauldron, greaves=pauldron, beard=beard,
                buttons=False, gloves=CHAR_DK, skin="#c99470", hair="#1d1416")


def _mace(name):
    return gear.gorz(name, head=IRON, shaft=CHAR_DK), (0.5, 0.14), -110


def _blade(name):
    return gear.shamshir(name, blade=STEEL_LT, hilt=BONE, grip=CHAR_DK), (0.5, 0.08), -96


def _axe(name):
    return gear.axe(name, head=IRON_LT, shaft=CHAR_DK), (0.48, 0.12), -104


def _hammer(name):
    return gear.war_hammer(name, band=BONE), (0.5, 0.7), -110


def _polearm(name):
    return gear.halberd(name), (0.5, 0.3), -168


def enemy_boss_1():
    return _boss(1, _lord(CRIMSON, BONE, "lamellar", IRON_DK, IRON), _blade, CRIMSON_DK, 1.34, 1.2, CRIMSON, BONE)


def enemy_boss_2():
    return _boss(2, _lord(SAND_DK, CRIMSON, "mail", IRON, BONE_DK), _polearm, CRIMSON, 1.38, 1.24, SAND_LT, BONE)


def enemy_boss_3():
    return _boss(3, _lord(AUTUMN_DK, CHAR_DK, "lamellar", CHAR, AUTUMN_DEEP), _axe, AUTUMN_DEEP, 1.4, 1.3, AUTUMN,
                 BONE_DK)


def enemy_boss_4():
    return _boss(4, _lord(SNOW_DK, IRON_DK, "mail", IRON_LT, IRON), _hammer, IRON_DK, 1.44, 1.34, SNOW_LT, BONE)


def enemy_boss_5():
    return _boss(5, _lord(DUSK_DK, CRIMSON_LT, "lamellar", CHAR_DK, DUSK_DEEP), _mace, CRIMSON_DK, 1.46, 1.36,
                 CRIMSON_LT, BONE_DK)


def enemy_boss_6():
    return _boss(6, _lord(STONE_DEEP, CRIMSON, "mail", IRON_DK, STONE_DK), _hammer, CHAR, 1.5, 1.44, CRIMSON,
                 STONE_LT)


def enemy_boss_7():
    return _boss(7, _lord(CRIMSON_DK, SAND_LT, "lamellar", SAND_DK, CRIMSON), _polearm, SAND_DK, 1.48, 1.3, SAND_LT,
                 BONE)


def enemy_boss_8():
    return _boss(8, _lord(CRIMSON_LT, CHAR_DK, "lamellar", CRIMSON_DK, CHAR), _blade, CHAR_DK, 1.5, 1.36,
                 AUTUMN_LT, BONE_DK)


def enemy_boss_9():
    return _boss(9, _lord(IRON_DK, SNOW_LT, "mail", SNOW_DK, IRON_LT), _axe, SNOW_DK, 1.54, 1.4, SNOW, BONE)


def enemy_boss_10():
    return _boss(10, _lord(CHAR_DK, CRIMSON, "lamellar", CHAR, CRIMSON_DK), _mace, CRIMSON, 1.62, 1.5, CRIMSON_LT,
                 BONE)


ALL = roster.makers(globals(), roster.ENEMY_KINDS)
