"""The six friendly soldier types: looks, weapons, stances and attacks. They face right."""

import gear
import humanoid as hu
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here

SWORDMAN = dict(coat=LAPIS, trim=SAFFRON, belt=SAFFRON_DK, buckle=SAFFRON_LT, trousers=IVORY, boots=LEATHER_DK,
                bracer=SAFFRON_DK, beard=True, helm=STEEL, band=SAFFRON, plume=TURQ)


def swordman():
    stance = {"leg_f": 10, "leg_b": -9, "torso": -3, "head": 3, "arm_f": 22, "fore_f": 62, "arm_b": 18, "fore_b": 58}
    rig = hu.build("swordman", SWORDMAN, gear.khud, stance)
    rig.part("sword", "hand_f", gear.shamshir("swsw"), pivot=(0.5, 0.08), rotation=-100, order=hu.ORDER["item_f"])
    rig.part("buckler", "hand_b", gear.buckler("swbk"), pivot=(0.5, 0.5), x=0.02, order=hu.ORDER["item_b"])
    hu.idle(rig, extra={"hand_f": 4})
    rig.animate("attack1", 0.8, [
        (0, {"arm_f": 0, "fore_f": 0, "hand_f": 0, "torso": 0, "head": 0, "arm_b": 0}, None),
        (0.26, {"arm_f": 128, "fore_f": 10, "hand_f": 40, "torso": 9, "head": -4, "arm_b": -20}, "outQuad"),
        (0.40, {"arm_f": 30, "fore_f": -40, "hand_f": -30, "torso": -12, "head": 6, "arm_b": 20}, "inQuad"),
        (0.52, {"arm_f": 22, "fore_f": -48, "hand_f": -36, "torso": -13, "head": 6, "arm_b": 22}, "outQuad"),
        (0.8, {"arm_f": 0, "fore_f": 0, "hand_f": 0, "torso": 0, "head": 0, "arm_b": 0}, "inOutSine"),
    ], events=[(0.4, "hit")])
    rig.animate("attack2", 0.8, [
        (0, {"arm_f": 0, "fore_f": 0, "hand_f": 0, "torso": 0, "leg_f": 0, "root": {"x": 0}}, None),
        (0.22, {"arm_f": -60, "fore_f": 30, "hand_f": 10, "torso": 7, "leg_f": -4, "root": {"x": -0.05}}, "outQuad"),
        (0.36, {"arm_f": 62, "fore_f": -58, "hand_f": -56, "torso": -12, "leg_f": 14, "root": {"x": 0.14}}, "inQuad"),
        (0.5, {"arm_f": 66, "fore_f": -60, "hand_f": -60, "torso": -13, "leg_f": 14, "root": {"x": 0.15}}, "outQuad"),
        (0.8, {"arm_f": 0, "fore_f": 0, "hand_f": 0, "torso": 0, "leg_f": 0, "root": {"x": 0}}, "inOutSine"),
    ], events=[(0.36, "hit")])
    hu.die(rig)
    return rig


ALL = [swordman]
