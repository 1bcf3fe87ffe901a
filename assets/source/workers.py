"""The blacksmith at his anvil and the war horse of the charge power-up."""

import bodies
import gear
import humanoid as hu
from bodies import dk, lt
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here
from rigkit import Rig, part_doc
from svgkit import star_pts, girih_band

SMITH = dict(coat=IVORY_DK, trim=TERRA, belt=LEATHER_DK, trousers=TERRA_DK, boots=LEATHER_DK, bracer=LEATHER,
             sleeve=IVORY, beard=True, hair="#4a2d1a", buttons=False, cap=TERRA)


def smith_cap(d, c):
    """A rolled felt cap over a bandana: no armour, a working man."""
    X, Y, R = bodies.FACE_X, bodies.FACE_Y, bodies.FACE_R
    cap = c.get("cap", TERRA)
    d.path(f"M{X-R-2} {Y-4}C{X-R-3} {Y-R-12} {X+R+2} {Y-R-12} {X+R+2} {Y-6}C{X+8} {Y-10} {X-8} {Y-10} {X-R-2} {Y-4}Z", cap)
    d.flat(f"M{X-R-1.5} {Y-5}C{X-R-2} {Y-R-6} {X-8} {Y-R-9} {X-2} {Y-R-9}C{X-10} {Y-16} {X-12} {Y-10} {X-10} {Y-6}Z", dk(cap))
    d.path(f"M{X-R-3} {Y-6}C{X-6} {Y-12} {X+10} {Y-12} {X+R+3} {Y-7}L{X+R+3} {Y-2}C{X+10} {Y-7} {X-6} {Y-7} {X-R-3} {Y-1}Z",
           SAFFRON)
    d.path(f"M{X-R-2} {Y-2}C{X-R-8} {Y+2} {X-R-10} {Y+8} {X-R-6} {Y+14}C{X-R-4} {Y+8} {X-R} {Y+4} {X-R+2} {Y}Z", SAFFRON_DK)


def spark_doc(name):
    d = part_doc(0.9, 0.7, name)
    for (x, y, r) in ((45, 42, 20), (18, 22, 9), (70, 18, 10), (78, 48, 7), (10, 52, 6), (44, 10, 6)):
        d.poly(star_pts(x, y, r, r * 0.35, 4), FIRE_CORE, FIRE_MID, 1.6)
    return d


def blacksmith():
    stance = {"leg_f": 12, "leg_b": -10, "torso": -8, "head": 6, "arm_f": 40, "fore_f": 70, "hand_f": 0,
              "arm_b": 30, "fore_b": 40}
    rig = hu.build("blacksmith", SMITH, smith_cap, stance, width=1.18, face="calm")
    rig.part("apron", "torso", gear.apron("bsap"), pivot=(0.5, 0.95), x=0.05, y=0.7, order=hu.ORDER["torso"] + 2)
    rig.part("hammer", "hand_f", gear.hammer("bshm"), pivot=(0.5, 0.12), rotation=-100, order=hu.ORDER["item_f"])
    rig.part("anvil", "root", gear.anvil("bsav"), pivot=(0.5, 0.0), x=0.72, y=0.0, order=120)
    rig.part("hot_iron", "root", gear.hot_bar("bshb"), pivot=(0.5, 0.0), x=0.72, y=0.7, order=121, tint=False)
    rig.part("sparks", "root", spark_doc("bssp"), pivot=(0.5, 0.2), x=0.7, y=0.76, order=122, tint=False)
    hu.idle(rig, duration=2.2, extra={"hand_f": 2})
    rig.anims["idle"]["parts"] = {"sparks": {"alpha": [{"t": 0, "v": 0}]}}
    # Two blows a loop, each ringing out with sparks at the moment the hammer meets the iron.
    up = {"arm_f": 110, "fore_f": -10, "hand_f": 10, "torso": 6, "head": -4, "hip": {"y": 0.02}}
    down = {"arm_f": 12, "fore_f": -20, "hand_f": -14, "torso": -6, "head": 4, "hip": {"y": -0.03}}
    rest = {"arm_f": 0, "fore_f": 0, "hand_f": 0, "torso": 0, "head": 0, "hip": {"y": 0}}
    rig.animate("work", 1.2, [
        (0, rest, None), (0.3, up, "outQuad"), (0.42, down, "inCubic"), (0.6, rest, "outQuad"),
        (0.9, up, "outQuad"), (1.02, down, "inCubic"), (1.2, rest, "outQuad"),
    ], parts={"sparks": {"alpha": [{"t": 0, "v": 0}, {"t": 0.41, "v": 0}, {"t": 0.42, "v": 1, "ease": "step"},
                                   {"t": 0.58, "v": 0, "ease": "outQuad"}, {"t": 1.01, "v": 0},
                                   {"t": 1.02, "v": 1, "ease": "step"}, {"t": 1.18, "v": 0, "ease": "outQuad"}]},
              "hot_iron": {"alpha": [{"t": 0, "v": 0.8}, {"t": 0.42, "v": 1}, {"t": 0.8, "v": 0.8}, {"t": 1.02, "v": 1},
                                     {"t": 1.2, "v": 0.8}]}},
        events=[(0.42, "strike"), (1.02, "strike")])
    return rig


# -- the war horse ---------------------------------------------------------------------------------

COAT, COAT_DK, MANE = "#a8673a", "#764222", "#3a2417"


def horse_body(name):
    d = part_doc(1.9, 0.95, name)
    d.path("M30 20C60 4 130 4 162 16C184 24 188 52 178 70C164 88 120 92 80 90C44 88 16 80 8 60C2 44 10 30 30 20Z", COAT)
    d.flat("M14 62C30 78 60 86 100 88C140 88 166 82 178 70C170 86 130 94 90 93C50 92 20 84 10 64Z", COAT_DK)
    # caparison: a lapis cloth with a saffron girih border, hanging over the back
    d.path("M44 12C80 4 126 4 150 14L156 70C120 78 76 78 40 70Z", LAPIS)
    d.flat("M44 12C54 10 62 9 70 8L66 74C56 73 48 72 40 70Z", LAPIS_DK)
    girih_band(d, 40, 60, 116, 14, SAFFRON, LAPIS_DK, TURQ, INK, 2.4)
    d.poly(star_pts(98, 36, 16, 8, 8), SAFFRON_LT, INK, 2.2)
    d.circle(98, 36, 5, TURQ, INK, 1.8)
    # saddle
    d.path("M78 10C90 2 112 2 122 10L118 20C106 16 92 16 82 20Z", LEATHER, INK)
    return d


def horse_neck(name):
    d = part_doc(0.8, 1.0, name)
    d.path("M4 97C0 64 10 30 30 10C42 -2 66 0 72 16C78 44 78 72 76 97Z", COAT)
    d.flat("M4 97C0 64 10 30 30 10C26 38 24 68 28 97Z", COAT_DK)
    d.path("M34 6C26 20 18 32 6 46C16 44 14 58 4 66C14 64 14 78 6 86C24 74 28 42 42 12Z", MANE)
    d.path("M58 30C64 50 66 72 64 94", None, SAFFRON, 4.5)   # breast strap
    return d


def horse_head(name):
    d = part_doc(1.15, 0.67, name)
    d.group("scale(1.15)", _horse_head_shapes)
    return d


def _horse_head_shapes(d):
    d.path("M16 10C12 4 14 1 18 2L26 9Z", COAT_DK, INK, 2.4)     # far ear
    d.path("M14 10C30 8 60 16 84 28C94 32 98 40 96 46C94 52 86 56 78 54C64 52 50 56 36 56C20 56 6 48 6 32"
           "C6 22 8 14 14 10Z", COAT)
    d.flat("M8 36C10 48 20 54 36 54C30 48 26 42 24 36Z", COAT_DK)
    d.path("M22 11C19 4 22 1 26 3L31 12Z", COAT, INK, 2.4)     # near ear
    d.path("M14 10C22 4 32 8 34 16C28 13 20 13 14 16Z", MANE)   # forelock
    # chanfron: a steel face plate with a saffron stud
    d.path("M30 14C46 14 64 22 80 32L76 38C60 30 46 24 30 24Z", STEEL)
    d.flat("M34 16C48 17 62 23 76 31L74 33C60 26 48 21 34 19Z", STEEL_LT, 0.9)
    d.circle(52, 22, 3.6, SAFFRON, INK, 1.6)
    d.ellipse(36, 30, 3.4, 4, INK, None)
    d.circle(37.2, 28.6, 1.3, WHITE, None)
    d.ellipse(90, 44, 2.8, 2.2, INK, None)
    d.path("M82 52Q88 52 92 50", None, INK, 2)
    d.path("M44 24L42 54", None, SAFFRON_DK, 3)                  # bridle
    d.path("M42 50C52 42 64 42 76 46", None, SAFFRON_DK, 3)
    d.circle(43, 48, 2.6, SAFFRON, INK, 1.4)


def horse_plume(name):
    """A fan of three feathers on the poll, sweeping back over the mane."""
    d = part_doc(0.56, 0.44, name)
    for col, tip in ((TURQ_DK, (6, 30)), (TURQ, (4, 14)), (SAFFRON, (14, 2))):
        x, y = tip
        d.path(f"M52 40C44 30 {x + 16} {y + 4} {x} {y}C{x + 10} {y + 12} {x + 22} {y + 22} 48 42Z", col)
    d.circle(50, 40, 4, SAFFRON, INK, 1.8)
    return d


def horse_tail(name):
    d = part_doc(0.46, 0.8, name)
    d.path("M30 4C40 12 42 30 38 46C34 62 24 74 8 78C16 66 18 56 14 46C10 34 14 16 30 4Z", MANE)
    d.path("M30 14C34 30 30 50 18 66", None, lt(MANE, 0.25), 2)
    return d


def horse_leg(name, color, upper=True, hind=False):
    """Upper legs are thick at the top, where they tuck into the body; lower legs end in a hoof."""
    if upper:
        d = part_doc(0.4, 0.66, name)
        if hind:  # a rounded haunch
            d.path("M4 20C2 4 36 0 38 16C38 30 30 40 26 64L14 64C12 48 6 36 4 20Z", color)
            d.flat("M4 20C3 10 10 4 16 4C12 20 14 44 17 64L14 64C12 48 6 36 4 20Z", dk(color))
        else:
            d.path("M6 16C4 2 34 2 34 16C32 30 26 40 25 64L14 64C13 42 8 30 6 16Z", color)
            d.flat("M6 16C5 8 10 4 15 4C13 20 15 44 17 64L14 64C13 42 8 30 6 16Z", dk(color))
        return d
    d = part_doc(0.24, 0.6, name)
    d.path("M7 2L17 2L16 38L18 44L19 48L5 48L6 44L8 38Z", color)
    d.flat("M7 2L10.5 2L10 46L6 46L8 38Z", dk(color))
    d.rect(4.5, 36, 15, 8, 3, IVORY)   # feathering above the hoof
    d.path("M3 44L21 44L23 58L1 58Z", CHAR)
    d.flat("M3 55L23 55L23 58L1 58Z", CHAR_DK)
    return d


def horse():
    rig = Rig("horse")
    rig.bone("root", None, 0.0, hu.FEET, 0.0, (1.15, 1.15))
    rig.bone("body", "root", 0.0, 1.25)
    rig.bone("neck", "body", 0.62, 0.16, -32)
    rig.bone("head", "neck", 0.04, 0.84, 10)
    rig.bone("tail", "body", -0.86, 0.22, 20)
    for side, x in (("fl", 0.52), ("fr", 0.62), ("bl", -0.6), ("br", -0.5)):
        rig.bone(f"up_{side}", "body", x, -0.02)
        rig.bone(f"low_{side}", f"up_{side}", 0.0, -0.62)
    rig.part("shadow", "root", bodies.ground_shadow("hssh", 2.2), pivot=(0.5, 0.5), order=0)
    near, far = COAT, dk(COAT, 0.25)
    for side, col, order in (("fl", far, 10), ("bl", far, 10), ("fr", near, 60), ("br", near, 60)):
        hind = side[0] == "b"
        rig.part(f"up_{side}", f"up_{side}", horse_leg(f"hu{side}", col, hind=hind), pivot=(0.5, 0.97), order=order + 1)
        rig.part(f"low_{side}", f"low_{side}", horse_leg(f"hl{side}", col, upper=False), pivot=(0.5, 0.99), order=order)
    rig.part("tail", "tail", horse_tail("hstl"), pivot=(0.7, 0.94), order=20)
    rig.part("body", "body", horse_body("hsbd"), pivot=(0.5, 0.55), order=40)
    rig.part("neck", "neck", horse_neck("hsnk"), pivot=(0.5, 0.06), order=45)
    rig.part("head", "head", horse_head("hshd"), pivot=(0.16, 0.6), rotation=0, order=50)
    rig.part("plume", "head", horse_plume("hspl"), pivot=(0.9, 0.1), x=0.12, y=0.2, rotation=58, order=49)
    # A full gallop stride; the field moves the horse, the loop only moves its body and legs.
    T = 0.48
    q = T / 4
    keys = [
        (0, {"up_fl": 40, "low_fl": -10, "up_fr": 20, "low_fr": -40, "up_bl": -10, "low_bl": 30, "up_br": -30, "low_br": 20,
             "body": {"r": -2, "x": 0, "y": 0.02}, "neck": -4, "head": 4, "tail": 6}, None),
        (q, {"up_fl": -10, "low_fl": -20, "up_fr": 30, "low_fr": -10, "up_bl": -40, "low_bl": 10, "up_br": 10, "low_br": 40,
             "body": {"r": 3, "x": 0, "y": 0.09}, "neck": 2, "head": -2, "tail": -4}, "inOutSine"),
        (2 * q, {"up_fl": -40, "low_fl": -80, "up_fr": -20, "low_fr": -60, "up_bl": 20, "low_bl": -10, "up_br": -10,
                 "low_br": 20, "body": {"r": 5, "x": 0, "y": 0.05}, "neck": 6, "head": -4, "tail": -10}, "inOutSine"),
        (3 * q, {"up_fl": 10, "low_fl": -90, "up_fr": -10, "low_fr": -90, "up_bl": 40, "low_bl": 40, "up_br": 30,
                 "low_br": 60, "body": {"r": 0, "x": 0, "y": 0.12}, "neck": 0, "head": 0, "tail": 4}, "inOutSine"),
        (T, {"up_fl": 40, "low_fl": -10, "up_fr": 20, "low_fr": -40, "up_bl": -10, "low_bl": 30, "up_br": -30, "low_br": 20,
             "body": {"r": -2, "x": 0, "y": 0.02}, "neck": -4, "head": 4, "tail": 6}, "inOutSine"),
    ]
    rig.animate("run", T, keys, events=[(0.0, "hoof"), (2 * q, "hoof")])
    return rig


ALL = [blacksmith, horse]
