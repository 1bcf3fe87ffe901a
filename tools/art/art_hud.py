"""The battle's heads-up display: soldier and power-up bars, counters, buttons, panels and the
tutorial's guide. Pixels of the 1920x1080 interface."""
import math

from uikit import *  # noqa: F401,F403
import art_boss_bar

SOLDIERS = ["arrowman", "swordman", "spearman", "shieldman", "heavyman", "darvenor"]


def icon_doc(size, name, draw, scale=0.42):
    d = doc(size, size, name)
    draw(d, size / 2, size / 2, size * scale)
    return d


def slot_frame():
    d = doc(150, 160, "slot")
    shadow_rr(d, 5, 5, 140, 150, 22, 5)
    d.path(round_rect_d(5, 4, 140, 150, 22), LAPIS, INK)
    d.flat(round_rect_d(8, 120, 134, 31, 14), LAPIS_DK)
    d.path(round_rect_d(14, 12, 122, 104, 14), mix(SKY_TOP, IVORY, 0.55), INK, 2.4)
    d.path(round_rect_d(11, 118, 128, 32, 12), IVORY, INK, 2.4)
    d.flat(round_rect_d(13, 139, 124, 9, 5), IVORY_DK)
    ingot(d, 17, 126, 26, 15)
    d.path(round_rect_d(5, 4, 140, 150, 22), None, INK)
    for cx in (22, 128):
        d.poly(star_pts(cx, 8, 5, 2.5, 4), SAFFRON, None)
    return d


def slot_highlight():
    d = doc(170, 180, "hl")
    for k, a in ((14, 0.12), (10, 0.2), (6, 0.3)):
        d.path(round_rect_d(12, 12, 146, 156, 26), None, FIRE_CORE, k * 1.6, opacity=a)
    d.path(round_rect_d(12, 12, 146, 156, 26), None, INK, 11)
    d.path(round_rect_d(12, 12, 146, 156, 26), None, SAFFRON_LT, 6)
    for cx, cy in ((16, 16), (154, 16), (16, 164), (154, 164)):
        d.poly(star_pts(cx, cy, 13, 5.5, 4), WHITE, INK, 2)
    return d


def shortage():
    d = doc(44, 44, "short")
    d.circle(22, 23.5, 18.5, SHADOW, None, opacity=SHADOW_OP)
    d.circle(22, 22, 18.5, CRIMSON, INK)
    d.flat("M12 19A11 11 0 0 1 31 12L28 15A8 8 0 0 0 15 20Z", CRIMSON_LT, 0.8)
    d.path(round_rect_d(19, 10, 6, 16, 3), IVORY_LT, None)
    d.circle(22, 31.5, 3.4, IVORY_LT, None)
    return d


def portrait(name):
    """A soldier's head and shoulders in a tile window, wider than high so the cost stays clear."""
    d = doc(120, 100, f"p{name}")
    d.path(round_rect_d(4, 3, 112, 94, 16), mix(SKY_TOP, IVORY, 0.45), None)
    glow(d, 60, 40, 54, IVORY_LT, 0.9)
    d.flat(hills_simple(4, 74, 112, 27), mix(GRASS, SKY_LOW, 0.3))
    portrait_crop(d, name, 6, 6, 108, 94, show=0.56)
    d.path(round_rect_d(4, 3, 112, 94, 16), None, INK, 2.4)
    return d


def hills_simple(x, y, w, h):
    return (f"M{f(x)} {f(y + h)}V{f(y + h * 0.3)}C{f(x + w * 0.3)} {f(y - h * 0.2)} {f(x + w * 0.6)} {f(y + h * 0.5)} "
            f"{f(x + w)} {f(y + h * 0.1)}V{f(y + h)}Z")


def powerup_frame():
    d = doc(140, 140, "pf")
    d.circle(70, 74, 63, SHADOW, None, opacity=SHADOW_OP)
    d.circle(70, 70, 63, SAFFRON, INK)
    d.circle(70, 70, 53, TERRA_DK, INK, sw=2.4)
    d.circle(70, 66, 50, TERRA, None)
    glow(d, 70, 62, 46, FIRE_CORE, 0.35)
    for i in range(8):
        a = math.radians(i * 45 - 90)
        d.poly(star_pts(70 + 58 * math.cos(a), 70 + 58 * math.sin(a), 4.5, 2, 4), SAFFRON_LT, None)
    d.path("M32 46A46 46 0 0 1 100 28", None, TERRA_LT, 4, opacity=0.8)
    return d


def powerup_icon(kind):
    d = doc(110, 110, f"pu{kind}")
    if kind == "fire":
        glow(d, 55, 62, 50, FIRE_MID, 0.55)
        place(d, "units/fire.svg", 12, 8, 86, 94, (0.5, 1.0))
    elif kind == "arrows":
        glow(d, 55, 58, 50, FIRE_MID, 0.45)
        inner, pw, ph = load_svg("units/volley_arrow.svg")
        for cx, cy, s in ((36, 40, 0.8), (62, 30, 0.9), (74, 64, 0.85), (46, 72, 0.75)):
            sc = 78 * s / max(pw, ph)
            d.add(f'<g transform="translate({f(cx)} {f(cy)}) rotate(55) scale({f(sc)}) '
                  f'translate({f(-pw / 2)} {f(-ph / 2)})">{inner}</g>')
    else:
        place(d, "units/portraits/horse.svg", 2, 10, 106, 92)
    return d


def war_chest():
    """The war chest's button: a dark plaque, an iron-banded chest spilling coins at the left, an
    ingot and a coin at the right where the game writes what one use gives and what it costs."""
    d = doc(260, 150, "wchest")
    shadow_rr(d, 4, 8, 252, 136, 26, 5)
    d.path(round_rect_d(4, 4, 252, 136, 26), NIGHT, INK)
    d.path(round_rect_d(11, 11, 238, 122, 20), None, SAFFRON, 2, opacity=0.85)
    d.path("M150 24V120", None, SAFFRON_DK, 2, opacity=0.6)
    glow(d, 76, 80, 62, FIRE_CORE, 0.25)
    # The chest: a wooden box under a rounded lid, two iron bands and a gold lock plate.
    d.rect(30, 70, 94, 52, 6, WOOD, INK)
    d.flat(round_rect_d(32, 106, 90, 14, 4), WOOD_DK)
    d.path("M30 72V58A47 24 0 0 1 124 58V72Z", WOOD_LT, INK)
    d.flat("M36 66V59A41 19 0 0 1 118 59V66Z", WOOD, 0.8)
    for x in (44, 102):
        d.rect(x, 40, 9, 82, 2, IRON, INK, sw=2)
    d.path("M30 72H124", None, INK, 3)
    d.rect(68, 64, 18, 22, 3, SAFFRON, INK, sw=2)
    d.circle(77, 73, 3, INK, None)
    # Coins spilling over the front.
    for cx, cy, r in ((30, 120, 11), (48, 126, 10), (124, 118, 12), (108, 127, 9)):
        coin(d, cx, cy, r)
    d.poly(star_pts(116, 44, 9, 2.4, 4), WHITE, None, opacity=0.9)
    iron(d, 226, 48, 18)
    coin(d, 226, 102, 17)
    return d


def stock_badge():
    d = doc(60, 44, "stock")
    d.path(round_rect_d(3, 5, 54, 36, 18), SHADOW, None, opacity=SHADOW_OP)
    d.path(round_rect_d(3, 3, 54, 36, 18), NIGHT, INK)
    d.path(round_rect_d(6, 6, 48, 30, 15), None, SAFFRON, 2)
    return d


def pill(w, h, name, body=NIGHT, socket=LAPIS, trim=SAFFRON):
    """A counter plaque: a dark pill with a round socket for its icon at the left."""
    d = doc(w, h, name)
    r = h / 2 - 6
    d.path(round_rect_d(h * 0.3, 10, w - h * 0.3 - 6, h - 18, (h - 18) / 2), SHADOW, None, opacity=SHADOW_OP)
    d.path(round_rect_d(h * 0.3, 6, w - h * 0.3 - 6, h - 18, (h - 18) / 2), body, INK)
    d.path(round_rect_d(h * 0.3 + 6, 11, w - h * 0.3 - 18, h - 28, (h - 28) / 2), None, trim, 2, opacity=0.8)
    d.circle(h / 2, h / 2 + 3, r, SHADOW, None, opacity=SHADOW_OP)
    d.circle(h / 2, h / 2, r, trim, INK)
    d.circle(h / 2, h / 2, r * 0.8, socket, INK, sw=2)
    return d


def plaque(w, h, name, body, rim, trim=SAFFRON, emblem=None):
    """A title plaque with pointed ends, like a tile cartouche."""
    d = doc(w, h, name)
    m, t = 6, h * 0.32

    def shape(inset):
        x0, x1, y0, y1 = m + inset, w - m - inset, m + inset, h - m - 6 - inset
        cy = (y0 + y1) / 2
        return (f"M{f(x0 + t)} {f(y0)}H{f(x1 - t)}L{f(x1)} {f(cy)}L{f(x1 - t)} {f(y1)}H{f(x0 + t)}L{f(x0)} {f(cy)}Z")
    d.add(f'<g transform="translate(0 5)"><path d="{shape(0)}" fill="{SHADOW}" opacity="0.28"/></g>')
    d.path(shape(0), rim, INK)
    d.path(shape(9), body, INK, 2)
    d.path(shape(4.5), None, trim, 2)
    for cx in (m + t * 0.55, w - m - t * 0.55):
        d.poly(star_pts(cx, (h - 6) / 2, h * 0.13, h * 0.065, 8), trim, None)
    if emblem:
        emblem(d)
    return d


def crossed_swords(d, cx, cy, r):
    for s in (-1, 1):
        d.line_(cx - s * r * 0.75, cy + r * 0.75, cx + s * r * 0.7, cy - r * 0.7, INK, r * 0.34)
        d.line_(cx - s * r * 0.75, cy + r * 0.75, cx + s * r * 0.7, cy - r * 0.7, STEEL, r * 0.18)
        d.line_(cx - s * r * 0.62, cy + r * 0.3, cx - s * r * 0.25, cy + r * 0.68, INK, r * 0.32)
        d.line_(cx - s * r * 0.62, cy + r * 0.3, cx - s * r * 0.25, cy + r * 0.68, SAFFRON, r * 0.16)


def glyph_pause(d, cx, cy, r):
    for dx in (-0.38, 0.38):
        d.rect(cx + dx * r - r * 0.2, cy - r * 0.62, r * 0.4, r * 1.24, r * 0.12, IVORY_LT, INK)


def glyph_play(d, cx, cy, r):
    d.poly([(cx - r * 0.45, cy - r * 0.7), (cx + r * 0.75, cy), (cx - r * 0.45, cy + r * 0.7)], IVORY_LT, INK)


def chevrons(n, colour=IVORY_LT):
    def draw(d, cx, cy, r):
        w = r * 0.55
        total = w * (n - 1) * 0.75 + w
        x0 = cx - total / 2
        for i in range(n):
            x = x0 + i * w * 0.75
            d.poly([(x, cy - r * 0.62), (x + w, cy), (x, cy + r * 0.62), (x + w * 0.35, cy)], colour, INK, 2.6)
    return draw


def dark_panel(w, h, name, body, rim, ribbon_colours, title_y=None, bursts=False):
    d = doc(w, h, name)
    top = 70
    if bursts:
        rays(d, w / 2, top + 40, 40, 330, 18, FIRE_CORE, 0.18, 5)
        glow(d, w / 2, top + 40, 260, FIRE_CORE, 0.35)
    frame_panel(d, 20, top, w - 40, h - top - 20, body, SAFFRON, rim, 34)
    # An inset band for the rows of counters or buttons.
    d.path(round_rect_d(70, top + 130, w - 140, h - top - 240, 24), mix(body, INK, 0.3), INK, 2)
    d.path(round_rect_d(78, top + 138, w - 156, h - top - 256, 18), None, mix(body, WHITE, 0.18), 2)
    ribbon(d, w / 2, top + 30 if title_y is None else title_y, w * 0.7, 110, ribbon_colours)
    return d


def panel_victory():
    # The stars of the result are pictures of their own (star_on, star_off) laid over the burst.
    return dark_panel(820, 660, "vict", NIGHT, LAPIS, (TURQ_DK, mix(TURQ_DK, INK, 0.4), TURQ), bursts=True)


def star(on):
    """A result star: gold when earned, a dark hollow when not."""
    d = doc(100, 100, "staron" if on else "staroff")
    cx, cy, r = 50, 52, 44
    d.poly(star_pts(cx, cy + 4, r, r * 0.45, 5), SHADOW, None, opacity=SHADOW_OP)
    if on:
        d.poly(star_pts(cx, cy, r, r * 0.45, 5), SAFFRON, INK)
        d.flat(poly_d(star_pts(cx - r * 0.08, cy - r * 0.08, r * 0.45, r * 0.2, 5)), SAFFRON_LT)
    else:
        d.poly(star_pts(cx, cy, r, r * 0.45, 5), mix(NIGHT, INK, 0.3), INK)
        d.flat(poly_d(star_pts(cx, cy + 2, r * 0.62, r * 0.28, 5)), mix(NIGHT, WHITE, 0.12))
    return d


def panel_ending():
    """The closing panel: a night-blue panel under a turquoise ribbon, the citadel's gate open
    under a crescent, stars over it."""
    d = dark_panel(1100, 760, "end", NIGHT, LAPIS, (SAFFRON_DK, mix(SAFFRON_DK, INK, 0.4), SAFFRON), bursts=True)
    for k, (cx, cy, r) in enumerate(((150, 120, 16), (950, 130, 20), (230, 620, 12), (880, 640, 14), (120, 420, 10),
                                     (990, 420, 12))):
        d.poly(star_pts(cx, cy, r, r * 0.45, 5), SAFFRON_LT if k % 2 == 0 else IVORY_LT, INK, 1.6)
    return d


def panel_defeat():
    d = dark_panel(820, 660, "def", mix(CHAR_DK, CRIMSON_DK, 0.25), CHAR, (CRIMSON, CRIMSON_DK, CRIMSON_LT))
    # A broken sword under the ribbon.
    d.line_(330, 40, 395, 22, INK, 16)
    d.line_(330, 40, 395, 22, STEEL, 8)
    d.line_(430, 20, 495, 36, INK, 16)
    d.line_(430, 20, 495, 36, STEEL_DK, 8)
    d.line_(305, 30, 318, 56, INK, 12)
    d.line_(305, 30, 318, 56, SAFFRON, 6)
    return d


def panel_pause():
    return dark_panel(780, 720, "pause", NIGHT, LAPIS, (LAPIS, LAPIS_DK, LAPIS_LT))


def panel_tutorial():
    w, h = 1300, 460
    d = doc(w, h, "tut")
    frame_panel(d, 12, 12, w - 24, h - 30, IVORY, SAFFRON, LAPIS, 30)
    # A niche on the right where the guide stands.
    d.path(arch_d(w - 320, 40, 290, h - 84, 0.75, 0.2), mix(TURQ, IVORY, 0.55), INK, 2.4)
    d.path(arch_d(w - 305, 58, 260, h - 110, 0.75, 0.2), None, TURQ_DK, 2, )
    girih_band(d, 40, h - 64, w - 380, 22, mix(IVORY, IVORY_DK, 0.5), TURQ, SAFFRON, None, None)
    return d


def panel_loading():
    w, h = 1920, 1080
    d = doc(w, h, "load")
    sky = d.linear([(0, mix(LAPIS_DK, INK, 0.35)), (0.7, LAPIS), (1, mix(LAPIS, TURQ, 0.4))])
    d.rect(0, 0, w, h, 0, sky, None)
    # A quiet field of eight-point stars.
    for j in range(7):
        for i in range(12):
            cx = 80 + i * 160 + (j % 2) * 80
            cy = 70 + j * 160
            d.poly(star_pts(cx, cy, 44, 26, 8), LAPIS_LT, None, opacity=0.16)
            d.poly(star_pts(cx, cy, 16, 9, 8), SAFFRON, None, opacity=0.18)
    # The citadel's silhouette on the horizon.
    base = 1080
    sil = mix(LAPIS_DK, INK, 0.5)
    d.flat(f"M0 {base}V930H300V860H340V930H520V880C560 800 640 800 680 880V930H900V760H940V700L960 660L980 700"
           f"V760H1020V930H1200V870C1260 770 1380 770 1440 870V930H1620V860H1660V930H1920V{base}Z", sil)
    d.rect(0, 410, w, 260, 0, INK, None, opacity=0.35)
    d.rect(0, 402, w, 6, 0, SAFFRON, None, opacity=0.9)
    d.rect(0, 672, w, 6, 0, SAFFRON, None, opacity=0.9)
    return d


def lady():
    """The tutorial's guide: a young lady of the citadel in a lapis robe and a turquoise scarf."""
    d = doc(300, 420, "lady")
    # Robe and shoulders.
    d.path("M40 420C40 320 70 262 150 252C230 262 262 320 262 420Z", LAPIS, INK)
    d.flat("M190 262C236 280 258 330 262 420H205C210 350 205 300 190 262Z", LAPIS_DK)
    d.path("M118 258L150 330L182 258", None, SAFFRON, 5)
    d.path("M150 330V420", None, SAFFRON, 4)
    for y in (350, 380, 410):
        d.circle(150, y, 5, SAFFRON_LT, INK, 1.6)
    # The hand raised in greeting, at her right (picture's left).
    d.path("M70 330C52 300 48 262 58 240", None, INK, 34)
    d.path("M70 330C52 300 48 262 58 240", None, LAPIS, 28)
    d.path("M46 238C40 214 50 196 60 200C64 186 78 190 76 204C84 200 88 214 80 224C80 236 72 246 60 246C52 246 48 242 "
           "46 238Z", SKIN, INK, 2.6)
    d.rect(44, 242, 30, 10, 4, SAFFRON, INK, 2)
    # Scarf falling behind the head.
    d.path("M82 130C70 200 66 250 84 290C120 300 180 300 216 290C234 250 230 200 218 130Z", TURQ_DK, INK)
    # Face, big and round like the soldiers'.
    d.ellipse(150, 150, 68, 74, SKIN, INK)
    d.flat("M186 96C214 118 222 170 200 205C190 218 176 222 162 222C196 196 204 140 186 96Z", SKIN_DK, 0.7)
    # Hair fringe and the scarf over it.
    d.path("M84 140C86 96 116 70 150 70C190 70 218 98 218 140C200 118 176 106 150 106C124 106 100 118 84 140Z",
           HAIR, INK, 2.6)
    d.path("M72 150C68 88 108 52 150 52C196 52 234 88 230 150C222 108 192 84 150 84C110 84 80 108 72 150Z",
           TURQ, INK)
    d.path("M92 100C110 74 132 66 150 66C170 66 188 72 204 86", None, TURQ_LT, 4, opacity=0.9)
    girih_band(d, 96, 72, 108, 12, SAFFRON, IVORY_LT, TURQ, None, None)
    d.circle(150, 62, 8, SAFFRON_LT, INK, 2)
    # Eyes, brows, nose, smile, cheeks.
    for ex in (124, 176):
        d.ellipse(ex, 156, 8, 10, INK, None)
        d.circle(ex + 2.5, 152, 3, WHITE, None)
        d.path(f"M{ex - 12} 136Q{ex} 128 {ex + 12} 136", None, HAIR, 4)
    d.path("M150 160Q146 172 152 176", None, SKIN_DK, 2.6)
    d.path("M132 190Q150 204 168 190", None, INK, 3.4)
    d.path("M137 192Q150 200 163 192", TERRA_LT, None)
    for cx in (108, 192):
        d.ellipse(cx, 182, 12, 7, TERRA_LT, None, opacity=0.55)
    d.circle(98, 178, 5, SAFFRON, INK, 1.6)
    return d


def build():
    out = {"hud/slot_frame.svg": slot_frame(), "hud/slot_highlight.svg": slot_highlight(),
           "hud/shortage.svg": shortage(), "hud/powerup_frame.svg": powerup_frame(),
           "hud/stock_badge.svg": stock_badge(), "hud/war_chest.svg": war_chest()}
    for name in SOLDIERS:
        out[f"hud/portrait_{name}.svg"] = portrait(name)
    for kind in ("fire", "arrows", "horse"):
        out[f"hud/powerup_{kind}.svg"] = powerup_icon(kind)
    out["hud/icon_iron.svg"] = icon_doc(80, "iiron", iron, 0.4)
    out["hud/icon_coin.svg"] = icon_doc(90, "icoin", coin, 0.42)
    out["hud/icon_gem.svg"] = icon_doc(90, "igem", gem, 0.44)
    out["hud/icon_castle.svg"] = icon_doc(80, "icastle", castle_icon, 0.38)
    out["hud/iron_frame.svg"] = pill(260, 100, "ironf")
    out["hud/castle_badge.svg"] = pill(260, 100, "castf", socket=TURQ_DK)
    out["hud/level_frame.svg"] = plaque(320, 100, "levf", NIGHT, LAPIS)
    out["hud/enemy_count.svg"] = plaque(260, 100, "enf", mix(CHAR_DK, CRIMSON_DK, 0.3), CRIMSON,
                                        emblem=lambda d: crossed_swords(d, 196, 47, 24))
    out["hud/btn_pause.svg"] = round_button(120, LAPIS3, "bpause", glyph_pause)
    out["hud/btn_play.svg"] = round_button(120, TURQ3, "bplay", glyph_play)
    out["hud/btn_speed.svg"] = round_button(120, LAPIS3, "bspeed", chevrons(2))
    out["hud/btn_speed_x1.svg"] = round_button(120, LAPIS3, "bx1", chevrons(1))
    out["hud/btn_speed_x3.svg"] = round_button(120, SAFFRON3, "bx3", chevrons(3, IVORY_LT), ring=SAFFRON_LT)
    out["hud/btn_long.svg"] = button(309, 98, (TURQ_DK, mix(TURQ_DK, INK, 0.45), TURQ), "blong")
    out["hud/panel_victory.svg"] = panel_victory()
    out["hud/star_on.svg"] = star(True)
    out["hud/star_off.svg"] = star(False)
    out["hud/panel_ending.svg"] = panel_ending()
    out["hud/panel_defeat.svg"] = panel_defeat()
    out["hud/panel_pause.svg"] = panel_pause()
    out["hud/panel_tutorial.svg"] = panel_tutorial()
    out["hud/panel_loading.svg"] = panel_loading()
    out["hud/lady.svg"] = lady()
    out.update(art_boss_bar.build())
    return out
