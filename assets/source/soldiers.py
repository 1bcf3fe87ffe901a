"""The six friendly soldier types: looks, weapons, stances and attacks. They face right.

Melee soldiers play their animations at twice the authored rate in battle, so an authored attack
of 0.8 s lasts 0.4 s on screen; every attack ends in the stance, which the soldier holds."""

import gear
import humanoid as hu
import roster
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here

SWORDMAN = dict(coat=LAPIS, trim=SAFFRON, belt=SAFFRON_DK, buckle=SAFFRON_LT, trousers=IVORY, boots=LEATHER_DK,
                bracer=SAFFRON_DK, beard=True, helm=STEEL, band=SAFFRON, plume=TURQ)
ARROWMAN = dict(coat=TURQ, trim=IVORY, belt=LEATHER, trousers=IVORY_DK, boots=LEATHER, bracer=LEATHER_DK,
                sleeve=TURQ_DK, turban=SAFFRON, beard=False, buttons=False)
SPEARMAN = dict(coat=SAFFRON, trim=LAPIS, belt=LAPIS_DK, buckle=SAFFRON_LT, trousers=LAPIS_LT, boots=LEATHER_DK,
                bracer=LAPIS, sleeve=SAFFRON_DK, helm=STEEL, band=LAPIS, chest="mail", beard=True)
SHIELDMAN = dict(coat=IVORY, trim=LAPIS, belt=LAPIS, buckle=SAFFRON, trousers=LAPIS_DK, boots=LEATHER_DK,
                 bracer=STEEL_DK, sleeve=IVORY_DK, helm=STEEL, crest=SAFFRON, chest="lamellar", greaves=STEEL,
                 beard=True, pauldron=STEEL)
HEAVYMAN = dict(coat=IRON, trim=SAFFRON, belt=LEATHER_DK, buckle=SAFFRON, trousers=IRON_DK, boots=CHAR,
                bracer=SAFFRON_DK, sleeve=IRON_DK, helm=IRON_LT, band=SAFFRON, plume=LAPIS_LT, chest="plate",
                plate=STEEL, greaves=STEEL, pauldron=STEEL, beard=True, gloves=LEATHER_DK)
DARVENOR = dict(coat=LAPIS_DK, trim=SAFFRON, belt=SAFFRON, buckle=TURQ, trousers=IVORY, boots=SAFFRON_DK,
                bracer=SAFFRON, sleeve=LAPIS, helm=SAFFRON, plume=TURQ, chest="plate", plate=SAFFRON_LT,
                greaves=SAFFRON, pauldron=SAFFRON_LT, beard=True, boot_trim=SAFFRON_LT)


def _rest(*bones):
    return {b: 0 for b in bones}


def swordman():
    stance = {"leg_f": 10, "leg_b": -9, "torso": -3, "head": 3, "arm_f": 22, "fore_f": 62, "arm_b": 18, "fore_b": 58}
    rig = hu.build("swordman", SWORDMAN, gear.khud, stance)
    rig.part("sword", "hand_f", gear.shamshir("swsw"), pivot=(0.5, 0.08), rotation=-100, order=hu.ORDER["item_f"])
    rig.part("buckler", "hand_b", gear.buckler("swbk"), pivot=(0.5, 0.5), x=0.02, order=hu.ORDER["item_b"])
    hu.idle(rig, extra={"hand_f": 4})
    rest = _rest("arm_f", "fore_f", "hand_f", "torso", "head", "arm_b")
    rig.animate("attack1", 0.8, [
        (0, rest, None),
        (0.26, {"arm_f": 128, "fore_f": 10, "hand_f": 40, "torso": 9, "head": -4, "arm_b": -20}, "outQuad"),
        (0.40, {"arm_f": 30, "fore_f": -40, "hand_f": -30, "torso": -12, "head": 6, "arm_b": 20}, "inQuad"),
        (0.52, {"arm_f": 22, "fore_f": -48, "hand_f": -36, "torso": -13, "head": 6, "arm_b": 22}, "outQuad"),
        (0.8, rest, "inOutSine"),
    ], events=[(0.4, "hit")])
    rest2 = dict(_rest("arm_f", "fore_f", "hand_f", "torso", "leg_f"), root={"x": 0})
    rig.animate("attack2", 0.8, [
        (0, rest2, None),
        (0.22, {"arm_f": -60, "fore_f": 30, "hand_f": 10, "torso": 7, "leg_f": -4, "root": {"x": -0.05}}, "outQuad"),
        (0.36, {"arm_f": 62, "fore_f": -58, "hand_f": -56, "torso": -12, "leg_f": 14, "root": {"x": 0.14}}, "inQuad"),
        (0.5, {"arm_f": 66, "fore_f": -60, "hand_f": -60, "torso": -13, "leg_f": 14, "root": {"x": 0.15}}, "outQuad"),
        (0.8, rest2, "inOutSine"),
    ], events=[(0.36, "hit")])
    hu.add_trail(rig, gear.slash("swsl"), y=1.3)
    hu.flash_trail(rig, "attack1", 0.4, dx=0.45, length=0.24)
    hu.flash_trail(rig, "attack2", 0.36, rotation=-75, dx=0.9, dy=0.12, length=0.24)
    hu.die(rig)
    return rig


def arrowman():
    """Bow held out in the front hand, string hand at the chest; a quiver on the back."""
    stance = {"leg_f": 12, "leg_b": -10, "torso": -2, "head": 2, "arm_f": 84, "fore_f": 6, "hand_f": 0,
              "arm_b": 78, "fore_b": -150}
    rig = hu.build("arrowman", ARROWMAN, gear.turban, stance, open_hand_b=True)
    rig.part("quiver", "torso", gear.quiver("arqv"), pivot=(0.5, 0.5), x=-0.2, y=0.5, rotation=-28, order=hu.ORDER["cape"])
    bow = rig.part("bow", "hand_f", gear.bow("arbw"), pivot=(0.6, 0.5), rotation=-90, order=hu.ORDER["item_f"] + 10)
    drawn = rig.image("bow_drawn", gear.bow("arbd", drawn=True))
    rig.part("nock", "hand_b", gear.arrow("arna"), pivot=(0.1, 0.5), x=0.0, y=-0.02, rotation=90, order=hu.ORDER["item_f"] + 12)
    hu.idle(rig, extra={"arm_f": -2, "fore_f": 1, "arm_b": -2})
    rest = _rest("arm_b", "fore_b", "torso", "head", "arm_f")
    # The arrow leaves 0.2 s after the animation starts; the archer then holds the last pose.
    rig.animate("attack1", 0.6, [
        (0, rest, None),
        (0.14, {"arm_b": 22, "fore_b": -42, "torso": -6, "head": -3, "arm_f": 4}, "outQuad"),
        (0.2, {"arm_b": 24, "fore_b": -44, "torso": -6, "head": -3, "arm_f": 4}, None),
        (0.26, {"arm_b": -26, "fore_b": 36, "torso": 3, "head": 2, "arm_f": 9}, "outQuad"),
        (0.6, rest, "inOutSine"),
    ], parts={"bow": {"image": [{"t": 0, "v": bow}, {"t": 0.06, "v": drawn}, {"t": 0.2, "v": bow}]},
              "nock": {"alpha": [{"t": 0, "v": 1}, {"t": 0.2, "v": 1}, {"t": 0.21, "v": 0, "ease": "step"},
                                 {"t": 0.45, "v": 0}, {"t": 0.6, "v": 1, "ease": "inQuad"}]}},
        events=[(0.2, "shot")])
    hu.die(rig, duration=0.9)
    return rig


def spearman():
    """A long spear held level in both hands, point forward; thrusts low and high."""
    stance = {"leg_f": 16, "leg_b": -12, "torso": -5, "head": 5, "arm_f": 40, "fore_f": 48, "hand_f": 0,
              "arm_b": 58, "fore_b": 40}
    rig = hu.build("spearman", SPEARMAN, gear.cone_helm, stance)
    rig.part("spear", "hand_f", gear.spear("spsp", flag=TURQ, length=2.0), pivot=(0.5, 0.28), rotation=-170,
             order=hu.ORDER["item_f"])
    hu.idle(rig, extra={"hand_f": 2})
    rest = dict(_rest("arm_f", "fore_f", "arm_b", "torso", "leg_f"), root={"x": 0})
    rig.animate("attack1", 0.8, [
        (0, rest, None),
        (0.24, {"arm_f": -20, "fore_f": 6, "arm_b": -16, "torso": 6, "leg_f": -4, "root": {"x": -0.08}}, "outQuad"),
        (0.36, {"arm_f": 32, "fore_f": -30, "arm_b": 30, "torso": -12, "leg_f": 12, "root": {"x": 0.2}}, "inQuad"),
        (0.5, {"arm_f": 34, "fore_f": -32, "arm_b": 32, "torso": -12, "leg_f": 12, "root": {"x": 0.2}}, None),
        (0.8, rest, "inOutSine"),
    ], events=[(0.36, "hit")])
    rest2 = dict(_rest("arm_f", "fore_f", "arm_b", "torso", "hand_f"), root={"x": 0, "y": 0})
    rig.animate("attack2", 0.8, [
        (0, rest2, None),
        (0.22, {"arm_f": 40, "fore_f": 10, "hand_f": -26, "arm_b": 40, "torso": 8, "root": {"x": -0.05, "y": 0.0}}, "outQuad"),
        (0.36, {"arm_f": 54, "fore_f": -40, "hand_f": 8, "arm_b": 50, "torso": -10, "root": {"x": 0.16, "y": 0.06}}, "inQuad"),
        (0.5, {"arm_f": 54, "fore_f": -42, "hand_f": 8, "arm_b": 50, "torso": -10, "root": {"x": 0.16, "y": 0.0}}, "outQuad"),
        (0.8, rest2, "inOutSine"),
    ], events=[(0.36, "hit")])
    hu.add_trail(rig, gear.thrust("spth"), y=1.3)
    hu.flash_trail(rig, "attack1", 0.36, dx=1.0, dy=-0.2, rotation=-2, length=0.24)
    hu.flash_trail(rig, "attack2", 0.36, dx=1.0, dy=0.49, rotation=12, length=0.24)
    hu.die(rig)
    return rig


def shieldman():
    """A tall lapis shield carried in front, a short sword behind it."""
    stance = {"leg_f": 14, "leg_b": -10, "torso": -4, "head": 4, "arm_f": 36, "fore_f": 50, "arm_b": 50, "fore_b": 40}
    rig = hu.build("shieldman", SHIELDMAN, gear.crest_helm, stance, width=1.08)
    rig.part("sword", "hand_b", gear.short_sword("shsw"), pivot=(0.5, 0.1), rotation=-80, order=hu.ORDER["item_b"])
    rig.part("shield", "fore_f", gear.tower_shield("shsh"), pivot=(0.5, 0.5), x=0.04, y=-0.26, rotation=-86,
             order=hu.ORDER["shield_f"])
    hu.idle(rig, extra={"fore_f": 1.5})
    rest = dict(_rest("arm_f", "fore_f", "torso", "leg_f", "arm_b"), root={"x": 0})
    # attack1: a shove with the shield.
    rig.animate("attack1", 0.8, [
        (0, rest, None),
        (0.22, {"arm_f": -14, "fore_f": 6, "torso": 6, "leg_f": -4, "arm_b": -6, "root": {"x": -0.08}}, "outQuad"),
        (0.34, {"arm_f": 24, "fore_f": -10, "torso": -10, "leg_f": 12, "arm_b": 8, "root": {"x": 0.22}}, "inQuad"),
        (0.48, {"arm_f": 22, "fore_f": -8, "torso": -9, "leg_f": 12, "arm_b": 8, "root": {"x": 0.2}}, None),
        (0.8, rest, "inOutSine"),
    ], events=[(0.34, "hit")])
    rest2 = _rest("arm_b", "fore_b", "hand_b", "torso", "arm_f", "fore_f")
    # attack2: the sword stabs out past the shield.
    rig.animate("attack2", 0.8, [
        (0, rest2, None),
        (0.24, {"arm_b": -40, "fore_b": 30, "hand_b": 20, "torso": 5, "arm_f": -8, "fore_f": 4}, "outQuad"),
        (0.36, {"arm_b": 46, "fore_b": -30, "hand_b": -14, "torso": -10, "arm_f": -22, "fore_f": 10}, "inQuad"),
        (0.5, {"arm_b": 46, "fore_b": -32, "hand_b": -14, "torso": -10, "arm_f": -22, "fore_f": 10}, None),
        (0.8, rest2, "inOutSine"),
    ], events=[(0.36, "hit")])
    hu.add_trail(rig, gear.impact("shim"), y=1.3)
    hu.flash_trail(rig, "attack1", 0.34, dx=0.25, dy=-0.35, length=0.24)
    hu.flash_trail(rig, "attack2", 0.36, dx=-0.15, dy=-0.32, size=0.7, length=0.24)
    hu.die(rig)
    return rig


def heavyman():
    """Broad and armoured, with a flanged mace (gorz) in both hands."""
    stance = {"leg_f": 14, "leg_b": -14, "torso": -2, "head": 2, "arm_f": 30, "fore_f": 70, "hand_f": 0,
              "arm_b": 40, "fore_b": 60}
    rig = hu.build("heavyman", HEAVYMAN, gear.heavy_helm, stance, width=1.28, scale=1.12, face="fierce")
    rig.part("mace", "hand_f", gear.gorz("hvgz"), pivot=(0.5, 0.14), rotation=-110, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=2.0, sway=1.3, extra={"hand_f": 3})
    rest = _rest("arm_f", "fore_f", "hand_f", "arm_b", "fore_b", "torso", "head")
    rig.animate("attack1", 0.9, [
        (0, rest, None),
        (0.32, {"arm_f": 120, "fore_f": -30, "hand_f": 0, "arm_b": 100, "fore_b": -20, "torso": 12, "head": -6}, "outQuad"),
        (0.44, {"arm_f": 30, "fore_f": -60, "hand_f": -40, "arm_b": 20, "fore_b": -50, "torso": -16, "head": 8}, "inCubic"),
        (0.58, {"arm_f": 26, "fore_f": -64, "hand_f": -42, "arm_b": 18, "fore_b": -52, "torso": -18, "head": 8}, "outQuad"),
        (0.9, rest, "inOutSine"),
    ], events=[(0.44, "hit")])
    rest2 = dict(_rest("arm_f", "fore_f", "hand_f", "torso", "leg_f"), root={"x": 0})
    rig.animate("attack2", 0.9, [
        (0, rest2, None),
        (0.3, {"arm_f": -40, "fore_f": 20, "hand_f": 30, "torso": 10, "leg_f": -4, "root": {"x": -0.06}}, "outQuad"),
        (0.44, {"arm_f": 80, "fore_f": -30, "hand_f": -96, "torso": -14, "leg_f": 10, "root": {"x": 0.12}}, "inCubic"),
        (0.58, {"arm_f": 84, "fore_f": -34, "hand_f": -100, "torso": -15, "leg_f": 10, "root": {"x": 0.12}}, None),
        (0.9, rest2, "inOutSine"),
    ], events=[(0.44, "hit")])
    hu.add_trail(rig, gear.slash("hvsl"), y=1.3)
    hu.flash_trail(rig, "attack1", 0.44, dx=0.5, dy=0.05, size=1.2, length=0.26)
    hu.flash_trail(rig, "attack2", 0.44, rotation=-75, dx=0.7, dy=0.15, size=1.1, length=0.26)
    hu.die(rig, duration=1.2)
    return rig


def darvenor():
    """The hero: gilded armour, crowned helm, a cape and a great sword with a turquoise fuller."""
    stance = {"leg_f": 14, "leg_b": -12, "torso": -3, "head": 3, "arm_f": 26, "fore_f": 64, "hand_f": 0,
              "arm_b": 30, "fore_b": 60}
    c = dict(DARVENOR)
    rig = hu.build("darvenor", c, gear.hero_helm, stance, width=1.12, scale=1.18, face="fierce")
    rig.part("cape", "torso", gear.cape("dvcp"), pivot=(0.62, 0.97), x=-0.04, y=0.72, rotation=-6, order=hu.ORDER["cape"])
    rig.part("sword", "hand_f", gear.great_sword("dvsw"), pivot=(0.5, 0.08), rotation=-96, order=hu.ORDER["item_f"])
    hu.idle(rig, duration=1.8, extra={"hand_f": 3})
    rest = _rest("arm_f", "fore_f", "hand_f", "arm_b", "fore_b", "torso", "head")
    rig.animate("attack1", 0.8, [
        (0, rest, None),
        (0.26, {"arm_f": 124, "fore_f": -24, "hand_f": 4, "arm_b": 104, "fore_b": -20, "torso": 10, "head": -5}, "outQuad"),
        (0.38, {"arm_f": 30, "fore_f": -50, "hand_f": -30, "arm_b": 20, "fore_b": -40, "torso": -14, "head": 6}, "inCubic"),
        (0.52, {"arm_f": 26, "fore_f": -54, "hand_f": -34, "arm_b": 18, "fore_b": -42, "torso": -15, "head": 6}, None),
        (0.8, rest, "inOutSine"),
    ], events=[(0.38, "hit")])
    rest2 = dict(_rest("arm_f", "fore_f", "hand_f", "torso", "leg_f", "leg_b"), root={"x": 0, "y": 0})
    # attack2: a leaping horizontal cut.
    rig.animate("attack2", 0.8, [
        (0, rest2, None),
        (0.2, {"arm_f": -30, "fore_f": 10, "hand_f": 20, "torso": 8, "leg_f": -10, "leg_b": 6, "root": {"x": -0.06, "y": -0.04}}, "outQuad"),
        (0.32, {"arm_f": 70, "fore_f": -40, "hand_f": -96, "torso": -12, "leg_f": 24, "leg_b": -10, "root": {"x": 0.18, "y": 0.14}}, "outQuad"),
        (0.44, {"arm_f": 78, "fore_f": -46, "hand_f": -104, "torso": -14, "leg_f": 14, "leg_b": -4, "root": {"x": 0.22, "y": 0}}, "inQuad"),
        (0.8, rest2, "inOutSine"),
    ], events=[(0.34, "hit")])
    hu.add_trail(rig, gear.slash("dvsl", TURQ_LT), y=1.35)
    hu.flash_trail(rig, "attack1", 0.38, dx=0.7, size=1.3, length=0.26)
    hu.flash_trail(rig, "attack2", 0.34, rotation=-75, dx=1.0, dy=0.3, size=1.3, length=0.26)
    hu.die(rig, duration=1.25)
    return rig


ALL = roster.makers(globals(), roster.SOLDIERS)
