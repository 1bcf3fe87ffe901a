"""Battlefield pictures: background, lane tiles, castle and its damage states, house, forge,
contact zone markers and the enemies' spawn gates. Drawn 100 units per world unit."""
import math

from uikit import *
from uikit import Doc, arch_d, crenel_d, f, girih_band, mix, poly_d, rosette, round_rect_d, star_pts

LW = LINE_WORLD

# The background covers the camera: 37.4 x 21.1 world units centred on (0, 1.5).
BG_W, BG_H = 3740, 2110
BG_X0, BG_Y0 = -18.7, 12.05
LANES = [3.8, 1.8, -0.2, -2.2, -4.2]
TILE_LEFT, TILE_RIGHT = -13.75, 8.75     # the tiled part of every lane
GATE_X = 17.8


def X(x):
    return (x - BG_X0) * 100


def Y(y):
    return (BG_Y0 - y) * 100


def wdoc(w, h, name):
    return Doc(w, h, LW, name)


def hills_d(y_base, pts, w=BG_W, bottom=BG_H, overhang=0):
    """A closed hill line through (x, y) pixel points, smoothed, filled down to bottom. With an
    overhang the line runs on past both sides, so an outline's sides fall outside the picture:
    pictures laid side by side then meet without a dark seam."""
    o = overhang
    d = f"M{f(-o)} {f(bottom)}L{f(-o)} {f(pts[0][1])}"
    if o:
        d += f"L0 {f(pts[0][1])}"
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx = (x0 + x1) / 2
        d += f"C{f(mx)} {f(y0)} {f(mx)} {f(y1)} {f(x1)} {f(y1)}"
    if o:
        d += f"L{f(w + o)} {f(pts[-1][1])}"
    return d + f"L{f(w + o)} {f(bottom)}Z"


def cloud(d, cx, cy, s, alpha=0.95):
    parts = [(-0.9, 0.15, 0.55), (-0.35, -0.2, 0.7), (0.3, -0.1, 0.62), (0.85, 0.2, 0.45)]
    for px, py, r in parts:
        d.circle(cx + px * s, cy + py * s, r * s, IVORY_LT, None, opacity=alpha)
    d.flat(round_rect_d(cx - 1.35 * s, cy + 0.05 * s, 2.7 * s, 0.6 * s, 0.3 * s), IVORY_LT, alpha)
    d.flat(round_rect_d(cx - 1.2 * s, cy + 0.42 * s, 2.4 * s, 0.2 * s, 0.1 * s), IVORY_DK, 0.35)


def skyline(d, x0, base, scale, colour):
    """A far city in the haze: domes, minarets and a wall, one flat colour."""
    s = scale
    d.flat(f"M{f(x0)} {f(base)}V{f(base - 40 * s)}H{f(x0 + 620 * s)}V{f(base)}Z", colour)
    for cx, r, h in ((120, 55, 70), (330, 80, 95), (520, 45, 60)):
        x = x0 + cx * s
        d.flat(f"M{f(x - r * s)} {f(base - h * s)}C{f(x - r * s)} {f(base - (h + r * 1.2) * s)} {f(x)} "
               f"{f(base - (h + r * 1.3) * s)} {f(x)} {f(base - (h + r * 1.75) * s)}C{f(x)} {f(base - (h + r * 1.3) * s)} "
               f"{f(x + r * s)} {f(base - (h + r * 1.2) * s)} {f(x + r * s)} {f(base - h * s)}V{f(base)}H{f(x - r * s)}Z",
               colour)
        d.flat(f"M{f(x - r * 1.1 * s)} {f(base)}V{f(base - h * s)}H{f(x + r * 1.1 * s)}V{f(base)}Z", colour)
    for mx, h in ((215, 190), (445, 230), (600, 150)):
        x = x0 + mx * s
        d.flat(f"M{f(x - 9 * s)} {f(base)}V{f(base - h * s)}L{f(x)} {f(base - (h + 30) * s)}L{f(x + 9 * s)} "
               f"{f(base - h * s)}V{f(base)}Z", colour)


def cypress(d, x, base, h, colour=GRASS_DEEP, shade=None):
    w = h * 0.2
    d.path(f"M{f(x)} {f(base - h)}C{f(x + w * 0.9)} {f(base - h * 0.6)} {f(x + w * 0.7)} {f(base - h * 0.1)} {f(x)} "
           f"{f(base)}C{f(x - w * 0.7)} {f(base - h * 0.1)} {f(x - w * 0.9)} {f(base - h * 0.6)} {f(x)} {f(base - h)}Z",
           colour, INK, LW)
    if shade:
        d.flat(f"M{f(x)} {f(base - h * 0.95)}C{f(x + w * 0.8)} {f(base - h * 0.6)} {f(x + w * 0.6)} {f(base - h * 0.1)} "
               f"{f(x)} {f(base - 4)}Z", shade)


def bush(d, cx, base, s, colour=GRASS_DK, light=GRASS):
    d.path(f"M{f(cx - s)} {f(base)}C{f(cx - s * 1.2)} {f(base - s * 0.8)} {f(cx - s * 0.4)} {f(base - s * 1.1)} "
           f"{f(cx - s * 0.1)} {f(base - s * 0.8)}C{f(cx + s * 0.2)} {f(base - s * 1.3)} {f(cx + s * 1.1)} "
           f"{f(base - s * 1.0)} {f(cx + s)} {f(base)}Z", colour, INK, LW)
    d.flat(f"M{f(cx - s * 0.6)} {f(base - s * 0.6)}C{f(cx - s * 0.5)} {f(base - s * 0.85)} {f(cx - s * 0.2)} "
           f"{f(base - s * 0.9)} {f(cx - s * 0.05)} {f(base - s * 0.7)}Z", light, 0.8)


def tuft(d, x, y, s, colour):
    d.path(f"M{f(x - s)} {f(y)}L{f(x - s * 0.5)} {f(y - s * 1.2)}L{f(x)} {f(y)}L{f(x + s * 0.35)} {f(y - s * 1.5)}"
           f"L{f(x + s * 0.7)} {f(y)}", None, colour, max(1.4, s * 0.28))


def flower(d, x, y, s, colour):
    for i in range(5):
        a = math.radians(i * 72 - 90)
        d.circle(x + math.cos(a) * s, y + math.sin(a) * s, s * 0.75, colour, None)
    d.circle(x, y, s * 0.6, SAFFRON_LT, None)


# The chapter looks: sky, far scenery, ground and trees of each battlefield.
MEADOW = dict(sky=(SKY_TOP, SKY_LOW), sun=FIRE_CORE, clouds=True, far=mix(LAPIS_LT, SKY_LOW, 0.55),
              city=mix(LAPIS_LT, SKY_LOW, 0.35), ground=(GRASS, GRASS_DK, GRASS_LT, GRASS_DEEP), trees="cypress",
              road=(DIRT, DIRT_DK, DIRT_LT), flowers=(TERRA_LT, IVORY_LT, SAFFRON_LT), peaks=None, stars=False)
LOOKS = {
    "meadow": MEADOW,
    "desert": dict(MEADOW, sky=(SKY_DESERT_TOP, SKY_DESERT_LOW), far=mix(TERRA_LT, SKY_DESERT_LOW, 0.5),
                   city=mix(TERRA, SKY_DESERT_LOW, 0.45), ground=(SAND, SAND_DK, SAND_LT, TERRA_DK), trees="palm",
                   road=(DIRT_LT, DIRT, IVORY_LT), flowers=(), clouds=False),
    "autumn": dict(MEADOW, sky=(SKY_AUTUMN_TOP, SKY_AUTUMN_LOW), far=mix(LAPIS_LT, SKY_AUTUMN_LOW, 0.6),
                   city=mix(WOOD_LT, SKY_AUTUMN_LOW, 0.45), ground=(AUTUMN, AUTUMN_DK, AUTUMN_LT, AUTUMN_DEEP),
                   trees="round", flowers=(TERRA_LT, SAFFRON_LT, CRIMSON_LT)),
    "snow": dict(MEADOW, sky=(SKY_SNOW_TOP, SKY_SNOW_LOW), far=mix(LAPIS_LT, SKY_SNOW_LOW, 0.45),
                 city=mix(STEEL_DK, SKY_SNOW_LOW, 0.4), ground=(SNOW, SNOW_DK, SNOW_LT, PINE_DK), trees="pine",
                 road=(STONE_LT, STONE_DK, SNOW_LT), flowers=(), peaks=SNOW_LT, sun=IVORY_LT),
    "dusk": dict(MEADOW, sky=(SKY_DUSK_TOP, SKY_DUSK_LOW), sun=FIRE_MID, clouds=False,
                 far=mix(SKY_DUSK_TOP, SKY_DUSK_LOW, 0.45), city=mix(SKY_DUSK_TOP, INK, 0.25),
                 ground=(DUSK, DUSK_DK, DUSK_LT, DUSK_DEEP), road=(DIRT_DK, WOOD_DK, DIRT), flowers=(SAFFRON_LT,),
                 stars=True),
}


def palm(d, x, base, h, colour, shade):
    d.path(f"M{f(x - 10)} {f(base)}C{f(x - 4)} {f(base - h * 0.5)} {f(x + 14)} {f(base - h * 0.8)} {f(x + 20)} "
           f"{f(base - h)}L{f(x + 34)} {f(base - h + 6)}C{f(x + 24)} {f(base - h * 0.8)} {f(x + 12)} "
           f"{f(base - h * 0.5)} {f(x + 12)} {f(base)}Z", WOOD, INK, LW * 0.6)
    tx, ty = x + 26, base - h
    for a in (-160, -120, -60, -20, 200):
        r = math.radians(a)
        ex, ey = tx + math.cos(r) * h * 0.42, ty + math.sin(r) * h * 0.22 + h * 0.08
        d.path(f"M{f(tx)} {f(ty)}Q{f((tx + ex) / 2)} {f(ty - h * 0.16)} {f(ex)} {f(ey)}Q{f((tx + ex) / 2)} "
               f"{f(ty - h * 0.05)} {f(tx)} {f(ty + 8)}Z", colour, INK, LW * 0.5)
    d.circle(tx, ty + 6, 10, shade, INK, 2)


def round_tree(d, x, base, h, colour, shade):
    d.path(f"M{f(x - 8)} {f(base)}L{f(x - 5)} {f(base - h * 0.45)}L{f(x + 5)} {f(base - h * 0.45)}L{f(x + 8)} "
           f"{f(base)}Z", WOOD_DK, INK, LW * 0.5)
    r = h * 0.32
    d.circle(x, base - h * 0.62, r, colour, INK, LW)
    d.flat(f"M{f(x - r * 0.7)} {f(base - h * 0.62)}A{f(r * 0.7)} {f(r * 0.7)} 0 0 1 {f(x)} {f(base - h * 0.62 - r * 0.7)}"
           f"L{f(x)} {f(base - h * 0.62)}Z", shade, 0.6)


def pine(d, x, base, h, colour, shade):
    w = h * 0.32
    for k in range(3):
        top = base - h + k * h * 0.25
        bot = top + h * 0.45
        d.path(f"M{f(x)} {f(top)}L{f(x + w * (0.6 + k * 0.2))} {f(bot)}L{f(x - w * (0.6 + k * 0.2))} {f(bot)}Z",
               colour, INK, LW * 0.6)
        d.flat(f"M{f(x)} {f(top + 6)}L{f(x + w * 0.3)} {f(top + h * 0.16)}L{f(x - w * 0.3)} {f(top + h * 0.16)}Z",
               SNOW_LT, 0.9)
    d.rect(x - 7, base - h * 0.1, 14, h * 0.1, 0, WOOD_DK, INK, 2)


TREES = {"cypress": lambda d, x, b, h, c, s: cypress(d, x, b, h, c, s), "palm": palm, "round": round_tree, "pine": pine}


def background(look=MEADOW, name="bg"):
    d = wdoc(BG_W, BG_H, name)
    sky_top, sky_low = look["sky"]
    ground, ground_dk, ground_lt, ground_deep = look["ground"]
    road_fill, road_dk, road_lt = look["road"]
    sky = d.linear([(0, sky_top), (0.75, mix(sky_top, sky_low, 0.6)), (1, sky_low)])
    d.rect(0, 0, BG_W, Y(5.0), 0, sky, None)
    if look["stars"]:
        for k in range(40):
            sx, sy = (k * 397) % BG_W, 40 + (k * 151) % 420
            d.circle(sx, sy, 3 + k % 3, IVORY_LT, None, opacity=0.5 + 0.1 * (k % 4))
    # Sun (or a low evening sun) and its light, top right over the enemy side.
    glow(d, X(11.5), Y(10.6), 420, look["sun"], 0.55)
    d.circle(X(11.5), Y(10.6), 95, mix(look["sun"], WHITE, 0.4), None)
    if look["clouds"]:
        for cx, cy, s in ((-9.5, 10.9, 70), (-1.5, 11.3, 55), (3.5, 10.3, 85), (15.8, 11.4, 60), (-15.5, 9.9, 50)):
            cloud(d, X(cx), Y(cy), s)
    # Far mountains and the city in the haze.
    far = look["far"]
    d.flat(hills_d(0, [(0, Y(7.8)), (420, Y(9.2)), (900, Y(8.1)), (1500, Y(9.6)), (2100, Y(8.2)), (2700, Y(9.4)),
                       (3300, Y(8.3)), (3740, Y(8.9))], bottom=Y(5.0)), far)
    if look["peaks"]:
        for px, py in ((420, 9.2), (1500, 9.6), (2700, 9.4)):
            d.flat(f"M{f(px - 150)} {f(Y(py - 0.6))}Q{f(px)} {f(Y(py + 0.25))} {f(px + 150)} {f(Y(py - 0.6))}"
                   f"L{f(px + 70)} {f(Y(py - 0.45))}L{f(px)} {f(Y(py - 0.7))}L{f(px - 70)} {f(Y(py - 0.45))}Z",
                   look["peaks"], 0.95)
    d.flat(hills_d(0, [(0, Y(8.1)), (420, Y(9.2)), (640, Y(8.7))], bottom=Y(5.0)), mix(far, WHITE, 0.25), 0.5)
    skyline(d, X(-7.5), Y(7.35), 1.7, look["city"])
    # Rolling hills, two bands of the ground's colour.
    mid = mix(ground, sky_low, 0.35)
    d.path(hills_d(0, [(0, Y(7.4)), (700, Y(8.1)), (1400, Y(7.2)), (2000, Y(7.9)), (2700, Y(7.0)), (3200, Y(7.7)),
                       (3740, Y(7.2))], bottom=Y(4.0), overhang=2 * LW), mid, INK, LW * 0.5)
    near = ground
    d.path(hills_d(0, [(0, Y(6.6)), (500, Y(7.1)), (1250, Y(6.3)), (2100, Y(6.9)), (2900, Y(6.2)), (3740, Y(6.8))],
                   bottom=Y(4.0), overhang=2 * LW), near, INK, LW)
    tree = TREES[look["trees"]]
    tree_colour = ground_deep if look["trees"] != "pine" else PINE
    for x, h in ((260, 300), (330, 230), (1180, 260), (2500, 280), (2580, 210), (3420, 250)):
        tree(d, x, Y(6.6) + 25, h, tree_colour, ground_dk)
    # The field: one ground colour, a lighter band between lanes, darker under the foreground.
    d.rect(0, Y(5.3), BG_W, BG_H - Y(5.3), 0, ground, None)
    d.rect(0, Y(5.3), BG_W, 22, 0, ground_dk, None, opacity=0.35)
    for i, ly in enumerate(LANES):
        top, bot = Y(ly + 0.98), Y(ly - 0.98)
        band = ground_lt if i % 2 == 0 else mix(ground, ground_lt, 0.45)
        d.rect(0, top, BG_W, bot - top, 0, band, None, opacity=0.55)
        # The road each lane's enemies walk in on, from their gate to the tiles. It runs to the
        # picture's right edge and its outline's end past it: the mirrored copy beside it goes on.
        x0, x1 = X(TILE_RIGHT) - 30, X(GATE_X) + 90
        road = f"M{f(x0)} {f(Y(ly + 0.6))}" \
               f"C{f(x0 + 300)} {f(Y(ly + 0.75))} {f(x1 - 400)} {f(Y(ly + 0.5))} {f(x1)} {f(Y(ly + 0.62))}" \
               f"H{f(x1 + 2 * LW)}V{f(Y(ly - 0.62))}H{f(x1)}C{f(x1 - 400)} {f(Y(ly - 0.5))} {f(x0 + 300)} {f(Y(ly - 0.78))} {f(x0)} " \
               f"{f(Y(ly - 0.6))}Z"
        d.path(road, road_fill, INK, LW * 0.45)
        d.flat(f"M{f(x0)} {f(Y(ly - 0.42))}C{f(x0 + 300)} {f(Y(ly - 0.6))} {f(x1 - 400)} {f(Y(ly - 0.32))} {f(x1)} "
               f"{f(Y(ly - 0.44))}V{f(Y(ly - 0.62))}C{f(x1 - 400)} {f(Y(ly - 0.5))} {f(x0 + 300)} {f(Y(ly - 0.78))} "
               f"{f(x0)} {f(Y(ly - 0.6))}Z", road_dk, 0.55)
        for k in range(7):
            px = x0 + 120 + k * 135 + (i * 37) % 60
            d.ellipse(px, Y(ly) + ((k * 53 + i * 29) % 70) - 35, 11, 7, road_lt, None, opacity=0.9)
    # Grass tufts and flowers between the lanes, kept off the tiles' centres.
    for i in range(len(LANES) + 1):
        yy = Y(LANES[0] + 1.0) if i == 0 else Y(LANES[i - 1] - 1.0)
        for k in range(26):
            x = 60 + k * 142 + (i * 61) % 90
            tuft(d, x, yy + ((k * 31 + i * 17) % 14) - 4, 13, ground_deep)
            if look["flowers"] and (k + i) % 5 == 0:
                flower(d, x + 50, yy + 6, 6, look["flowers"][(k + i) % len(look["flowers"])])
    # The foreground under the lanes (mostly behind the soldier bar): bushes and a low wall.
    fg = Y(-5.35)
    d.rect(0, fg, BG_W, BG_H - fg, 0, ground_dk, None)
    d.path(f"M0 {f(fg)}H{f(BG_W)}", None, INK, LW)
    for k in range(17):
        bush(d, 100 + k * 225 + (k % 3) * 40, fg + 130 + (k % 2) * 30, 70 + (k % 3) * 14, ground_deep, ground_dk)
    d.rect(0, Y(-7.1), BG_W, BG_H - Y(-7.1), 0, mix(ground_deep, INK, 0.2), None)
    return d


# -- tiles -----------------------------------------------------------------------------------

TILE_W, TILE_H = 245, 195


def tile(name, top, side, light, deco):
    d = wdoc(TILE_W, TILE_H, name)
    x, y, w, h, r = 6, 6, TILE_W - 12, TILE_H - 12, 22
    d.flat(round_rect_d(x, y + 8, w, h, r), SHADOW, 0.22)
    d.path(round_rect_d(x, y, w, h, r), side, INK, LW * 0.7)
    d.flat(round_rect_d(x + 2.5, y + 2.5, w - 5, h - 20, r - 3), top)
    d.flat(round_rect_d(x + 14, y + 10, w - 28, 12, 6), light, 0.55)
    deco(d, x, y, w, h - 18)
    d.path(round_rect_d(x, y, w, h, r), None, INK, LW * 0.7)
    return d


def grass_deco(shade):
    def draw(d, x, y, w, h):
        for k, (px, py) in enumerate(((0.2, 0.35), (0.72, 0.28), (0.45, 0.7), (0.85, 0.75), (0.12, 0.8))):
            tuft(d, x + w * px, y + h * py, 11 + (k % 2) * 3, shade)
        d.circle(x + w * 0.6, y + h * 0.5, 4, IVORY_LT, None, opacity=0.8)
    return draw


def snow_deco(d, x, y, w, h):
    for px, py, r in ((0.25, 0.4, 9), (0.7, 0.35, 6), (0.5, 0.72, 7), (0.85, 0.7, 5)):
        d.ellipse(x + w * px, y + h * py, r * 1.6, r, SNOW_LT, None, opacity=0.9)
        d.ellipse(x + w * px, y + h * py + r * 0.5, r * 1.4, r * 0.4, SNOW_DK, None, opacity=0.6)


def ice_deco(d, x, y, w, h):
    for x0, y0, x1, y1 in ((0.15, 0.3, 0.45, 0.55), (0.45, 0.55, 0.4, 0.85), (0.45, 0.55, 0.8, 0.4)):
        d.path(f"M{f(x + w * x0)} {f(y + h * y0)}L{f(x + w * x1)} {f(y + h * y1)}", None, STEEL_DK, 2)
    d.flat(round_rect_d(x + w * 0.6, y + h * 0.6, w * 0.25, 10, 5), SNOW_LT, 0.8)


def leaves_deco(shade):
    def draw(d, x, y, w, h):
        grass_deco(shade)(d, x, y, w, h)
        for k, (px, py) in enumerate(((0.3, 0.55), (0.62, 0.7), (0.8, 0.4))):
            cx, cy = x + w * px, y + h * py
            d.path(f"M{f(cx - 9)} {f(cy)}Q{f(cx)} {f(cy - 9)} {f(cx + 9)} {f(cy)}Q{f(cx)} {f(cy + 9)} {f(cx - 9)} {f(cy)}Z",
                   (CRIMSON_LT, SAFFRON, TERRA_LT)[k], INK, 1.4)
    return draw


def dirt_deco(d, x, y, w, h):
    for px, py, r in ((0.2, 0.4, 10), (0.7, 0.3, 7), (0.55, 0.72, 12), (0.86, 0.66, 6), (0.32, 0.78, 6)):
        d.ellipse(x + w * px, y + h * py, r * 1.3, r, DIRT_LT, INK, 1.6)
        d.flat(f"M{f(x + w * px - r * 1.2)} {f(y + h * py + 1)}A{f(r * 1.3)} {f(r)} 0 0 0 {f(x + w * px + r * 1.2)} "
               f"{f(y + h * py + 1)}Z", DIRT_DK, 0.7)
    d.path(f"M{f(x + w * 0.1)} {f(y + h * 0.58)}Q{f(x + w * 0.3)} {f(y + h * 0.5)} {f(x + w * 0.45)} {f(y + h * 0.56)}",
           None, DIRT_DK, 2)


def stone_deco(d, x, y, w, h):
    rows = [(0.08, 0.45, [0.04, 0.36, 0.7, 0.96]), (0.5, 0.92, [0.04, 0.2, 0.55, 0.96])]
    for r0, r1, cols in rows:
        for c0, c1 in zip(cols, cols[1:]):
            d.path(round_rect_d(x + w * c0 + 3, y + h * r0 + 3, w * (c1 - c0) - 6, h * (r1 - r0) - 6, 10),
                   STONE_LT, INK, 1.8)
            d.flat(round_rect_d(x + w * c0 + 5, y + h * r1 - 14, w * (c1 - c0) - 10, 9, 4), STONE_DK, 0.6)


def tiles():
    out = {}
    out["battle/tile_grass.svg"] = tile("tg", GRASS_LT, GRASS_DK, IVORY_LT, grass_deco(GRASS_DK))
    out["battle/tile_grass_dark.svg"] = tile("tgd", GRASS, GRASS_DEEP, GRASS_LT, grass_deco(GRASS_DEEP))
    out["battle/tile_dirt.svg"] = tile("td", DIRT, DIRT_DK, DIRT_LT, dirt_deco)
    out["battle/tile_sand.svg"] = tile("ts", DIRT_LT, DIRT, IVORY_LT, dirt_deco)
    out["battle/tile_stone.svg"] = tile("tst", STONE, STONE_DEEP, IVORY_LT, stone_deco)
    return out


def look_pictures():
    """The other chapters' backgrounds and tiles, under battle/looks/."""
    out = {}
    for name, look in LOOKS.items():
        if name != "meadow":
            out[f"battle/looks/{name}_background.svg"] = background(look, "bg" + name[:3])
    out["battle/looks/desert_tile_dune.svg"] = tile("tdd", SAND, SAND_DK, SAND_LT, dirt_deco)
    out["battle/looks/autumn_tile_leaves.svg"] = tile("tal", AUTUMN_LT, AUTUMN_DK, IVORY_LT, leaves_deco(AUTUMN_DK))
    out["battle/looks/autumn_tile_leaves_dark.svg"] = tile("tald", AUTUMN, AUTUMN_DEEP, AUTUMN_LT,
                                                           leaves_deco(AUTUMN_DEEP))
    out["battle/looks/snow_tile.svg"] = tile("tsn", SNOW_LT, SNOW_DK, WHITE, snow_deco)
    out["battle/looks/snow_tile_dark.svg"] = tile("tsnd", SNOW, STEEL_DK, SNOW_LT, snow_deco)
    out["battle/looks/snow_tile_ice.svg"] = tile("tsi", mix(STEEL_LT, SKY_SNOW_TOP, 0.3), STEEL_DK, WHITE, ice_deco)
    out["battle/looks/dusk_tile.svg"] = tile("tdu", DUSK_LT, DUSK_DK, mix(DUSK_LT, WHITE, 0.3), grass_deco(DUSK_DK))
    out["battle/looks/dusk_tile_dark.svg"] = tile("tdud", DUSK, DUSK_DEEP, DUSK_LT, grass_deco(DUSK_DEEP))
    out["battle/looks/dusk_tile_dirt.svg"] = tile("tdur", DIRT_DK, WOOD_DK, DIRT, dirt_deco)
    return out


# -- castle ----------------------------------------------------------------------------------

CW, CH = 520, 1200


def dome(d, cx, base, r, colour, dark, light, broken=False):
    top = base - r * 1.55
    dd = (f"M{f(cx - r)} {f(base)}C{f(cx - r * 1.05)} {f(base - r * 0.9)} {f(cx - r * 0.35)} {f(base - r * 1.15)} "
          f"{f(cx)} {f(top)}C{f(cx + r * 0.35)} {f(base - r * 1.15)} {f(cx + r * 1.05)} {f(base - r * 0.9)} "
          f"{f(cx + r)} {f(base)}Z")
    if broken:
        dd = (f"M{f(cx - r)} {f(base)}C{f(cx - r * 1.05)} {f(base - r * 0.9)} {f(cx - r * 0.5)} {f(base - r * 1.1)} "
              f"{f(cx - r * 0.2)} {f(base - r * 1.2)}L{f(cx)} {f(base - r * 0.8)}L{f(cx + r * 0.25)} {f(base - r * 1.0)}"
              f"L{f(cx + r * 0.5)} {f(base - r * 0.55)}L{f(cx + r * 0.75)} {f(base - r * 0.6)}L{f(cx + r)} {f(base)}Z")
    d.path(dd, colour, INK, LW)
    d.flat(f"M{f(cx + r * 0.15)} {f(base - r * 1.25)}C{f(cx + r * 0.6)} {f(base - r * 1.0)} {f(cx + r * 0.95)} "
           f"{f(base - r * 0.6)} {f(cx + r * 0.95)} {f(base - 2)}H{f(cx + r * 0.45)}Z", dark, 0.9)
    if not broken:
        d.flat(f"M{f(cx - r * 0.55)} {f(base - r * 0.55)}C{f(cx - r * 0.55)} {f(base - r * 0.95)} {f(cx - r * 0.3)} "
               f"{f(base - r * 1.15)} {f(cx - r * 0.12)} {f(base - r * 1.22)}C{f(cx - r * 0.35)} {f(base - r * 0.9)} "
               f"{f(cx - r * 0.4)} {f(base - r * 0.7)} {f(cx - r * 0.38)} {f(base - r * 0.5)}Z", light, 0.8)
        d.line_(cx, top, cx, top - r * 0.35, INK, LW * 0.8)
        d.circle(cx, top - r * 0.38, r * 0.09, SAFFRON, INK, LW * 0.5)
    d.rect(cx - r * 1.08, base - 6, r * 2.16, 22, 6, SAFFRON, INK, LW * 0.8)


def flag(d, x, y, h, colour, wave=0):
    d.line_(x, y, x, y - h, INK, LW * 1.1)
    d.line_(x, y, x, y - h, WOOD_LT, LW * 0.45)
    d.path(f"M{f(x)} {f(y - h)}C{f(x + 40)} {f(y - h - 14 + wave)} {f(x + 70)} {f(y - h + 14 + wave)} {f(x + 115)} "
           f"{f(y - h + 6)}L{f(x + 95)} {f(y - h + 34)}L{f(x + 112)} {f(y - h + 62)}C{f(x + 70)} {f(y - h + 70 + wave)} "
           f"{f(x + 40)} {f(y - h + 48 + wave)} {f(x)} {f(y - h + 58)}Z", colour, INK, LW * 0.8)
    d.poly(star_pts(x + 42, y - h + 27, 13, 6, 8), SAFFRON_LT, None)


def crack(d, pts, sw=4.0):
    d.path("M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts), None, INK, sw)


def castle(state):
    """state 0 whole, 1 damaged, 2 ruined."""
    d = wdoc(CW, CH + 0, f"castle{state}")
    # Ground shadow under the whole wall.
    d.flat(round_rect_d(140, 1150, 360, 40, 20), SHADOW, 0.28)
    # Curtain wall: a tall stone body whose right face meets the lanes.
    wall_x, wall_w = 150, 290
    d.path(f"M{f(wall_x)} 230H{f(wall_x + wall_w)}V1150H{f(wall_x)}Z", STONE, INK, LW)
    d.flat(f"M{f(wall_x + 3)} 232H{f(wall_x + 70)}V1147H{f(wall_x + 3)}Z", STONE_DK)
    # Masonry courses.
    for k in range(17):
        yy = 260 + k * 52
        d.line_(wall_x + 8, yy, wall_x + wall_w - 8, yy, STONE_DK, 2.2)
        for j in range(3):
            xx = wall_x + 50 + j * 90 + (k % 2) * 45
            d.line_(xx, yy, xx, yy + 52, STONE_DK, 2.2)
    # Right-hand parapet: a walkway along the wall, its merlons facing the lanes.
    px = wall_x + wall_w
    d.path(f"M{f(px)} 236H{f(px + 26)}V1150H{f(px)}Z", STONE_LT, INK, LW)
    missing = {1: (5, 11), 2: (2, 5, 8, 11, 13)}.get(state, ())
    for k in range(15):
        if k in missing:
            continue
        yy = 250 + k * 60
        d.rect(px + 20, yy, 34, 36, 5, STONE_LT, INK, LW * 0.8)
        d.flat(round_rect_d(px + 24, yy + 25, 27, 8, 3), STONE_DK, 0.8)
    # Tile bands: lapis with gold stars, turquoise with ivory.
    girih_band(d, wall_x, 420, wall_w, 46, LAPIS, SAFFRON, TURQ_LT, INK, LW * 0.6)
    girih_band(d, wall_x, 840, wall_w, 46, TURQ, IVORY, SAFFRON_LT, INK, LW * 0.6)
    # Arrow slits in arches, one beside each lane.
    for yy in (300, 520, 700, 940, 1060):
        d.path(arch_d(wall_x + 180, yy, 40, 78), LAPIS_DK, INK, LW * 0.7)
    flag(d, 400, 236, 130, LAPIS, 0)

    # Towers: a tall keep at the top, the gate tower at the foot.
    def tower(cx, top, bottom, r, dome_col, broken, window=True):
        d.path(f"M{f(cx - r)} {f(top)}H{f(cx + r)}V{f(bottom)}H{f(cx - r)}Z", STONE_LT, INK, LW)
        d.flat(f"M{f(cx + r * 0.35)} {f(top + 3)}H{f(cx + r - 3)}V{f(bottom - 3)}H{f(cx + r * 0.35)}Z", STONE_DK, 0.75)
        d.path(crenel_d(cx - r - 14, top - 44, 2 * r + 28, 60, 30, 22, 20), STONE, INK, LW)
        girih_band(d, cx - r, top + 30, 2 * r, 40, LAPIS, SAFFRON, TURQ_LT, INK, LW * 0.6)
        if window:
            d.path(arch_d(cx - r * 0.35, top + 110, r * 0.7, 120), LAPIS_DK, INK, LW * 0.8)
            d.path(arch_d(cx - r * 0.22, top + 140, r * 0.44, 80), TURQ_DK, None)
        dome(d, cx, top - 44, r * 0.78, dome_col[0], dome_col[1], dome_col[2], broken)
    tower(200, 300, 640, 120, (TURQ, TURQ_DK, TURQ_LT), state == 2)
    tower(250, 840, 1170, 105, (LAPIS_LT, LAPIS, mix(LAPIS_LT, WHITE, 0.4)), False, window=False)
    # The main gate, in the foot of the gate tower.
    d.path(arch_d(185, 955, 130, 210), WOOD, INK, LW)
    d.path(arch_d(200, 978, 100, 187), WOOD_DK, None)
    for xx in (225, 250, 275):
        d.line_(xx, 995, xx, 1162, WOOD, 3)
    d.path(arch_d(185, 955, 130, 210), None, INK, LW)
    d.path(arch_d(172, 938, 156, 232), None, SAFFRON, LW * 0.8)
    if state < 2:
        flag(d, 250, 680, 60, TURQ, 6)
    # Damage: cracks, chipped stone and smoke; the ruin burns.
    if state >= 1:
        crack(d, [(300, 610), (322, 650), (310, 690), (340, 735), (330, 770)])
        crack(d, [(190, 320), (210, 350), (200, 390)])
        crack(d, [(360, 300), (380, 330), (372, 360)], 3)
        d.poly([(wall_x + wall_w - 4, 560), (wall_x + wall_w - 40, 585), (wall_x + wall_w - 10, 620)], STONE_DK, INK, 2.4)
        for (sx, sy, r) in ((330, 560, 40), (300, 515, 30)):
            d.circle(sx, sy, r, CHAR_LT, None, opacity=0.5)
    if state >= 2:
        crack(d, [(180, 880), (215, 930), (200, 990), (240, 1040)], 5)
        crack(d, [(400, 420), (380, 470), (410, 520)], 5)
        d.poly([(wall_x, 470), (wall_x + 60, 500), (wall_x + 30, 560), (wall_x, 550)], STONE_DEEP, INK, 2.4)
        for sx, sy, s in ((250, 150, 1.0), (350, 480, 0.8), (220, 820, 0.7)):
            glow(d, sx, sy, 90 * s, FIRE_MID, 0.6)
            d.path(f"M{f(sx - 40 * s)} {f(sy + 20 * s)}C{f(sx - 50 * s)} {f(sy - 30 * s)} {f(sx - 10 * s)} "
                   f"{f(sy - 40 * s)} {f(sx)} {f(sy - 90 * s)}C{f(sx + 20 * s)} {f(sy - 40 * s)} {f(sx + 55 * s)} "
                   f"{f(sy - 20 * s)} {f(sx + 40 * s)} {f(sy + 20 * s)}Z", FIRE_EDGE, INK, LW * 0.7)
            d.path(f"M{f(sx - 20 * s)} {f(sy + 18 * s)}C{f(sx - 25 * s)} {f(sy - 10 * s)} {f(sx)} {f(sy - 20 * s)} "
                   f"{f(sx + 3 * s)} {f(sy - 50 * s)}C{f(sx + 15 * s)} {f(sy - 15 * s)} {f(sx + 30 * s)} {f(sy)} "
                   f"{f(sx + 20 * s)} {f(sy + 18 * s)}Z", FIRE_CORE, None)
            for k in range(3):
                d.circle(sx - 20 + k * 25, sy - 120 * s - k * 30, 28 + k * 8, CHAR_LT, None, opacity=0.35)
    return d


# -- buildings -------------------------------------------------------------------------------

def house():
    d = wdoc(600, 500, "house")
    d.flat(round_rect_d(30, 450, 560, 44, 22), SHADOW, 0.28)
    # Wind-catcher tower (badgir) on the left.
    d.path("M70 120H170V470H70Z", STONE_LT, INK, LW)
    d.flat("M135 123H167V467H135Z", STONE_DK, 0.7)
    d.path("M58 70H182V125H58Z", STONE, INK, LW)
    for xx in (78, 108, 138):
        d.rect(xx, 82, 20, 36, 4, INK, None)
    d.path("M52 52H188V72H52Z", TERRA, INK, LW * 0.8)
    # Main body with its arched door and windows.
    d.path("M150 250H540V470H150Z", IVORY, INK, LW)
    d.flat("M450 253H537V467H450Z", IVORY_DK, 0.9)
    girih_band(d, 150, 250, 390, 34, LAPIS, SAFFRON, TURQ_LT, INK, LW * 0.6)
    d.path(arch_d(300, 320, 100, 150), WOOD, INK, LW)
    d.path(arch_d(312, 336, 76, 134), WOOD_DK, None)
    d.circle(370, 410, 5, SAFFRON, None)
    d.path(arch_d(288, 306, 124, 170), None, TURQ, LW * 0.9)
    for xx in (190, 440):
        d.path(arch_d(xx, 320, 60, 80), LAPIS_DK, INK, LW * 0.8)
        d.line_(xx + 30, 330, xx + 30, 400, TURQ_LT, 2.5)
        d.rect(xx - 6, 398, 72, 12, 3, STONE, INK, 2.4)
    # Dome on the roof.
    d.path("M220 250H470V218H220Z", STONE, INK, LW)
    dome(d, 345, 218, 105, TURQ, TURQ_DK, TURQ_LT)
    # Steps and a potted cypress.
    d.path("M280 470H420V490H280Z", STONE, INK, LW * 0.8)
    d.path("M520 470L530 430H570L580 470Z", TERRA, INK, LW * 0.8)
    cypress(d, 550, 435, 170, GRASS_DEEP, GRASS_DK)
    return d


def forge():
    d = wdoc(360, 260, "forge")
    d.flat(round_rect_d(10, 225, 340, 30, 15), SHADOW, 0.28)
    # Brick furnace with the fire's mouth.
    d.path("M30 245V120C30 80 130 80 130 120V245Z", TERRA, INK, LW)
    d.flat("M95 90C115 95 127 105 127 122V242H95Z", TERRA_DK, 0.8)
    for yy in (140, 170, 200):
        d.line_(36, yy, 124, yy, TERRA_DK, 2)
    d.path(arch_d(50, 160, 60, 70), INK, INK, LW * 0.6)
    glow(d, 80, 205, 70, FIRE_MID, 0.8)
    d.path("M58 228C55 205 70 200 72 182C82 198 95 200 102 228Z", FIRE_MID, None)
    d.path("M68 228C67 214 76 210 78 198C84 210 90 214 92 228Z", FIRE_CORE, None)
    d.path("M60 70H100V100H60Z", TERRA_DK, INK, LW * 0.8)
    d.circle(72, 48, 16, CHAR_LT, None, opacity=0.35)
    d.circle(88, 24, 20, CHAR_LT, None, opacity=0.25)
    # Lean-to roof on two posts over the work place.
    for xx in (160, 330):
        d.rect(xx, 90, 16, 150, 4, WOOD, INK, LW * 0.8)
    d.path("M120 100L352 70L356 98L124 124Z", TERRA, INK, LW)
    for k in range(6):
        xx = 140 + k * 38
        d.line_(xx, 122 - k * 4.6, xx + 4, 96 - k * 4.6, TERRA_DK, 2.2)
    girih_band(d, 124, 112, 230, 14, LAPIS, SAFFRON, TURQ_LT, INK, 2)
    # Tools on the wall and a barrel.
    d.line_(200, 140, 200, 190, WOOD_DK, 5)
    d.rect(188, 135, 24, 14, 3, IRON, INK, 2.4)
    d.line_(240, 140, 252, 195, WOOD_DK, 5)
    d.path("M236 136L262 132L260 146Z", IRON, INK, 2.4)
    d.path("M280 245V185C280 175 320 175 320 185V245Z", WOOD, INK, LW * 0.8)
    d.line_(282, 200, 318, 200, IRON_DK, 3)
    d.line_(282, 230, 318, 230, IRON_DK, 3)
    ingot(d, 284, 160, 36, 18)
    return d


def zone_marker():
    """A short lapis standard at the castle's edge of each lane: where enemies break in."""
    d = wdoc(80, 190, "zone")
    d.flat(round_rect_d(8, 172, 64, 14, 7), SHADOW, 0.28)
    d.rect(34, 30, 12, 150, 4, WOOD, INK, LW * 0.7)
    d.path("M46 36H74L64 62L74 88H46Z", CRIMSON, INK, LW * 0.7)
    d.flat("M46 70H68L74 88H46Z", CRIMSON_DK, 0.8)
    d.circle(40, 26, 10, SAFFRON, INK, LW * 0.6)
    d.rect(18, 160, 44, 22, 6, STONE, INK, LW * 0.7)
    return d


def spawn_gate():
    """The raiders' war gate at the far end of a lane: a dark timber arch with a crimson banner."""
    d = wdoc(160, 200, "gate")
    d.flat(round_rect_d(6, 178, 150, 18, 9), SHADOW, 0.3)
    d.path("M14 190V70C14 18 146 18 146 70V190H118V80C118 52 42 52 42 80V190Z", CHAR, INK, LW * 0.8)
    d.flat("M42 190V80C42 52 118 52 118 80V190Z", INK, 0.55)
    d.flat("M120 82C120 58 140 52 142 70V186H120Z", CHAR_DK, 0.9)
    for xx in (26, 134):
        d.rect(xx - 6, 96, 12, 10, 2, IRON_LT, INK, 1.6)
        d.rect(xx - 6, 150, 12, 10, 2, IRON_LT, INK, 1.6)
    for k in range(5):
        xx = 28 + k * 26
        d.poly([(xx - 8, 30 - (k in (1, 2, 3)) * 6), (xx, 4 - (k == 2) * 6), (xx + 8, 30 - (k in (1, 2, 3)) * 6)],
               BONE, INK, 2.4)
    d.path("M60 56H100V118L80 104L60 118Z", CRIMSON, INK, LW * 0.7)
    d.poly([(80, 70), (90, 84), (80, 98), (70, 84)], BONE, None)
    return d


def build():
    out = {"battle/background.svg": background()}
    out.update(tiles())
    out.update(look_pictures())
    out["battle/castle.svg"] = castle(0)
    out["battle/castle_damaged.svg"] = castle(1)
    out["battle/castle_ruined.svg"] = castle(2)
    out["battle/house1.svg"] = house()
    out["battle/forge.svg"] = forge()
    out["battle/zone_marker.svg"] = zone_marker()
    out["battle/spawn_gate.svg"] = spawn_gate()
    return out
