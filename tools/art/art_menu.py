"""Main menu, level map and settings pictures. Pixels of the 1920x1080 interface."""
import math

from uikit import *  # noqa: F401,F403
from art_hud import plaque
from battle import LOOKS, TREES, bush, cloud, cypress, flower, hills_d, skyline

W, H = 1920, 1080
# Where the menu scene puts its twelve level markers (anchored at the centre, y up).
# Twenty nodes a page, in four rows that wind up from the castle at the bottom left.
MAP_ROWS = [-290, -105, 80, 265]
MAP_XS = [-640, -320, 0, 320, 640]
MAP_NODES = [(x, y) for r, y in enumerate(MAP_ROWS) for x in (MAP_XS if r % 2 == 0 else MAP_XS[::-1])]


def tower(d, cx, base, w, h, dome_col, band=LAPIS):
    """A tall citadel tower with a pointed dome, used to frame the menu."""
    x0 = cx - w / 2
    d.path(f"M{f(x0)} {f(base)}V{f(base - h)}H{f(x0 + w)}V{f(base)}Z", STONE_LT, INK)
    d.flat(f"M{f(x0 + w * 0.68)} {f(base - h + 3)}H{f(x0 + w - 3)}V{f(base - 3)}H{f(x0 + w * 0.68)}Z", STONE_DK, 0.7)
    girih_band(d, x0, base - h + 40, w, 44, band, SAFFRON, TURQ_LT)
    girih_band(d, x0, base - h * 0.45, w, 34, TURQ, IVORY, SAFFRON_LT)
    d.path(arch_d(cx - w * 0.2, base - h + 120, w * 0.4, 150), LAPIS_DK, INK)
    d.path(arch_d(cx - w * 0.3, base - 230, w * 0.6, 230), WOOD_DK, INK)
    d.path(crenel_d(x0 - 16, base - h - 50, w + 32, 62, 34, 24, 22), STONE, INK)
    r = w * 0.42
    top = base - h - 50
    d.path(f"M{f(cx - r)} {f(top)}C{f(cx - r * 1.05)} {f(top - r * 0.9)} {f(cx - r * 0.35)} {f(top - r * 1.15)} "
           f"{f(cx)} {f(top - r * 1.6)}C{f(cx + r * 0.35)} {f(top - r * 1.15)} {f(cx + r * 1.05)} {f(top - r * 0.9)} "
           f"{f(cx + r)} {f(top)}Z", dome_col[0], INK)
    d.flat(f"M{f(cx + r * 0.15)} {f(top - r * 1.3)}C{f(cx + r * 0.6)} {f(top - r)} {f(cx + r)} {f(top - r * 0.6)} "
           f"{f(cx + r * 0.95)} {f(top - 2)}H{f(cx + r * 0.45)}Z", dome_col[1], 0.9)
    d.flat(f"M{f(cx - r * 0.6)} {f(top - r * 0.5)}C{f(cx - r * 0.6)} {f(top - r)} {f(cx - r * 0.3)} {f(top - r * 1.2)} "
           f"{f(cx - r * 0.1)} {f(top - r * 1.3)}C{f(cx - r * 0.35)} {f(top - r * 0.9)} {f(cx - r * 0.4)} "
           f"{f(top - r * 0.7)} {f(cx - r * 0.4)} {f(top - r * 0.45)}Z", dome_col[2], 0.8)
    d.rect(cx - r * 1.08, top - 6, r * 2.16, 20, 6, SAFFRON, INK)
    d.line_(cx, top - r * 1.6, cx, top - r * 1.6 - 40, INK, 4)
    d.circle(cx, top - r * 1.6 - 44, 9, SAFFRON, INK)


def landscape(d, horizon=700, city=True):
    sky = d.linear([(0, SKY_TOP), (0.8, mix(SKY_TOP, SKY_LOW, 0.65)), (1, SKY_LOW)])
    d.rect(0, 0, W, horizon + 60, 0, sky, None)
    rays(d, W / 2, horizon - 120, 60, 1300, 24, IVORY_LT, 0.14, 3)
    glow(d, W / 2, horizon - 120, 520, FIRE_CORE, 0.55)
    d.circle(W / 2, horizon - 120, 90, mix(FIRE_CORE, WHITE, 0.4), None)
    for cx, cy, s in ((300, 160, 60), (1500, 120, 70), (1100, 300, 45), (700, 340, 40)):
        cloud(d, cx, cy, s)
    far = mix(LAPIS_LT, SKY_LOW, 0.55)
    d.flat(hills_d(0, [(0, horizon - 120), (400, horizon - 220), (800, horizon - 110), (1300, horizon - 240),
                       (1920, horizon - 120)], w=W, bottom=horizon + 60), far)
    if city:
        skyline(d, 620, horizon - 40, 1.1, mix(LAPIS_LT, SKY_LOW, 0.35))
    d.path(hills_d(0, [(0, horizon - 40), (500, horizon + 10), (1100, horizon - 50), (1920, horizon)], w=W,
                   bottom=H), mix(GRASS, SKY_LOW, 0.3), INK, 2)
    d.path(hills_d(0, [(0, horizon + 60), (700, horizon + 20), (1400, horizon + 80), (1920, horizon + 40)], w=W,
                   bottom=H), GRASS, INK)
    for x, h in ((330, 260), (390, 200), (1530, 280), (1590, 210)):
        cypress(d, x, horizon + 70, h, GRASS_DEEP, GRASS_DK)


def background():
    d = doc(W, H, "mbg")
    landscape(d)
    # Path up to the gate and the field.
    d.path(f"M760 {H}C860 930 1010 860 930 800C880 760 930 735 955 722C990 740 1000 760 975 790"
           f"C1090 870 1020 960 1180 {H}Z", DIRT, INK, 2.4)
    d.flat(f"M1100 {H}C990 960 1060 870 975 800C1010 860 1060 960 1180 {H}Z", DIRT_DK, 0.5)
    for k in range(14):
        x = 40 + k * 140
        flower(d, x, 900 + (k * 37) % 120, 7, [TERRA_LT, IVORY_LT, SAFFRON_LT][k % 3])
    for k in range(8):
        bush(d, 60 + k * 260, 1080, 90 + (k % 3) * 20, GRASS_DEEP, GRASS_DK)
    # Two great towers frame the screen.
    tower(d, 150, 1080, 240, 620, (TURQ, TURQ_DK, TURQ_LT))
    tower(d, 1770, 1080, 240, 620, (LAPIS_LT, LAPIS, mix(LAPIS_LT, WHITE, 0.4)), TURQ)
    return d


def logo():
    """The game's crest: a tiled shield with the citadel, sword and spear crossed behind, an empty
    ribbon for the title that the game writes in Persian."""
    d = doc(760, 300, "logo")
    cx = 380
    glow(d, cx, 120, 200, FIRE_CORE, 0.5)
    # Crossed sword and spear behind the shield.
    d.line_(200, 250, 560, 20, INK, 20)
    d.line_(200, 250, 560, 20, STEEL, 10)
    d.poly([(560, 20), (600, -4), (575, 40)], STEEL_LT, INK)
    d.line_(560, 250, 200, 20, INK, 16)
    d.line_(560, 250, 200, 20, WOOD, 8)
    d.poly([(200, 20), (172, -10), (222, 6)], STEEL, INK)
    d.poly([(214, 30), (240, 28), (226, 48)], TURQ, INK, 2)
    # The shield.
    sh = "M380 20C430 40 470 40 500 30V130C500 200 440 240 380 262C320 240 260 200 260 130V30C290 40 330 40 380 20Z"
    d.add(f'<g transform="translate(0 8)"><path d="{sh}" fill="{SHADOW}" opacity="0.28"/></g>')
    d.path(sh, LAPIS, INK)
    d.flat("M380 22C430 42 470 42 500 32V130C500 200 440 240 380 262Z", LAPIS_DK, 0.8)
    d.path("M380 40C420 56 452 56 478 48V130C478 190 430 222 380 240C330 222 282 190 282 130V48C308 56 340 56 380 40Z",
           None, SAFFRON, 4)
    castle_icon(d, 380, 150, 62)
    # The ribbon where the title goes.
    ribbon(d, cx, 236, 560, 84, (CRIMSON, CRIMSON_DK, CRIMSON_LT))
    for sx in (cx - 250, cx + 250):
        d.poly(star_pts(sx, 236, 14, 6, 8), SAFFRON_LT, None)
    return d


def round_glyph(kind):
    def gear(d, cx, cy, r):
        pts = []
        for i in range(32):
            a = math.radians(i * 11.25)
            rr = r * (1.0 if (i // 2) % 2 == 0 else 0.72)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        d.poly(pts, IVORY_LT, INK, 2.6)
        d.circle(cx, cy, r * 0.32, LAPIS_DK, INK, 2.6)

    def info(d, cx, cy, r):
        d.rect(cx - r * 0.2, cy - r * 0.25, r * 0.4, r * 1.0, r * 0.15, IVORY_LT, INK, 2.6)
        d.circle(cx, cy - r * 0.62, r * 0.24, IVORY_LT, INK, 2.6)

    def star(d, cx, cy, r):
        d.poly(star_pts(cx, cy + r * 0.08, r, r * 0.45, 5), SAFFRON_LT, INK, 2.6)

    def grid(d, cx, cy, r):
        for dx in (-1, 1):
            for dy in (-1, 1):
                col = (TURQ_LT, SAFFRON_LT, TERRA_LT, IVORY_LT)[(dx + 1) + (dy + 1) // 2]
                d.rect(cx + dx * r * 0.45 - r * 0.36, cy + dy * r * 0.45 - r * 0.36, r * 0.72, r * 0.72, r * 0.16,
                       col, INK, 2.6)

    def close(d, cx, cy, r):
        cross(d, cx, cy, r * 1.3)

    def arrow(sign):
        def draw(d, cx, cy, r):
            d.poly([(cx - sign * r * 0.45, cy - r * 0.7), (cx + sign * r * 0.55, cy), (cx - sign * r * 0.45, cy + r * 0.7)],
                   IVORY_LT, INK, 2.6)
        return draw

    return {"gear": gear, "info": info, "star": star, "grid": grid, "close": close, "next": arrow(1),
            "previous": arrow(-1)}[kind]


def toggle(on):
    d = doc(220, 100, "ton" if on else "toff")
    track = (GRASS_DK, GRASS_DEEP, GRASS) if on else (CHAR_LT, CHAR_DK, mix(CHAR_LT, WHITE, 0.2))
    shadow_rr(d, 10, 16, 200, 70, 35, 5)
    bevel_box(d, 10, 14, 200, 70, 35, track, lip=10)
    d.path(round_rect_d(22, 26, 176, 46, 23), None, INK, 2, opacity=0.35)
    kx = 160 if on else 60
    d.circle(kx, 53, 40, SHADOW, None, opacity=SHADOW_OP)
    d.circle(kx, 48, 40, SAFFRON, INK)
    d.circle(kx, 48, 31, IVORY_LT, INK, 2)
    if on:
        tick(d, kx, 50, 20, GRASS_DK)
    else:
        cross(d, kx, 48, 22, CHAR_LT)
    return d


def parchment_panel(w, h, name, rim=LAPIS, ribbon_col=None):
    d = doc(w, h, name)
    top = 30 if ribbon_col else 10
    frame_panel(d, 10, top, w - 20, h - top - 20, IVORY, SAFFRON, rim, 34)
    # A faint girih watermark.
    for j in range(int((h - 120) / 170)):
        for i in range(int((w - 120) / 170)):
            d.poly(star_pts(110 + i * 170, top + 110 + j * 170, 50, 30, 8), IVORY_DK, None, opacity=0.25)
    if ribbon_col:
        ribbon(d, w / 2, top + 20, min(600, w * 0.5), 80, ribbon_col)
    return d


def notice_panel():
    """The panel of messages for the player: parchment in a crimson rim under a warning seal."""
    w, h = 1100, 640
    d = parchment_panel(w, h, "noticep", rim=CRIMSON_DK)
    cx, cy = w / 2, 74
    d.circle(cx, cy + 4, 50, INK, None, opacity=SHADOW_OP)
    d.circle(cx, cy, 50, SAFFRON, INK, 3)
    d.circle(cx, cy, 38, CRIMSON, INK, 2.4)
    d.rect(cx - 6, cy - 24, 12, 30, 6, IVORY, None)
    d.circle(cx, cy + 18, 7, IVORY, None)
    return d


# The enemies standing on each look's chapter picture: the kinds its chapters bring.
CHAPTER_ENEMIES = {"meadow": ("enemy_axe", "enemy_sword", "enemy_spear"),
                   "desert": ("enemy_archer", "enemy_runner", "enemy_sword"),
                   "autumn": ("enemy_axe", "enemy_shield", "enemy_runner"),
                   "snow": ("enemy_shield", "enemy_longbow", "enemy_spear"),
                   "dusk": ("enemy_brute", "enemy_captain", "enemy_longbow")}


def chapter(n=1, look="meadow"):
    """The chapter picture on the level map's card: the citadel at dawn over its lanes, in the
    chapter's look, with the raiders the chapter brings."""
    w, h = 900, 380
    colours = LOOKS[look]
    sky_top, sky_low = colours["sky"]
    ground, ground_dk, _, ground_deep = colours["ground"]
    d = doc(w, h, f"ch{n}")
    frame_panel(d, 8, 8, w - 16, h - 26, sky_top, SAFFRON, LAPIS, 30, corners=True)
    sky = d.linear([(0, sky_top), (1, sky_low)])
    d.rect(24, 24, w - 48, h - 60, 20, sky, None)
    glow(d, 600, 180, 200, colours["sun"], 0.6)
    d.circle(600, 180, 50, mix(colours["sun"], WHITE, 0.4), None)
    skyline(d, 330, 250, 0.8, colours["city"])
    d.path("M24 344V250C200 200 330 215 450 245C600 280 760 220 876 232V344Z", ground, INK, 2.4)
    tree = TREES[colours["trees"]]
    tree_colour = ground_deep if colours["trees"] != "pine" else PINE
    for x in (470, 520, 810):
        tree(d, x, 258, 100, tree_colour, ground_dk)
    place(d, "battle/castle.svg", 40, 36, 170, h - 72, (0.5, 1.0))
    # Defenders hold the field against the raiders coming from the right.
    for name, x, hh in (("swordman", 250, 130), ("spearman", 330, 125), ("arrowman", 190, 120)):
        place(d, f"units/portraits/{name}.svg", x - 60, 340 - hh, 120, hh, (0.5, 1.0))
    for name, x, hh in zip(CHAPTER_ENEMIES[look], (650, 730, 590), (140, 125, 125)):
        place(d, f"units/portraits/{name}.svg", x - 70, 340 - hh, 140, hh, (0.5, 1.0))
    d.path(round_rect_d(24, 24, w - 48, h - 60, 20), None, INK, 3)
    return d


def loading_card():
    d = doc(640, 360, "ldc")
    frame_panel(d, 10, 10, 620, 320, NIGHT, SAFFRON, LAPIS, 30)
    cx, cy = 320, 150
    rays(d, cx, cy, 30, 150, 16, SAFFRON_LT, 0.2, 0)
    rosette(d, cx, cy, 80, SAFFRON, TURQ, INK, 3)
    d.circle(cx, cy, 22, LAPIS_LT, INK, 2.4)
    for i in range(8):
        a = math.radians(i * 45)
        d.circle(cx + 120 * math.cos(a), cy + 120 * math.sin(a), 10 - i, IVORY_LT, INK, 2, opacity=1 - i * 0.1)
    return d


def map_background():
    d = doc(W, H, "map")
    d.rect(0, 0, W, H, 0, mix(IVORY, DIRT_LT, 0.35), None)
    # Parchment edge, shaded.
    d.path(round_rect_d(30, 30, W - 60, H - 60, 40), mix(IVORY, IVORY_LT, 0.4), INK, 4)
    d.path(round_rect_d(46, 46, W - 92, H - 92, 30), None, IVORY_DK, 3)
    # Land masses: a river, hills, groves, the sea of sand on the raiders' side.
    d.path("M30 930C300 890 420 990 700 960C980 930 1100 1010 1400 970C1600 940 1750 990 1890 960V1050H30Z",
           mix(TURQ_LT, IVORY, 0.35), INK, 2.4)
    d.path("M30 950C300 910 420 1000 700 975C980 950 1100 1025 1400 985", None, TURQ_LT, 4, opacity=0.8)
    # Hills keep clear of the page's title and chapter name, centred in the top band.
    for cx, cy, s in ((1270, 160, 0.85), (1500, 150, 1.0), (1820, 330, 0.8)):
        for k in range(3):
            x = cx + (k - 1) * 70 * s
            d.path(f"M{f(x - 60 * s)} {f(cy + 40 * s)}L{f(x)} {f(cy - 50 * s - k % 2 * 15)}L{f(x + 60 * s)} "
                   f"{f(cy + 40 * s)}Z", mix(STONE, GRASS_LT, 0.3), INK, 2.4)
            d.flat(f"M{f(x)} {f(cy - 50 * s - k % 2 * 15)}L{f(x + 60 * s)} {f(cy + 40 * s)}H{f(x + 10 * s)}Z",
                   STONE_DK, 0.6)
    # Groves in the margins, clear of the twenty nodes and their stars.
    for cx, cy in ((200, 560), (1790, 650), (600, 130), (150, 430), (1690, 110)):
        for k in range(4):
            d.circle(cx + (k % 2) * 36 - 18, cy + (k // 2) * 26, 24, GRASS, INK, 2)
            d.circle(cx + (k % 2) * 36 - 24, cy + (k // 2) * 26 - 8, 8, GRASS_LT, None, opacity=0.7)
    # The campaign's trail through the level markers of the menu scene, dashed like an old map.
    pts = [(960 + x, 540 - y) for x, y in MAP_NODES]
    trail = f"M{f(pts[0][0])} {f(pts[0][1])}"
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        trail += f"C{f(x0 + (x1 - x0) * 0.5)} {f(y0)} {f(x1 - (x1 - x0) * 0.5)} {f(y1)} {f(x1)} {f(y1)}"
    d.path(trail, None, IVORY_DK, 22, opacity=0.7)
    d.add(f'<path d="{trail}" fill="none" stroke="{TERRA_DK}" stroke-width="6" stroke-linecap="round" '
          f'stroke-dasharray="4 22"/>')
    # The citadel where the trail starts, the raiders' tents where it ends.
    castle_icon(d, 120, 800, 60)
    for k, (tx, ty) in enumerate(((110, 330), (180, 290), (190, 370))):
        d.poly([(tx - 40, ty + 30), (tx, ty - 34), (tx + 40, ty + 30)], CRIMSON if k != 1 else CHAR, INK, 2.6)
        d.poly([(tx - 8, ty + 30), (tx, ty + 4), (tx + 8, ty + 30)], INK, None)
        d.line_(tx, ty - 34, tx, ty - 54, INK, 3)
        d.poly([(tx, ty - 54), (tx + 20, ty - 48), (tx, ty - 42)], CRIMSON_LT, INK, 1.6)
    # The compass rose.
    rosette(d, 1790, 800, 60, SAFFRON, LAPIS, INK, 3)
    d.poly([(1790, 725), (1801, 800), (1790, 875), (1779, 800)], CRIMSON, INK, 2)
    # Corner girih.
    for x, y in ((60, 60), (W - 60, 60), (60, H - 60), (W - 60, H - 60)):
        rosette(d, x, y, 32, SAFFRON, LAPIS, INK, 2.4)
    return d


def map_node():
    d = doc(120, 120, "node")
    d.circle(60, 65, 50, SHADOW, None, opacity=SHADOW_OP)
    d.poly(star_pts(60, 60, 56, 46, 8, -90 + 22.5), SAFFRON, INK)
    d.circle(60, 60, 40, LAPIS, INK, 2.4)
    d.flat("M28 50A34 34 0 0 1 84 30L78 38A26 26 0 0 0 36 54Z", LAPIS_LT, 0.8)
    return d


def map_flag_won():
    d = doc(90, 50, "won")
    # A turquoise ribbon with a tick: the level is won (its stars are drawn below the node).
    d.path("M6 12H84L76 28L84 44H6L14 28Z", TURQ, INK)
    d.flat("M6 34H80L84 44H6Z", TURQ_DK, 0.8)
    d.path("M34 27L42 35L58 18", None, INK, 9)
    d.path("M34 27L42 35L58 18", None, IVORY_LT, 4.5)
    return d


def map_marker_next():
    d = doc(100, 70, "next")
    d.ellipse(50, 64, 20, 5, SHADOW, None, opacity=SHADOW_OP)
    d.poly([(20, 8), (80, 8), (80, 26), (96, 26), (50, 62), (4, 26), (20, 26)], SAFFRON, INK)
    d.flat(poly_d([(24, 12), (76, 12), (76, 18), (24, 18)]), SAFFRON_LT, 0.9)
    return d


def map_lock():
    d = doc(70, 80, "mlock")
    d.circle(35, 44, 32, NIGHT, INK)
    lock(d, 35, 40, 24)
    return d


def input_field():
    d = doc(640, 100, "input")
    d.path(round_rect_d(6, 6, 628, 84, 22), IVORY_LT, INK)
    d.flat(round_rect_d(9, 9, 622, 16, 8), IVORY_DK, 0.6)
    d.path(round_rect_d(14, 14, 612, 68, 16), None, SAFFRON, 2)
    return d


def tab():
    d = doc(340, 100, "tab")
    d.path("M10 96V40C10 20 24 8 44 8H296C316 8 330 20 330 40V96Z", LAPIS, INK)
    d.flat("M14 90H326V96H14Z", LAPIS_DK)
    d.path("M30 26H310", None, LAPIS_LT, 4, opacity=0.7)
    for cx in (34, 306):
        d.poly(star_pts(cx, 58, 9, 4, 8), SAFFRON, None)
    return d


def tab_mark():
    d = doc(300, 16, "tabm")
    d.path(round_rect_d(2, 2, 296, 12, 6), SAFFRON, INK, 2)
    d.flat(round_rect_d(12, 4, 276, 3, 1.5), SAFFRON_LT)
    return d


def level_frame():
    return plaque(420, 110, "mlev", NIGHT, LAPIS)


def about():
    """The about panel's picture: the crest between the guide and the blacksmith, under an arch."""
    w, h = 640, 360
    d = doc(w, h, "about")
    frame_panel(d, 8, 8, w - 16, h - 26, mix(SKY_TOP, IVORY, 0.5), SAFFRON, TURQ_DK, 28)
    d.path(arch_d(150, 30, 340, 300, 0.7, 0.2), mix(SKY_TOP, IVORY, 0.25), INK, 2.4)
    glow(d, 320, 170, 170, IVORY_LT, 0.8)
    d.path("M24 316C160 280 480 280 616 316V322H24Z", GRASS, INK, 2.4)
    place(d, "menu/logo.svg", 170, 60, 300, 150)
    place(d, "hud/lady.svg", 30, 120, 150, 200, (0.5, 1.0))
    place(d, "units/portraits/blacksmith.svg", 470, 110, 150, 210, (0.5, 1.0))
    return d


def build():
    out = {"menu/background.svg": background(), "menu/logo.svg": logo(), "menu/map_background.svg": map_background(),
           "menu/chapter1.svg": chapter(1),
           **{f"menu/chapter_{look}.svg": chapter(k + 2, look) for k, look in enumerate(("desert", "autumn", "snow", "dusk"))}, "menu/loading.svg": loading_card(), "menu/map_node.svg": map_node(),
           "menu/map_flag_won.svg": map_flag_won(), "menu/map_marker_next.svg": map_marker_next(),
           "menu/map_lock.svg": map_lock(), "menu/input.svg": input_field(), "menu/tab.svg": tab(),
           "menu/tab_mark.svg": tab_mark(), "menu/level_frame.svg": level_frame(),
           "menu/toggle_on.svg": toggle(True), "menu/toggle_off.svg": toggle(False),
           "menu/panel.svg": parchment_panel(1300, 820, "panel"),
           "menu/notice.svg": parchment_panel(700, 420, "notice", rim=TURQ_DK), "menu/about.svg": about(),
           "menu/notice_panel.svg": notice_panel()}
    out["menu/btn_start.svg"] = button(520, 170, GRASS3, "bstart")
    out["menu/btn_green.svg"] = button(260, 100, GRASS3, "bgreen")
    out["menu/btn_red.svg"] = button(440, 110, CRIMSON3, "bred")
    out["menu/btn_wood.svg"] = button(340, 120, WOOD3, "bwood")
    out["menu/btn_setting.svg"] = round_button(120, LAPIS3, "bset", round_glyph("gear"))
    out["menu/btn_about.svg"] = round_button(120, TURQ3, "babout", round_glyph("info"))
    out["menu/btn_rate.svg"] = round_button(120, CRIMSON3, "brate", round_glyph("star"))
    out["menu/btn_othergames.svg"] = round_button(120, WOOD3, "bother", round_glyph("grid"))
    out["menu/btn_close.svg"] = round_button(96, CRIMSON3, "bclose", round_glyph("close"))
    out["menu/btn_page_next.svg"] = round_button(110, WOOD3, "bpnext", round_glyph("next"))
    out["menu/btn_page_previous.svg"] = round_button(110, WOOD3, "bpprev", round_glyph("previous"))
    return out
