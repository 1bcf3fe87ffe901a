"""Interface pieces shared by the scenery, heads-up display, menu and shop pictures.

Everything is drawn in pixels of the 1920x1080 interface, with the one ink line of the
art direction (assets/README.md) and the one palette (assets/source/palette.py).
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "source"))

from palette import *  # noqa: E402,F401,F403  (the art's one palette)
from svgkit import (ASSETS, Doc, arch_d, circle_pts, crenel_d, f, girih_band, mix,  # noqa: E402,F401
                    poly_d, rosette, round_rect_d, star_pts)

# Button and frame colour families: (base, dark, light).
LAPIS3 = (LAPIS, LAPIS_DK, LAPIS_LT)
TURQ3 = (TURQ, TURQ_DK, TURQ_LT)
SAFFRON3 = (SAFFRON, SAFFRON_DK, SAFFRON_LT)
GRASS3 = (GRASS_DK, GRASS_DEEP, GRASS)
CRIMSON3 = (CRIMSON, CRIMSON_DK, CRIMSON_LT)
WOOD3 = (WOOD, WOOD_DK, WOOD_LT)
CHAR3 = (CHAR, CHAR_DK, CHAR_LT)
IRON3 = (IRON, IRON_DK, IRON_LT)

NIGHT = mix(LAPIS_DK, INK, 0.45)      # the deep blue of dark panels
PARCHMENT = IVORY
SHADOW_OP = 0.28


def doc(w, h, name):
    return Doc(w, h, LINE_UI, name)


def shadow_rr(d, x, y, w, h, r, dy=6):
    d.flat(round_rect_d(x, y + dy, w, h, r), SHADOW, SHADOW_OP)


def bevel_box(d, x, y, w, h, r, colours, lip=None, sw=None, gloss=True):
    """A raised rounded box: base colour, a dark lip at the bottom, one light highlight."""
    base, dark, light = colours
    lip = h * 0.14 if lip is None else lip
    d.path(round_rect_d(x, y, w, h, r), dark, INK, sw)
    d.flat(round_rect_d(x + 1.5, y + 1.5, w - 3, h - lip - 1.5, max(1, r - 1.5)), base)
    if gloss:
        d.flat(round_rect_d(x + r * 0.55 + 4, y + 5, w - r * 1.1 - 8, max(3, (h - lip) * 0.22), (h - lip) * 0.11),
               light, 0.55)
    d.path(round_rect_d(x, y, w, h, r), None, INK, sw)


def button(w, h, colours, name, r=None, glyph=None):
    """A wide button for a Persian label: raised, with a tile band hint at its ends."""
    d = doc(w, h, name)
    r = h * 0.32 if r is None else r
    shadow_rr(d, 4, 4, w - 8, h - 10, r, 4)
    bevel_box(d, 4, 3, w - 8, h - 10, r, colours)
    base, dark, light = colours
    # Small girih stars at both ends: decoration that never meets the label.
    for cx in (4 + r * 0.75, w - 4 - r * 0.75):
        d.poly(star_pts(cx, 3 + (h - 10) * 0.46, h * 0.11, h * 0.055, 8), light, None)
    if glyph:
        glyph(d)
    return d


def round_button(size, colours, name, glyph=None, ring=SAFFRON):
    """A round icon button with a gold ring; glyph(d, cx, cy, r) draws the sign."""
    d = doc(size, size, name)
    c = size / 2
    r = size / 2 - 6
    d.circle(c, c + 4, r, SHADOW, None, opacity=SHADOW_OP)
    d.circle(c, c, r, ring, INK)
    d.circle(c, c, r * 0.82, colours[1], INK, sw=2)
    d.circle(c, c - r * 0.05, r * 0.76, colours[0], None)
    d.path(f"M{f(c - r * 0.5)} {f(c - r * 0.42)}A{f(r * 0.7)} {f(r * 0.7)} 0 0 1 {f(c + r * 0.5)} {f(c - r * 0.42)}",
           None, colours[2], sw=max(2, r * 0.09), opacity=0.7)
    if glyph:
        glyph(d, c, c, r * 0.62)
    return d


def frame_panel(d, x, y, w, h, body, trim=SAFFRON, rim=LAPIS, r=28, corners=True, band=True):
    """A framed panel: lapis rim with a gold trim line, a body colour, rosettes in the corners."""
    shadow_rr(d, x, y, w, h, r, 10)
    d.path(round_rect_d(x, y, w, h, r), rim, INK)
    k = 14
    d.path(round_rect_d(x + k, y + k, w - 2 * k, h - 2 * k, r - k / 2), body, INK, sw=2.4)
    d.path(round_rect_d(x + k * 0.45, y + k * 0.45, w - k * 0.9, h - k * 0.9, r - k * 0.25), None, trim, sw=2.6)
    d.flat(round_rect_d(x + k, y + h - k - 12, w - 2 * k, 12, 6), mix(body, INK, 0.12))
    if band:
        n = max(2, int(w / 90))
        for i in range(n):
            cx = x + w * (i + 0.5) / n
            d.poly(star_pts(cx, y + k * 0.5, 5, 2.5, 4, -90), trim, None)
            d.poly(star_pts(cx, y + h - k * 0.5, 5, 2.5, 4, -90), trim, None)
    if corners:
        for cx, cy in ((x + 6, y + 6), (x + w - 6, y + 6), (x + 6, y + h - 6), (x + w - 6, y + h - 6)):
            rosette(d, cx, cy, 20, trim, rim, INK, 2.4)
    return d


def ribbon(d, cx, cy, w, h, colours):
    """A banner across a panel's top, with folded tails, for a title."""
    base, dark, light = colours
    t = h * 0.45
    for s in (-1, 1):
        ex = cx + s * (w / 2 + t * 1.1)
        ix = cx + s * (w / 2 - t * 0.3)
        d.poly([(ix, cy - h * 0.25), (ex, cy - h * 0.25), (ex - s * t * 0.55, cy + h * 0.2),
                (ex, cy + h * 0.65), (ix, cy + h * 0.65)], dark, INK)
    d.path(f"M{f(cx - w / 2)} {f(cy - h / 2)}Q{f(cx)} {f(cy - h / 2 - h * 0.18)} {f(cx + w / 2)} {f(cy - h / 2)}"
           f"L{f(cx + w / 2)} {f(cy + h / 2)}Q{f(cx)} {f(cy + h / 2 - h * 0.18)} {f(cx - w / 2)} {f(cy + h / 2)}Z",
           base, INK)
    d.path(f"M{f(cx - w / 2 + 10)} {f(cy - h / 2 + 9)}Q{f(cx)} {f(cy - h / 2 - h * 0.18 + 9)} "
           f"{f(cx + w / 2 - 10)} {f(cy - h / 2 + 9)}", None, light, sw=3, opacity=0.8)


# -- icons, each drawn into a box (x, y, size) ---------------------------------------------

def coin(d, cx, cy, r):
    d.ellipse(cx, cy + r * 0.12, r, r * 0.98, SAFFRON_DK, INK)
    d.circle(cx, cy, r, SAFFRON, INK)
    d.circle(cx, cy, r * 0.74, None, SAFFRON_DK, sw=max(1.4, r * 0.06))
    d.poly(star_pts(cx, cy, r * 0.5, r * 0.24, 8, -90 + 22.5), SAFFRON_LT, INK, sw=max(1.4, r * 0.05))
    d.flat(f"M{f(cx - r * 0.72)} {f(cy - r * 0.2)}A{f(r * 0.78)} {f(r * 0.78)} 0 0 1 {f(cx - r * 0.1)} {f(cy - r * 0.77)}"
           f"L{f(cx - r * 0.08)} {f(cy - r * 0.6)}A{f(r * 0.6)} {f(r * 0.6)} 0 0 0 {f(cx - r * 0.56)} {f(cy - r * 0.14)}Z",
           WHITE, 0.6)


def gem(d, cx, cy, r):
    top, mid, bot = cy - r * 0.78, cy - r * 0.22, cy + r * 0.92
    d.poly([(cx - r * 0.95, mid), (cx - r * 0.5, top), (cx + r * 0.5, top), (cx + r * 0.95, mid), (cx, bot)], TURQ, INK)
    d.flat(poly_d([(cx - r * 0.95, mid), (cx + r * 0.95, mid), (cx, bot)]), TURQ_DK)
    d.flat(poly_d([(cx - r * 0.45, mid), (cx + r * 0.45, mid), (cx, bot)]), TURQ)
    d.flat(poly_d([(cx - r * 0.5, top), (cx - r * 0.2, mid), (cx - r * 0.95, mid)]), TURQ_LT, 0.9)
    d.flat(poly_d([(cx - r * 0.2, top), (cx + r * 0.2, top), (cx + r * 0.1, mid), (cx - r * 0.3, mid)]), WHITE, 0.55)
    d.path(poly_d([(cx - r * 0.95, mid), (cx + r * 0.95, mid)], False), None, INK, sw=max(1.4, r * 0.05))
    d.poly([(cx - r * 0.95, mid), (cx - r * 0.5, top), (cx + r * 0.5, top), (cx + r * 0.95, mid), (cx, bot)], None, INK)


def ingot(d, x, y, w, h):
    """One iron ingot seen from the front: a trapezoid with a light top."""
    d.poly([(x, y + h), (x + w * 0.14, y), (x + w * 0.86, y), (x + w, y + h)], IRON, INK)
    d.flat(poly_d([(x + w * 0.14, y), (x + w * 0.86, y), (x + w * 0.8, y + h * 0.32), (x + w * 0.2, y + h * 0.32)]),
           IRON_LT)
    d.flat(poly_d([(x + w * 0.72, y + h * 0.32), (x + w * 0.8, y + h * 0.32), (x + w - 2, y + h - 1.5),
                   (x + w * 0.8, y + h - 1.5)]), IRON_DK)
    d.poly([(x, y + h), (x + w * 0.14, y), (x + w * 0.86, y), (x + w, y + h)], None, INK)


def iron(d, cx, cy, r):
    w, h = r * 1.15, r * 0.62
    ingot(d, cx - w * 0.98, cy + r * 0.2, w, h)
    ingot(d, cx - w * 0.02, cy + r * 0.2, w, h)
    ingot(d, cx - w * 0.5, cy + r * 0.2 - h * 0.98, w, h)
    d.poly(star_pts(cx + r * 0.55, cy - r * 0.55, r * 0.3, r * 0.07, 4), WHITE, None)


def castle_icon(d, cx, cy, r):
    w = r * 1.5
    x0, base = cx - w / 2, cy + r * 0.85
    d.path(crenel_d(x0, cy - r * 0.35, w, r * 1.2, w / 7, w / 7, r * 0.2), STONE, INK)
    d.flat(poly_d([(x0 + w * 0.72, cy - r * 0.15), (x0 + w - 1.5, cy - r * 0.15), (x0 + w - 1.5, base - 1.5),
                   (x0 + w * 0.72, base - 1.5)]), STONE_DK)
    d.path(crenel_d(cx - r * 0.33, cy - r * 0.95, r * 0.66, r * 0.7, r * 0.22, r * 0.22, r * 0.18), STONE_LT, INK)
    d.path(arch_d(cx - r * 0.26, cy + r * 0.25, r * 0.52, r * 0.6), LAPIS_DK, INK, sw=max(1.4, r * 0.05))
    d.poly([(cx, cy - r * 0.98), (cx, cy - r * 1.35), (cx + r * 0.42, cy - r * 1.2), (cx, cy - r * 1.06)], CRIMSON_LT,
           INK, sw=max(1.4, r * 0.05))
    d.path(crenel_d(x0, cy - r * 0.35, w, r * 1.2, w / 7, w / 7, r * 0.2), None, INK)


def lock(d, cx, cy, r):
    d.path(f"M{f(cx - r * 0.48)} {f(cy)}V{f(cy - r * 0.42)}A{f(r * 0.48)} {f(r * 0.5)} 0 0 1 {f(cx + r * 0.48)} "
           f"{f(cy - r * 0.42)}V{f(cy)}", None, INK, sw=r * 0.3)
    d.path(f"M{f(cx - r * 0.48)} {f(cy)}V{f(cy - r * 0.42)}A{f(r * 0.48)} {f(r * 0.5)} 0 0 1 {f(cx + r * 0.48)} "
           f"{f(cy - r * 0.42)}V{f(cy)}", None, STEEL, sw=r * 0.16)
    d.rect(cx - r * 0.8, cy - r * 0.1, r * 1.6, r * 1.1, r * 0.18, SAFFRON, INK)
    d.flat(round_rect_d(cx - r * 0.8 + 2, cy + r * 0.62, r * 1.6 - 4, r * 0.36, r * 0.12), SAFFRON_DK)
    d.circle(cx, cy + r * 0.3, r * 0.16, INK, None)
    d.poly([(cx - r * 0.08, cy + r * 0.35), (cx + r * 0.08, cy + r * 0.35), (cx + r * 0.12, cy + r * 0.7),
            (cx - r * 0.12, cy + r * 0.7)], INK, None)
    d.rect(cx - r * 0.8, cy - r * 0.1, r * 1.6, r * 1.1, r * 0.18, None, INK)


def tick(d, cx, cy, r, fill=GRASS):
    pts = [(cx - r * 0.85, cy), (cx - r * 0.3, cy + r * 0.55), (cx + r * 0.85, cy - r * 0.6)]
    dd = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts)
    d.path(dd, None, INK, sw=r * 0.5)
    d.path(dd, None, fill, sw=r * 0.3)


def cross(d, cx, cy, r, fill=IVORY):
    for a, b in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
        d.line_(cx + a[0] * r * 0.55, cy + a[1] * r * 0.55, cx + b[0] * r * 0.55, cy + b[1] * r * 0.55, INK, r * 0.42)
    for a, b in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
        d.line_(cx + a[0] * r * 0.55, cy + a[1] * r * 0.55, cx + b[0] * r * 0.55, cy + b[1] * r * 0.55, fill, r * 0.24)


def glow(d, cx, cy, r, colour=FIRE_CORE, alpha=0.9):
    g = d.radial_user([(0, colour, alpha), (0.55, colour, alpha * 0.35), (1, colour, 0)], cx, cy, r)
    d.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{g}"/>')


def rays(d, cx, cy, r0, r1, n, colour, alpha, rot=0):
    for i in range(n):
        a = math.radians(rot + 360 * i / n)
        b = math.radians(rot + 360 * (i + 0.5) / n)
        d.flat(poly_d([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)), (cx + r1 * math.cos(a - 0.09), cy + r1 * math.sin(a - 0.09)),
                       (cx + r1 * math.cos(a + 0.09), cy + r1 * math.sin(a + 0.09))]), colour, alpha)
        _ = b


# -- pictures of other folders, composed in ----------------------------------------------

_SVG_RE = re.compile(r'<svg[^>]*viewBox="0 0 ([0-9.]+) ([0-9.]+)"[^>]*>(.*)</svg>', re.S)


def load_svg(rel):
    """The inner markup and size of an asset picture, with its gradient ids made unique."""
    with open(os.path.join(ASSETS, rel), encoding="utf-8") as src:
        text = src.read()
    m = _SVG_RE.search(text)
    if not m:
        raise ValueError(f"{rel}: no viewBox")
    w, h, inner = float(m.group(1)), float(m.group(2)), m.group(3)
    tag = "".join(ch for ch in rel if ch.isalnum())
    inner = re.sub(r'id="([^"]+)"', lambda mm: f'id="{tag}_{mm.group(1)}"', inner)
    inner = re.sub(r'url\(#([^)]+)\)', lambda mm: f'url(#{tag}_{mm.group(1)})', inner)
    return inner, w, h


def place(d, rel, x, y, w, h, anchor=(0.5, 0.5), flip=False):
    """Draws an asset picture scaled to fit (x, y, w, h), kept in proportion.

    anchor picks where the picture sits in the box when the proportions differ; a picture
    that is larger than the box is simply cut by the viewBox of the whole document.
    """
    inner, pw, ph = load_svg(rel)
    s = min(w / pw, h / ph)
    ox = x + (w - pw * s) * anchor[0]
    oy = y + (h - ph * s) * anchor[1]
    if flip:
        d.add(f'<g transform="matrix({f(-s)} 0 0 {f(s)} {f(ox + pw * s)} {f(oy)})">{inner}</g>')
    else:
        d.add(f'<g transform="matrix({f(s)} 0 0 {f(s)} {f(ox)} {f(oy)})">{inner}</g>')


def place_cover(d, rel, x, y, w, scale_w, top_pad=0.0, flip=False):
    """Draws a picture at a width of scale_w, centred on x + w/2, its top at y + top_pad."""
    inner, pw, ph = load_svg(rel)
    s = scale_w / pw
    ox = x + (w - pw * s) / 2
    oy = y + top_pad
    a = -s if flip else s
    tx = ox + pw * s if flip else ox
    d.add(f'<g transform="matrix({f(a)} 0 0 {f(s)} {f(tx)} {f(oy)})">{inner}</g>')
    return ph * s


# Where each portrait's head is across its picture (0 left, 1 right), for close crops.
FOCUS = {"arrowman": 0.5, "swordman": 0.4, "spearman": 0.24, "shieldman": 0.41, "heavyman": 0.4,
         "darvenor": 0.48, "blacksmith": 0.36, "enemy_sword": 0.62, "enemy_spear": 0.8, "enemy_axe": 0.6,
         "enemy_archer": 0.62, "horse": 0.55, "enemy_shielder": 0.66, "enemy_healer": 0.71,
         "enemy_sidestep": 0.56, "enemy_raider": 0.5, "enemy_hunter": 0.68,
         **{f"enemy_boss_{n}": 0.68 if n in (2, 7) else 0.54 for n in range(1, 11)}}


def portrait_crop(d, name, x, y, w, h, show=0.58, top=0.02, focus=None):
    """A unit's portrait scaled so that its top `show` share fills the box's height, head centred.

    The rest falls outside the box; callers keep the box at the picture's edge or cover the cut.
    """
    rel = f"units/portraits/{name}.svg"
    inner, pw, ph = load_svg(rel)
    s = h / (show * ph)
    fx = FOCUS.get(name, 0.5) if focus is None else focus
    ox = x + w / 2 - fx * pw * s
    oy = y - top * ph * s
    d.add(f'<g transform="matrix({f(s)} 0 0 {f(s)} {f(ox)} {f(oy)})">{inner}</g>')
