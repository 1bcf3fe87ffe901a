"""The shop: its hall, item cards, upgrade pop-up pieces, currency packs and offer badges."""
import math

from uikit import *  # noqa: F401,F403
from art_hud import crossed_swords, dark_panel, pill

W, H = 1920, 1080
SOLDIERS = ["arrowman", "swordman", "spearman", "shieldman", "heavyman", "darvenor", "blacksmith"]


def background():
    """The armoury hall: terracotta walls, tiled arches, lamps and weapon racks."""
    d = doc(W, H, "shbg")
    d.rect(0, 0, W, H, 0, mix(TERRA, IVORY_DK, 0.35), None)
    d.rect(0, 820, W, 260, 0, mix(WOOD_DK, INK, 0.2), None)
    for k in range(12):
        d.line_(0, 840 + k * 22, W, 840 + k * 22, WOOD_DK, 2, opacity=0.5)
    girih_band(d, 0, 790, W, 40, LAPIS, SAFFRON, TURQ_LT)
    girih_band(d, 0, 0, W, 50, TURQ_DK, SAFFRON, IVORY)
    for i in range(5):
        cx = 192 + i * 384
        d.path(arch_d(cx - 150, 120, 300, 670, 0.7, 0.2), mix(TERRA_DK, INK, 0.15), INK)
        d.path(arch_d(cx - 128, 144, 256, 646, 0.7, 0.2), mix(LAPIS_DK, INK, 0.25), INK, 2)
        d.path(arch_d(cx - 164, 106, 328, 684, 0.7, 0.2), None, SAFFRON, 3, opacity=0.8)
        # A lamp hanging in each arch.
        d.line_(cx, 50, cx, 250, INK, 2.4)
        glow(d, cx, 290, 120, FIRE_CORE, 0.45)
        d.path(f"M{cx - 26} 262H{cx + 26}L{cx + 18} 310C{cx + 10} 326 {cx - 10} 326 {cx - 18} 310Z", SAFFRON, INK)
        d.path(f"M{cx - 14} 270H{cx + 14}L{cx + 10} 300H{cx - 10}Z", FIRE_CORE, None)
        # Weapons on racks between the arches.
        if i < 4:
            rx = cx + 192
            d.rect(rx - 40, 420, 80, 14, 4, WOOD, INK, 2.4)
            d.line_(rx - 20, 300, rx - 20, 700, INK, 10)
            d.line_(rx - 20, 300, rx - 20, 700, WOOD_LT, 5)
            d.poly([(rx - 20, 270), (rx - 8, 305), (rx - 32, 305)], STEEL, INK, 2.4)
            d.path(f"M{rx + 20} 320C{rx + 40} 380 {rx + 40} 460 {rx + 20} 560", None, INK, 12)
            d.path(f"M{rx + 20} 320C{rx + 40} 380 {rx + 40} 460 {rx + 20} 560", None, STEEL, 6)
            d.circle(rx, 620, 44, LAPIS, INK)
            d.poly(star_pts(rx, 620, 28, 12, 8), SAFFRON, None)
    d.rect(0, 0, W, H, 0, INK, None, opacity=0.18)
    return d


def item_card():
    """The shop's item card: an ivory card under a lapis title band."""
    w, h = 760, 720
    d = doc(w, h, "card")
    frame_panel(d, 10, 10, w - 20, h - 30, IVORY, SAFFRON, LAPIS, 32)
    d.path(round_rect_d(40, 36, w - 80, 96, 20), LAPIS_DK, INK, 2.4)
    girih_band(d, 60, 112, w - 120, 14, LAPIS, SAFFRON, TURQ_LT, None, None)
    for j in range(3):
        for i in range(4):
            d.poly(star_pts(140 + i * 160, 250 + j * 150, 46, 28, 8), IVORY_DK, None, opacity=0.22)
    return d


def frame_dark(w, h, name, rim=LAPIS):
    d = doc(w, h, name)
    frame_panel(d, 8, 8, w - 16, h - 24, NIGHT, SAFFRON, rim, 28)
    d.path(round_rect_d(34, 34, w - 68, h * 0.56, 20), mix(NIGHT, LAPIS, 0.45), INK, 2)
    glow(d, w / 2, 34 + h * 0.28, min(w, h) * 0.4, TURQ_LT, 0.3)
    return d


def soldier_picture(name):
    d = doc(420, 460, f"s{name}")
    glow(d, 210, 230, 210, IVORY_LT, 0.5)
    d.ellipse(210, 430, 150, 26, SHADOW, None, opacity=0.35)
    d.ellipse(210, 424, 150, 26, mix(STONE, IVORY, 0.3), INK)
    d.ellipse(210, 420, 120, 17, STONE_LT, None)
    place(d, f"units/portraits/{name}.svg", 20, 20, 380, 400, (0.5, 1.0))
    return d


def power_picture(kind):
    d = doc(260, 300, f"pw{kind}")
    d.path(arch_d(10, 10, 240, 280, 0.7, 0.2), mix(SKY_TOP, IVORY, 0.4), INK)
    glow(d, 130, 170, 120, FIRE_CORE if kind in ("fire", "volley") else IVORY_LT, 0.7)
    d.path("M12 250C80 220 180 240 248 228V288H12Z", GRASS, INK, 2.4)
    if kind == "fire":
        place(d, "units/fire.svg", 40, 90, 180, 180, (0.5, 1.0))
    elif kind == "volley":
        inner, pw, ph = load_svg("units/volley_arrow.svg")
        for cx, cy, s in ((80, 100, 1.0), (150, 80, 1.1), (190, 150, 1.0), (110, 170, 0.9), (60, 210, 0.8)):
            sc = 120 * s / max(pw, ph)
            d.add(f'<g transform="translate({f(cx)} {f(cy)}) rotate(60) scale({f(sc)}) '
                  f'translate({f(-pw / 2)} {f(-ph / 2)})">{inner}</g>')
    elif kind == "horse":
        place(d, "units/portraits/horse.svg", 16, 70, 228, 200, (0.5, 1.0))
    else:
        castle_icon(d, 130, 170, 78)
        for i in range(5):
            d.poly(star_pts(50 + i * 40, 56, 12, 5, 5), SAFFRON, INK, 2)
    d.path(arch_d(10, 10, 240, 280, 0.7, 0.2), None, INK)
    d.path(arch_d(22, 22, 216, 262, 0.7, 0.2), None, SAFFRON, 3)
    return d


def arrow(direction):
    w, h = (110, 130) if direction != "up" else (60, 50)
    d = doc(w, h, f"ar{direction}")
    if direction == "up":
        pts = [(30, 4), (56, 28), (42, 28), (42, 46), (18, 46), (18, 28), (4, 28)]
        d.poly(pts, GRASS_DK, INK, 2.6)
        d.flat(poly_d([(30, 10), (46, 25), (14, 25)]), GRASS_LT, 0.8)
        return d
    pts = [(18, 65), (86, 12), (96, 24), (54, 65), (96, 106), (86, 118)]
    if direction == "right":
        pts = [(w - x, y) for x, y in pts]
    sh = [(x, y + 6) for x, y in pts]
    d.poly(sh, SHADOW, None, opacity=SHADOW_OP)
    d.poly(pts, SAFFRON, INK, 4)
    d.poly([(x * 0.9 + w * 0.05, y * 0.85 + 10) for x, y in pts], SAFFRON_LT, None, opacity=0.5)
    return d


def dot(on):
    d = doc(40, 40, "don" if on else "doff")
    if on:
        d.poly(star_pts(20, 20, 18, 11, 8), SAFFRON, INK, 2.4)
        d.circle(20, 20, 6, SAFFRON_LT, None)
    else:
        d.circle(20, 20, 10, mix(IVORY_DK, CHAR, 0.3), INK, 2.4)
    return d


def levelup_glow():
    d = doc(500, 500, "lvg")
    rays(d, 250, 250, 40, 250, 20, SAFFRON_LT, 0.35, 0)
    glow(d, 250, 250, 240, FIRE_CORE, 0.8)
    for i in range(8):
        a = math.radians(i * 45 + 20)
        d.poly(star_pts(250 + 170 * math.cos(a), 250 + 170 * math.sin(a), 14, 4, 4), WHITE, None, opacity=0.9)
    return d


def coin_pile(n, gems=0, name="pk"):
    """A pack picture: n coins in a heap, with gems shown in front when given."""
    d = doc(200, 170, name)
    glow(d, 100, 90, 95, FIRE_CORE if not gems else TURQ_LT, 0.5)
    d.ellipse(100, 150, 80, 14, SHADOW, None, opacity=SHADOW_OP)
    spots = [(100, 120), (66, 128), (134, 128), (84, 100), (118, 100), (100, 78), (46, 140), (154, 140), (70, 74),
             (130, 74), (100, 52), (40, 108), (160, 108)]
    for x, y in spots[:n]:
        coin(d, x, y, 24)
    for i in range(gems):
        gx = 100 + (i - (gems - 1) / 2) * 44
        gem(d, gx, 132 - (i % 2) * 14, 24)
    return d


def gem_pile(n, name):
    d = doc(200, 170, name)
    glow(d, 100, 90, 95, TURQ_LT, 0.55)
    d.ellipse(100, 150, 80, 14, SHADOW, None, opacity=SHADOW_OP)
    spots = [(100, 118), (62, 128), (138, 128), (82, 92), (118, 92), (100, 64), (40, 140), (160, 140), (60, 96),
             (140, 96)]
    for x, y in spots[:n]:
        gem(d, x, y, 26)
    return d


def chest(name, gems):
    d = doc(200, 170, name)
    glow(d, 100, 70, 100, FIRE_CORE, 0.6)
    d.ellipse(100, 156, 84, 12, SHADOW, None, opacity=SHADOW_OP)
    heap = ((70, 60), (100, 48), (130, 60)) if not gems else ((56, 62), (84, 50), (116, 50), (144, 62), (100, 34))
    for x, y in heap:
        coin(d, x, y, 20)
    if gems:
        for gx, gy in ((72, 40), (128, 40), (100, 16)):
            gem(d, gx, gy, 18)
    d.path("M26 80H174V150H26Z", WOOD, INK)
    d.path("M26 80C26 40 174 40 174 80Z", WOOD_LT, INK)
    d.flat("M130 84H171V147H130Z", WOOD_DK, 0.7)
    for x in (40, 160):
        d.rect(x - 7, 62, 14, 88, 3, SAFFRON, INK, 2.4)
    d.rect(86, 86, 28, 30, 5, SAFFRON, INK, 2.4)
    d.circle(100, 98, 4, INK, None)
    return d


def badge(name, colours, draw):
    d = doc(150, 150, name)
    base, dark, light = colours
    d.poly(star_pts(75, 80, 70, 58, 16), SHADOW, None, opacity=SHADOW_OP)
    d.poly(star_pts(75, 75, 70, 58, 16), base, INK)
    d.circle(75, 75, 48, dark, INK, 2.4)
    d.circle(75, 75, 42, None, light, 2.4)
    draw(d, 75, 75)
    return d


def heart(d, cx, cy):
    d.path(f"M{cx} {cy + 28}C{cx - 40} {cy} {cx - 34} {cy - 30} {cx - 14} {cy - 28}C{cx - 4} {cy - 27} {cx} {cy - 20} "
           f"{cx} {cy - 14}C{cx} {cy - 20} {cx + 4} {cy - 27} {cx + 14} {cy - 28}C{cx + 34} {cy - 30} {cx + 40} {cy} "
           f"{cx} {cy + 28}Z", CRIMSON_LT, INK, 2.6)
    d.flat(f"M{cx - 20} {cy - 14}C{cx - 22} {cy - 22} {cx - 14} {cy - 24} {cx - 8} {cy - 20}Z", WHITE, 0.7)


def hourglass(d, cx, cy):
    d.rect(cx - 24, cy - 34, 48, 8, 3, WOOD, INK, 2.4)
    d.rect(cx - 24, cy + 26, 48, 8, 3, WOOD, INK, 2.4)
    d.path(f"M{cx - 18} {cy - 26}H{cx + 18}C{cx + 18} {cy - 6} {cx + 4} {cy - 4} {cx + 4} {cy}C{cx + 4} {cy + 4} "
           f"{cx + 18} {cy + 6} {cx + 18} {cy + 26}H{cx - 18}C{cx - 18} {cy + 6} {cx - 4} {cy + 4} {cx - 4} {cy}"
           f"C{cx - 4} {cy - 4} {cx - 18} {cy - 6} {cx - 18} {cy - 26}Z", IVORY_LT, INK, 2.4)
    d.flat(f"M{cx - 12} {cy + 24}C{cx - 10} {cy + 14} {cx + 10} {cy + 14} {cx + 12} {cy + 24}Z", SAFFRON)
    d.flat(f"M{cx - 10} {cy - 18}H{cx + 10}C{cx + 8} {cy - 10} {cx - 8} {cy - 10} {cx - 10} {cy - 18}Z", SAFFRON)


def clock(d, cx, cy):
    d.circle(cx, cy, 30, IVORY_LT, INK, 2.6)
    d.line_(cx, cy, cx, cy - 20, INK, 4)
    d.line_(cx, cy, cx + 14, cy + 6, INK, 4)
    for i in range(12):
        a = math.radians(i * 30)
        d.circle(cx + 24 * math.cos(a), cy + 24 * math.sin(a), 2, INK, None)


def gift(d, cx, cy):
    d.rect(cx - 28, cy - 10, 56, 40, 4, CRIMSON, INK, 2.4)
    d.rect(cx - 32, cy - 22, 64, 14, 4, CRIMSON_LT, INK, 2.4)
    d.rect(cx - 6, cy - 22, 12, 52, 2, SAFFRON, INK, 2)
    d.path(f"M{cx} {cy - 22}C{cx - 24} {cy - 44} {cx - 30} {cy - 22} {cx} {cy - 22}C{cx + 30} {cy - 22} {cx + 24} "
           f"{cy - 44} {cx} {cy - 22}Z", SAFFRON, INK, 2)


def special_banner():
    d = doc(420, 200, "spec")
    rays(d, 210, 100, 20, 220, 14, SAFFRON_LT, 0.25, 0)
    d.path("M20 60H400L380 110L400 160H20L40 110Z", CRIMSON, INK)
    d.flat("M20 130H390L400 160H20Z", CRIMSON_DK, 0.8)
    d.path("M36 72H384", None, CRIMSON_LT, 4, opacity=0.8)
    for cx in (60, 360):
        d.poly(star_pts(cx, 110, 20, 9, 8), SAFFRON_LT, INK, 2)
    return d


def build():
    out = {"shop/background.svg": background(), "shop/card.svg": item_card(),
           "shop/soldier_frame.svg": frame_dark(600, 640, "sfr"), "shop/power_frame.svg": frame_dark(340, 700, "pfr"),
           "shop/pack_frame.svg": frame_dark(340, 300, "pkf", TURQ_DK), "shop/wallet.svg": wallet(),
           "shop/arrow_left.svg": arrow("left"), "shop/arrow_right.svg": arrow("right"), "shop/arrow_up.svg": arrow("up"),
           "shop/btn_buy.svg": button(280, 110, GRASS3, "bbuy"),
           "shop/btn_upgrade.svg": button(380, 120, (TERRA, TERRA_DK, TERRA_LT), "bup"),
           "shop/btn_done.svg": button(280, 110, TURQ3, "bdone"),
           "shop/coin.svg": icon(80, coin, 0.42, "scoin"), "shop/gem.svg": icon(80, gem, 0.44, "sgem"),
           "shop/lock.svg": lock_big(), "shop/tick.svg": tick_badge(),
           "shop/dot_on.svg": dot(True), "shop/dot_off.svg": dot(False), "shop/levelup_glow.svg": levelup_glow(),
           "shop/pack_special.svg": special_banner(), "shop/upgrade_popup.svg": upgrade_popup()}
    for name in SOLDIERS:
        out[f"shop/soldier_{name}.svg"] = soldier_picture(name)
    for kind in ("fire", "volley", "horse", "castle"):
        out[f"shop/power_{kind}.svg"] = power_picture(kind)
    # Ten currency packs: coins and gems in four sizes each, and two chests of both.
    out["shop/pack_coins_s.svg"] = coin_pile(3, 0, "pcs")
    out["shop/pack_coins_m.svg"] = coin_pile(6, 0, "pcm")
    out["shop/pack_coins_l.svg"] = coin_pile(10, 0, "pcl")
    out["shop/pack_coins_xl.svg"] = coin_pile(13, 0, "pcx")
    out["shop/pack_gems_s.svg"] = gem_pile(2, "pgs")
    out["shop/pack_gems_m.svg"] = gem_pile(5, "pgm")
    out["shop/pack_gems_l.svg"] = gem_pile(8, "pgl")
    out["shop/pack_gems_xl.svg"] = gem_pile(10, "pgx")
    out["shop/pack_chest_s.svg"] = chest("pch", False)
    out["shop/pack_chest_l.svg"] = chest("pchl", True)
    # The shop's tabs: one shape in two states, and an icon for each page.
    out["shop/tab.svg"] = shop_tab(False)
    out["shop/tab_selected.svg"] = shop_tab(True)
    out["shop/tab_icon_soldiers.svg"] = tab_icon("tis", lambda d: crossed_swords(d, 40, 40, 30))
    out["shop/tab_icon_powers.svg"] = tab_icon("tip", lambda d: place(d, "units/fire.svg", 8, 4, 64, 72, (0.5, 1.0)))
    out["shop/tab_icon_packs.svg"] = tab_icon("tik", lambda d: (coin(d, 30, 46, 20), gem(d, 54, 34, 18)))
    # Offer badges.
    out["shop/pack_foru.svg"] = badge("bfor", CRIMSON3, heart)
    out["shop/pack_limited1.svg"] = badge("blim1", SAFFRON3, hourglass)
    out["shop/pack_limited2.svg"] = badge("blim2", TURQ3, clock)
    out["shop/pack_offer.svg"] = badge("boff", LAPIS3, gift)
    return out


def icon(size, draw, scale, name):
    d = doc(size, size, name)
    draw(d, size / 2, size / 2, size * scale)
    return d


def lock_big():
    d = doc(160, 190, "slock")
    glow(d, 80, 110, 80, IVORY_LT, 0.4)
    lock(d, 80, 100, 62)
    return d


def tick_badge():
    d = doc(100, 100, "stick")
    d.circle(50, 54, 42, SHADOW, None, opacity=SHADOW_OP)
    d.circle(50, 50, 42, GRASS_DK, INK)
    d.circle(50, 50, 34, None, GRASS_LT, 2.4)
    tick(d, 50, 52, 26, IVORY_LT)
    return d


def wallet():
    """The shop's purse: one dark bar with a coin socket and a gem socket."""
    d = pill(560, 100, "wal")
    d.path("M300 18V82", None, SAFFRON, 2, opacity=0.6)
    d.circle(330, 50, 36, SAFFRON, INK)
    d.circle(330, 50, 29, TURQ_DK, INK, 2)
    return d


def upgrade_popup():
    """The pop-up that confirms an upgrade or a purchase."""
    return dark_panel(900, 640, "upop", NIGHT, LAPIS, (SAFFRON_DK, mix(SAFFRON_DK, INK, 0.4), SAFFRON))


def shop_tab(selected):
    """A tab along the shop's top; the chosen one is gold and a little taller."""
    d = doc(320, 110, "tabs" if selected else "tabn")
    top = 6 if selected else 20
    body = (SAFFRON, SAFFRON_DK, SAFFRON_LT) if selected else (LAPIS, LAPIS_DK, LAPIS_LT)
    d.path(f"M10 106V{top + 30}C10 {top + 10} 24 {top} 44 {top}H276C296 {top} 310 {top + 10} 310 {top + 30}V106Z",
           body[0], INK)
    d.flat("M14 96H306V104H14Z", body[1])
    d.path(f"M32 {top + 16}H288", None, body[2], 4, opacity=0.7)
    return d


def tab_icon(name, draw):
    d = doc(80, 80, name)
    draw(d)
    return d
