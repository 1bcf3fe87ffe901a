"""Body parts shared by every soldier and enemy: legs, coat, arms, heads and faces.

All parts are drawn facing right in the 100-per-world-unit grid; y grows downwards in the picture."""

from palette import INK, SKIN, SKIN_DK, SKIN_LT, HAIR, WHITE, LEATHER, LEATHER_DK
from rigkit import part_doc
from svgkit import mix

SHADE = 0.28   # how much darker the shadow tone of a fill is
BACK = 0.22    # how much darker the far-side limbs are


def dk(c, t=SHADE):
    return mix(c, INK, t)


def lt(c, t=0.35):
    return mix(c, "#ffffff", t)


def back_colors(c):
    """The palette of the far arm and leg: the same colours in shade."""
    return {k: (mix(v, INK, BACK) if isinstance(v, str) and v.startswith("#") else v) for k, v in c.items()}


# -- legs ------------------------------------------------------------------------------------

LEG_W, LEG_H = 0.30, 0.98


def leg(c, name):
    d = part_doc(LEG_W, LEG_H, name)
    pants, boot = c["trousers"], c.get("boots", LEATHER)
    d.path("M5 5C5 -1 26 -1 26 5L24.5 70L7.5 70Z", pants)
    d.flat("M7.5 8C7.5 30 9 52 10 68L7.5 68Z", dk(pants))
    if c.get("greaves"):
        d.path("M7 46L24.5 46L24 70L8 70Z", c["greaves"])
        d.line_(9, 54, 23.5, 54, dk(c["greaves"], 0.45), 2.2)
        d.line_(9, 62, 23.5, 62, dk(c["greaves"], 0.45), 2.2)
    d.path("M6.5 66L24.5 66L25.5 83C30 84 29.6 87 29.6 90L29.6 95L3 95L3 86Z", boot)
    d.flat("M4.8 89L29 89L29 93.5L4.8 93.5Z", dk(boot, 0.4))
    d.line_(7, 71, 24.5, 71, c.get("boot_trim", lt(boot, 0.25)), 2.6)
    return d


# -- coat: torso and skirt ---------------------------------------------------------------------

TORSO_W, TORSO_H = 0.64, 0.86
SKIRT_W, SKIRT_H = 0.70, 0.50


def torso(c, name, width=1.0):
    d = part_doc(TORSO_W * width, TORSO_H, name)
    W = d.w
    k = W / 64.0
    coat = c["coat"]
    body = (f"M{14*k} 84C{9*k} 60 {5*k} 35 {9*k} 19C{13*k} 7 {23*k} 3 {32*k} 3"
            f"C{44*k} 3 {55*k} 8 {57*k} 21C{61*k} 37 {57*k} 61 {51*k} 84Z")
    d.path(body, coat)
    d.flat(f"M{14*k} 84C{9*k} 60 {5*k} 35 {9*k} 19C{11*k} 13 {15*k} 9 {19*k} 7C{16*k} 30 {18*k} 60 {24*k} 84Z", dk(coat))
    pattern = c.get("chest")
    if pattern == "lamellar":
        for i, y in enumerate(range(24, 70, 9)):
            x0 = 12 * k if y > 30 else 15 * k
            d.path(f"M{x0} {y}Q{32*k} {y+5} {56*k} {y-1}", None, dk(coat, 0.5), 2.2)
            for j in range(5):
                x = (17 + j * 8 + (i % 2) * 4) * k
                d.line_(x, y + 1.5, x, y + 7.5, dk(coat, 0.45), 1.6)
    elif pattern == "mail":
        for y in range(22, 72, 7):
            for x in range(14, 56, 7):
                if 10 < x < 54:
                    d.path(f"M{x*k} {y}q{3.5*k} 3.5 {7*k} 0", None, dk(coat, 0.4), 1.5)
    elif pattern == "plate":
        d.path(f"M{16*k} 28C{28*k} 22 {44*k} 21 {55*k} 26L{54*k} 54C{42*k} 50 {28*k} 51 {16*k} 56Z", c.get("plate", coat))
        d.flat(f"M{40*k} 27C{46*k} 26 {51*k} 27 {54*k} 29L{53.5*k} 38C{49*k} 35 {44*k} 34 {40*k} 35Z", lt(c.get("plate", coat), 0.4), 0.8)
    # collar and the front edge of the coat, with a trim
    trim = c["trim"]
    d.path(f"M{34*k} 4C{40*k} 14 {44*k} 22 {47*k} 34", None, trim, 4.2)
    d.path(f"M{47*k} 34L{49*k} 84", None, trim, 4.2)
    if c.get("buttons", True):
        for y in (44, 56, 68):
            d.circle(49.2 * k, y, 2.1, lt(trim, 0.3), INK, 1.4)
    # the belt or sash
    belt = c["belt"]
    d.path(f"M{12.5*k} 70C{28*k} 74 {42*k} 74 {54*k} 70L{52.5*k} 84L{14*k} 84Z", belt)
    d.flat(f"M{13.5*k} 78C{28*k} 82 {42*k} 82 {53*k} 78L{52.5*k} 84L{14*k} 84Z", dk(belt))
    if c.get("buckle"):
        d.rect(40 * k, 71.5, 9 * k, 10, 2, c["buckle"], INK, 2)
    return d


def skirt(c, name, width=1.0):
    d = part_doc(SKIRT_W * width, SKIRT_H, name)
    W = d.w
    k = W / 70.0
    coat = c.get("skirt", c["coat"])
    d.path(f"M{15*k} 2L{56*k} 2L{67*k} 42C{54*k} 48 {18*k} 48 {4*k} 42Z", coat)
    d.flat(f"M{15*k} 2L{26*k} 2L{22*k} 46C{14*k} 45 {8*k} 44 {4*k} 42Z", dk(coat))
    d.path(f"M{6*k} 36C{20*k} 41 {50*k} 41 {65.5*k} 36", None, c["trim"], 4.2)
    d.line_(45 * k, 4, 52 * k, 42, dk(coat, 0.4), 2)
    return d


# -- arms --------------------------------------------------------------------------------------

UPPER_W, UPPER_H = 0.22, 0.42
FORE_W, FORE_H = 0.21, 0.43


def upper_arm(c, name):
    d = part_doc(UPPER_W, UPPER_H, name)
    sleeve = c.get("sleeve", c["coat"])
    d.path("M3 10C3 2 19 2 19 10L18 36C18 42 4 42 4 36Z", sleeve)
    d.flat("M4 12C4 6 8 4 10 4C8 14 8 30 9 40C6 40 4 38 4 36Z", dk(sleeve))
    if c.get("pauldron"):
        p = c["pauldron"]
        d.path("M1 14C0 3 10 0 15 1C20 2 22 8 21.5 16C15 13 7 13 1 14Z", p)
        d.line_(3, 10.5, 20, 11.5, dk(p, 0.4), 1.8)
    return d


def forearm(c, name, hand="fist"):
    d = part_doc(FORE_W, FORE_H, name)
    sleeve = c.get("sleeve", c["coat"])
    bracer = c.get("bracer", sleeve)
    d.path("M3.5 6C3.5 0 17.5 0 17.5 6L16.5 26L4.5 26Z", sleeve)
    d.path("M4 16L17 16L16.6 27L4.4 27Z", bracer)
    d.line_(4.5, 20.5, 16.5, 20.5, dk(bracer, 0.45), 1.6)
    skin = c.get("skin", SKIN)
    if c.get("gloves"):
        skin = c["gloves"]
    if hand == "fist":
        d.path("M3 30C3 24 8 23 11 23C16 23 19 26 19 31C19 37 15 40 10.5 40C6 40 3 36 3 30Z", skin)
        d.path("M11 27.5C15 27.5 17 29 17 31.5", None, dk(skin, 0.45), 1.6)
        d.path("M11 32C15 32 17 33.5 17 36", None, dk(skin, 0.45), 1.6)
    else:  # open hand, for drawing a bowstring
        d.path("M3.5 29C3.5 24 8 23 11 23C15 23 18 25 18 29L18.5 39C18.5 41 15 41 15 39L14.5 35L12 40C11 42 8 41 8.5 38.5L7 38C4 37 3.5 33 3.5 29Z", skin)
    return d


# -- heads -------------------------------------------------------------------------------------

HEAD_W, HEAD_H = 0.80, 0.92
FACE_X, FACE_Y, FACE_R = 36.0, 56.0, 23.5   # face circle in the head picture


def head_base(d, c, face="calm"):
    """Neck, skull, ear and face; headgear is drawn over it by the caller."""
    skin = c.get("skin", SKIN)
    x, y, r = FACE_X, FACE_Y, FACE_R
    d.path(f"M{x-9} {y+16}L{x+7} {y+16}L{x+6} 91L{x-8} 91Z", skin)
    d.flat(f"M{x-9} {y+16}L{x-2} {y+16}L{x-2} 91L{x-8} 91Z", dk(skin, 0.3))
    # skull with a small nose bump on the front (right) side
    d.path(f"M{x} {y-r}C{x+14} {y-r} {x+r} {y-12} {x+r} {y-3}L{x+r+4.5} {y+4}C{x+r+5} {y+6} {x+r+2} {y+7} {x+r} {y+7}"
           f"C{x+r-1} {y+16} {x+12} {y+r} {x} {y+r}C{x-14} {y+r} {x-r} {y+13} {x-r} {y}C{x-r} {y-14} {x-13} {y-r} {x} {y-r}Z", skin)
    d.flat(f"M{x-r+1} {y+3}C{x-r+3} {y+14} {x-12} {y+r-1} {x} {y+r-1}C{x-6} {y+18} {x-12} {y+10} {x-13} {y-2}Z", dk(skin, 0.22))
    hair = c.get("hair", HAIR)
    # ear
    d.path(f"M{x-6} {y-1}C{x-12} {y-3} {x-13} {y+9} {x-5} {y+9}", mix(skin, INK, 0.08), INK, 2.4)
    ex, ey = x + 12.5, y - 2
    if face == "ko":
        d.line_(ex - 3.5, ey - 3.5, ex + 3.5, ey + 3.5, INK, 2.8)
        d.line_(ex - 3.5, ey + 3.5, ex + 3.5, ey - 3.5, INK, 2.8)
        d.path(f"M{x+9} {y+13}Q{x+14} {y+10} {x+18} {y+13}", None, INK, 2.4)
    else:
        brow = -1.5 if face == "fierce" else 0
        d.ellipse(ex, ey, 3.2, 4.2, INK, None)
        d.circle(ex + 1.1, ey - 1.5, 1.2, WHITE, None)
        d.path(f"M{ex-5} {ey-7-brow}Q{ex} {ey-9+brow*2} {ex+5} {ey-7+brow*1.5}", None, hair, 2.8)
        if face == "fierce":
            d.path(f"M{x+10} {y+14}Q{x+14} {y+12} {x+19} {y+14}", None, INK, 2.2)
        else:
            d.path(f"M{x+10} {y+13}Q{x+14} {y+15} {x+18} {y+12.5}", None, INK, 2.2)
    beard = c.get("beard")
    if beard:
        # a short chin beard and moustache: the mouth and cheek stay visible
        bc = hair if beard is True else beard
        d.path(f"M{x+3} {y+14}C{x+8} {y+17} {x+14} {y+17} {x+r-3} {y+14}C{x+r-3} {y+22} {x+12} {y+r+6} {x+4} {y+r+2}"
               f"C{x-1} {y+r-2} {x-1} {y+17} {x+3} {y+14}Z", bc, INK, 2.6)
        d.path(f"M{x+8} {y+11}Q{x+14} {y+8} {x+r-1} {y+11}", None, bc, 3.4)
    return d


def head(c, name, gear, face="calm", width=HEAD_W, height=HEAD_H):
    d = part_doc(width, height, name)
    if c.get("gear_back"):
        c["gear_back"](d, c)
    head_base(d, c, face)
    gear(d, c)
    return d


def ground_shadow(name, width=0.9):
    """A soft ellipse under the feet that sets the unit on the ground."""
    d = part_doc(width, 0.22, name)
    d.ellipse(d.w / 2, d.h / 2, d.w / 2 - 1, d.h / 2 - 1, INK, None, opacity=0.28)
    return d
