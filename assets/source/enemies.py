"""The enemy kinds: crimson, charcoal and bone, dark iron, hoods and horns. Authored facing right
and written mirrored, so they face the castle on the left.

A melee enemy's blow lands one second after its swing starts, so "attack" winds up slowly and
strikes at about 0.95 s; an archer enemy's arrow leaves 0.5 s after "attack" starts."""

import gear
import humanoid as hu
import roster
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here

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


ALL = roster.makers(globals(), roster.ENEMY_KINDS)
