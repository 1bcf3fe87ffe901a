"""The level-up effect of the shop and the small unit sprites: arrows, the iron pickup, the fire."""

import math

import gear
from palette import *  # noqa: F401,F403 - the palette names are the vocabulary here
from rigkit import GRID, Rig, part_doc, write_doc
from svgkit import star_pts, mix


# -- level-up: a golden burst with rising chevrons, played once as "animation" ------------------------

def glow_doc(name):
    d = part_doc(2.6, 2.6, name)
    c = d.w / 2
    d.circle(c, c, c - 1, d.radial([(0, SAFFRON_LT, 0.95), (0.45, SAFFRON, 0.55), (1, SAFFRON, 0)]), None)
    return d


def rays_doc(name):
    d = part_doc(3.0, 3.0, name)
    c = d.w / 2
    for i in range(12):
        a = math.radians(i * 30)
        b = math.radians(i * 30 + 12)
        p = [(c + 40 * math.cos(a), c + 40 * math.sin(a)), (c + 146 * math.cos(a + 0.06), c + 146 * math.sin(a + 0.06)),
             (c + 40 * math.cos(b), c + 40 * math.sin(b))]
        d.poly(p, SAFFRON if i % 2 else FIRE_CORE, SAFFRON_DK, 2, opacity=0.85)
    return d


def ring_doc(name):
    d = part_doc(2.2, 2.2, name)
    c = d.w / 2
    d.circle(c, c, c - 8, None, INK, 12)
    d.circle(c, c, c - 8, None, SAFFRON, 7)
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        d.poly(star_pts(c + (c - 8) * math.cos(a), c + (c - 8) * math.sin(a), 9, 4, 4), SAFFRON_LT, INK, 2)
    return d


def chevron_doc(name, color=TURQ):
    d = part_doc(0.9, 0.6, name)
    d.path("M6 52L45 12L84 52L68 58L45 36L22 58Z", color, INK, 5.8)
    d.flat("M45 14L80 50L68 54L45 32Z", mix(color, "#ffffff", 0.35), 0.8)
    return d


def star_doc(name):
    d = part_doc(1.1, 1.1, name)
    d.poly(star_pts(55, 55, 50, 26, 8), SAFFRON, INK, 5.8)
    d.poly(star_pts(55, 55, 28, 14, 8), SAFFRON_LT, None)
    d.circle(55, 55, 9, TURQ, INK, 3)
    return d


def levelup():
    rig = Rig("levelup")
    rig.bone("root", None, 0, 0)
    for b in ("glow", "rays", "ring", "star", "chev1", "chev2", "chev3"):
        rig.bone(b, "root", 0, 0)
    rig.part("glow", "glow", glow_doc("lvgl"), order=0, tint=False)
    rig.part("rays", "rays", rays_doc("lvry"), order=1, tint=False)
    rig.part("ring", "ring", ring_doc("lvrg"), order=2)
    rig.part("star", "star", star_doc("lvst"), order=5)
    for i, x in enumerate((-0.75, 0.0, 0.75), start=1):
        rig.part(f"chev{i}", f"chev{i}", chevron_doc(f"lvc{i}", TURQ if i != 2 else SAFFRON_LT), x=x, y=-0.4,
                 order=3 + (i == 2))
    D = 1.4
    anim = rig.animate("animation", D, [
        (0, {"glow": {"sx": 0.2, "sy": 0.2}, "rays": {"r": 0, "sx": 0.1, "sy": 0.1}, "ring": {"sx": 0.1, "sy": 0.1},
             "star": {"r": -40, "sx": 0, "sy": 0}}, None),
        (0.25, {"glow": {"sx": 1.1, "sy": 1.1}, "rays": {"r": 20, "sx": 1, "sy": 1}, "ring": {"sx": 1, "sy": 1},
                "star": {"r": 8, "sx": 1.25, "sy": 1.25}}, "outBack"),
        (0.45, {"glow": {"sx": 1, "sy": 1}, "rays": {"r": 35, "sx": 1.05, "sy": 1.05}, "ring": {"sx": 1.08, "sy": 1.08},
                "star": {"r": 0, "sx": 1, "sy": 1}}, "outQuad"),
        (D, {"glow": {"sx": 1.3, "sy": 1.3}, "rays": {"r": 90, "sx": 1.2, "sy": 1.2}, "ring": {"sx": 1.5, "sy": 1.5},
             "star": {"r": 0, "sx": 1.1, "sy": 1.1}}, "outSine"),
    ])
    # the chevrons climb one after another
    for i, delay in ((1, 0.15), (2, 0.05), (3, 0.25)):
        anim["bones"][f"chev{i}"] = {"translate": [{"t": 0, "x": 0, "y": 0}, {"t": delay, "x": 0, "y": 0},
                                                   {"t": round(delay + 0.9, 3), "x": 0, "y": 1.9, "ease": "outCubic"}]}
    parts = {}
    for name, (full, gone) in {"glow": (0.5, D), "rays": (0.6, D), "ring": (0.3, 1.0), "star": (0.9, D)}.items():
        parts[name] = {"alpha": [{"t": 0, "v": 1}, {"t": full, "v": 1}, {"t": gone, "v": 0, "ease": "inQuad"}]}
    for i, delay in ((1, 0.15), (2, 0.05), (3, 0.25)):
        parts[f"chev{i}"] = {"alpha": [{"t": 0, "v": 0}, {"t": delay, "v": 0}, {"t": round(delay + 0.1, 3), "v": 1},
                                       {"t": round(delay + 0.6, 3), "v": 1}, {"t": round(delay + 0.95, 3), "v": 0}]}
    anim["parts"] = parts
    return rig


# -- sprites -------------------------------------------------------------------------------------------

def volley_arrow(name):
    """A burning arrow of the arrow-volley power-up; points right like the other arrows, and the
    scene tilts it to rain down on a lane."""
    d = part_doc(1.1, 0.25, name)
    L, m = d.w, d.h / 2
    d.path(f"M2 {m}C16 {m-11} 34 {m-9} 44 {m-4}C36 {m-1} 36 {m+1} 44 {m+4}C34 {m+9} 16 {m+11} 2 {m}Z",
           d.linear([(0, FIRE_EDGE, 0), (0.5, FIRE_MID, 0.85), (1, FIRE_CORE)], x1="0%", y1="0%", x2="100%", y2="0%"), None)
    d.path(f"M14 {m}L{L-14} {m}", None, INK, 5.6)
    d.path(f"M14 {m}L{L-14} {m}", None, WOOD_LT, 2.6)
    d.path(f"M10 {m-6}L24 {m}L10 {m+6}L15 {m}Z", TURQ, INK, 1.8)
    d.path(f"M{L-16} {m-6}L{L-2} {m}L{L-16} {m+6}Z", STEEL, INK, 2.2)
    d.circle(L - 12, m, 9, d.radial([(0, FIRE_CORE), (0.6, FIRE_MID, 0.7), (1, FIRE_EDGE, 0)]), None)
    return d


def iron_pickup(name):
    """Two iron ingots with a saffron glint, on a soft light so it reads as something to tap."""
    d = part_doc(0.8, 0.7, name)
    d.ellipse(40, 40, 39, 29, d.radial([(0, SAFFRON_LT, 0.75), (0.6, SAFFRON, 0.25), (1, SAFFRON, 0)]), None)
    d.ellipse(40, 60, 26, 5, INK, None, opacity=0.3)
    for (x, y) in ((14, 40), (30, 26)):
        d.path(f"M{x} {y+18}L{x+8} {y}L{x+36} {y}L{x+44} {y+18}Z", IRON)
        d.flat(f"M{x+8} {y}L{x+36} {y}L{x+40} {y+8}L{x+5} {y+8}Z", IRON_LT)
        d.flat(f"M{x+3} {y+14}L{x+41} {y+14}L{x+43} {y+17}L{x+1.5} {y+17}Z", IRON_DK)
    d.poly(star_pts(62, 22, 10, 3, 4), WHITE, None)
    d.poly(star_pts(62, 22, 5, 1.6, 4, -45), SAFFRON_LT, None)
    return d


FLAME_OUTER = ("M45 116C18 116 6 96 10 74C14 56 26 48 28 30C36 40 38 50 36 58C44 44 48 24 40 4C64 18 80 44 82 70"
               "C84 96 70 116 45 116Z")
FLAME_MID = "M45 112C30 112 24 100 26 88C28 76 36 72 38 60C46 70 52 62 52 52C62 66 66 80 64 92C62 104 56 112 45 112Z"
FLAME_CORE = "M45 110C38 110 34 104 35 96C36 90 40 86 44 80C48 88 54 92 54 98C54 106 50 110 45 110Z"


def _tongue(d, transform=None):
    def draw(doc):
        doc.path(FLAME_OUTER, doc.linear([(0, FIRE_EDGE), (0.55, FIRE_MID), (1, FIRE_MID)]), INK, 4)
        doc.path(FLAME_MID, doc.linear([(0, FIRE_MID), (1, FIRE_CORE)]), None)
        doc.path(FLAME_CORE, "#fffbe0", None)
    if transform:
        d.group(transform, draw)
    else:
        draw(d)


def flame(name):
    """One tongue of fire: the particle image of fire effects."""
    d = part_doc(0.9, 1.2, name)
    _tongue(d)
    return d


def fire_patch(name):
    """The fire power-up burning a whole tile: charred ground, embers and five tongues of flame."""
    d = part_doc(2.4, 2.2, name)
    d.ellipse(120, 196, 112, 20, d.radial([(0, FIRE_MID, 0.55), (0.7, FIRE_EDGE, 0.3), (1, FIRE_EDGE, 0)]), None)
    d.ellipse(120, 200, 96, 12, CHAR_DK, None, opacity=0.45)
    # back to front; each tongue (90 x 120 at scale 1) stands on the ground line at y = 200
    for cx, s in ((120, 1.45), (58, 1.1), (182, 1.1), (30, 0.75), (208, 0.75), (120, 0.9)):
        _tongue(d, f"translate({cx - 45 * s:g} {200 - 116 * s:g}) scale({s})")
    for x, y, r in ((40, 60, 5), (200, 70, 4), (110, 24, 4.5), (170, 36, 3.5), (20, 100, 3)):
        d.circle(x, y, r, FIRE_CORE, FIRE_MID, 1.6)
    return d


def ember(name):
    d = part_doc(0.24, 0.24, name)
    d.circle(12, 12, 11, d.radial([(0, "#fffbe0"), (0.4, FIRE_CORE), (1, FIRE_MID, 0)]), None)
    return d


def boss_ward(name):
    """A boss's shield phase: a bone-white dome with a crimson rim and a star, that nothing pierces."""
    d = part_doc(3.2, 3.6, name)
    d.ellipse(160, 190, 150, 168, d.radial([(0, BONE, 0.05), (0.75, BONE, 0.22), (1, CRIMSON_LT, 0.5)]), None)
    d.ellipse(160, 190, 150, 168, None, CRIMSON, 4)
    d.ellipse(160, 190, 138, 156, None, BONE, 2.2)
    d.path("M70 90C100 50 150 36 196 44", None, WHITE, 5)
    d.poly(star_pts(160, 40, 16, 8, 8), CRIMSON_LT, INK, 2)
    return d


def heal_mark(name):
    """The healer's salve taking hold: a soft bone-white glow with a crimson crescent."""
    d = part_doc(1.6, 1.6, name)
    d.circle(80, 80, 78, d.radial([(0, BONE, 0.7), (0.6, BONE, 0.25), (1, BONE, 0)]), None)
    d.path("M80 30C56 40 50 74 70 96C58 70 66 48 92 36C88 33 84 31 80 30Z", CRIMSON_LT, INK, 2)
    for x, y in ((112, 56), (48, 110), (116, 108)):
        d.circle(x, y, 5, WHITE, None, opacity=0.9)
    return d


SPRITES = {
    "units/arrow.svg": lambda: gear.arrow("spar"),
    "units/enemy_arrow.svg": lambda: gear.arrow("spea", fletch=CRIMSON, shaft=BONE_DK, head=IRON),
    "units/volley_arrow.svg": lambda: volley_arrow("spva"),
    "units/iron_pickup.svg": lambda: iron_pickup("spip"),
    "units/fire.svg": lambda: fire_patch("spfp"),
    "units/flame.svg": lambda: flame("spfl"),
    "units/ember.svg": lambda: ember("spem"),
    "units/boss_ward.svg": lambda: boss_ward("spbw"),
    "units/heal_mark.svg": lambda: heal_mark("sphm"),
}
MIRRORED = {"units/enemy_arrow.svg"}  # flies left, towards the castle


def write_sprites():
    out = []
    for path, make in SPRITES.items():
        doc = make()
        write_doc(path, doc, path in MIRRORED)
        out.append(f"{path}  ({doc.w / GRID:g} x {doc.h / GRID:g} world units)")
    return out


ALL = [levelup]
