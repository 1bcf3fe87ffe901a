"""Information cards: the card frame, one picture per soldier, enemy, building and power-up,
and a round thumbnail of each for the card list."""
from uikit import *  # noqa: F401,F403
import roster  # noqa: E402  (beside the palette, in assets/source)
from art_shop import power_picture

# Every unit and power-up of the roster table (content/roster.json) has a card; the blacksmith and
# the castle have theirs too.
UNITS = roster.SOLDIERS + ["blacksmith"] + roster.ENEMY_KINDS
POWERS = roster.POWER_CARDS + ["castle"]


def card_frame():
    """The card: parchment with a lapis rim; the picture sits on the left, the text on the right."""
    w, h = 900, 600
    d = doc(w, h, "cardf")
    frame_panel(d, 10, 10, w - 20, h - 30, IVORY, SAFFRON, LAPIS, 32)
    d.path(round_rect_d(22, 42, 396, 436, 24), mix(IVORY, IVORY_DK, 0.55), INK, 2)
    d.line_(430, 150, 850, 150, SAFFRON, 3)
    d.poly(star_pts(640, 150, 12, 5, 8), SAFFRON, INK, 2)
    return d


def backdrop(d, enemy):
    """An arched window onto the field: dusk red behind enemies, morning blue behind friends."""
    top, low = (mix(CRIMSON_LT, SKY_LOW, 0.45), SKY_LOW) if enemy else (SKY_TOP, SKY_LOW)
    sky = d.linear([(0, top), (1, low)])
    d.path(arch_d(12, 12, 356, 396, 0.72, 0.2), sky, INK)
    glow(d, 190, 170, 160, IVORY_LT, 0.6)
    d.path("M14 330C90 300 260 320 366 300V406H14Z", GRASS if not enemy else mix(GRASS_DK, DIRT, 0.4), INK, 2.4)


def unit_card(name):
    d = doc(380, 420, f"c{name}")
    enemy = name.startswith("enemy")
    backdrop(d, enemy)
    d.ellipse(190, 392, 110, 16, SHADOW, None, opacity=0.3)
    place(d, f"units/portraits/{name}.svg", 40, 70, 300, 326, (0.5, 1.0))
    d.path(arch_d(12, 12, 356, 396, 0.72, 0.2), None, INK)
    d.path(arch_d(24, 24, 332, 372, 0.72, 0.2), None, CRIMSON if enemy else SAFFRON, 3)
    return d


def power_card(kind):
    """A power-up's card picture: the shop's arched picture scaled into the card's window."""
    d = doc(380, 420, f"cp{kind}")
    inner = power_picture(kind)
    s = min(376 / inner.w, 416 / inner.h)
    d.defs.extend(inner.defs)
    d.add(f'<g transform="translate({f((380 - inner.w * s) / 2)} {f((420 - inner.h * s) / 2)}) scale({f(s)})">'
          + "".join(inner.body) + "</g>")
    return d


def castle_card():
    d = doc(380, 420, "ccastle")
    backdrop(d, False)
    place(d, "battle/castle.svg", 80, 30, 220, 370, (0.5, 1.0))
    d.path(arch_d(12, 12, 356, 396, 0.72, 0.2), None, INK)
    d.path(arch_d(24, 24, 332, 372, 0.72, 0.2), None, SAFFRON, 3)
    return d


def thumb(name, draw):
    d = doc(110, 110, f"t{name}")
    enemy = name.startswith("enemy")
    d.circle(55, 58, 50, SHADOW, None, opacity=SHADOW_OP)
    d.circle(55, 55, 50, CRIMSON if enemy else SAFFRON, INK)
    d.circle(55, 55, 42, mix(CRIMSON_LT, SKY_LOW, 0.5) if enemy else mix(SKY_TOP, IVORY, 0.45), INK, 2)
    draw(d)
    d.circle(55, 55, 42, None, INK, 2)
    if name in UNITS:
        # A name plate over the portrait's cut; the head may break out of the ring above it.
        d.path("M6 80H104L98 92L104 104H6L12 92Z", CRIMSON if enemy else LAPIS, INK, 2.6)
        d.poly(star_pts(55, 92, 6, 3, 8), SAFFRON_LT, None)
    return d


def phase_icon(ability):
    """A phase of a boss's fight on its card: a round crimson medallion with the ability's sign."""
    d = doc(64, 64, f"ph{ability}")
    d.circle(32, 34, 29, SHADOW, None, opacity=SHADOW_OP)
    d.circle(32, 32, 29, SAFFRON, INK)
    d.circle(32, 32, 23, CRIMSON_DK if ability == "enrage" else CRIMSON, INK, 2)
    if ability == "summon":
        # Three banners of the band it calls, the middle one foremost.
        for dx, top in ((-10, 18), (10, 18), (0, 14)):
            d.line_(32 + dx - 3, top, 32 + dx - 3, 48, INK, 3.4)
            d.poly([(32 + dx - 3, top), (32 + dx + 8, top + 5), (32 + dx - 3, top + 11)], IVORY_LT, INK, 2)
    elif ability == "shield":
        d.path("M32 14C38 18 44 18 47 18C47 32 42 42 32 50C22 42 17 32 17 18C20 18 26 18 32 14Z", BONE, INK, 2.4)
        d.path("M32 20C36 23 40 23 42 23C41 33 38 39 32 44Z", WHITE, None, opacity=0.6)
    elif ability == "charge":
        # Running chevrons towards the castle's side, with speed strokes behind.
        for i, x in enumerate((24, 34)):
            d.poly([(x + 8, 18), (x - 4, 32), (x + 8, 46), (x + 3, 32)], IVORY_LT if i else SAFFRON_LT, INK, 2)
        for y in (24, 32, 40):
            d.line_(44, y, 50, y, IVORY_LT, 2.4)
    else:
        d.path("M32 12C36 22 46 24 44 38C43 46 38 50 32 50C26 50 21 46 20 38C19 30 25 28 26 20C29 26 30 28 32 29"
               "C33 24 31 18 32 12Z", FIRE_MID, INK, 2.4)
        d.path("M32 30C35 36 40 38 38 44C37 47 35 48 32 48C29 48 26 46 26 42C26 38 30 36 32 30Z", FIRE_CORE, None)
    return d


def veiled_lord(d, cx, base, h):
    """The shadow of a crowned, horned, caped lord, for a boss the player has not met."""
    s = h / 300
    dark = mix(CHAR_DK, INK, 0.4)

    def p(x, y):
        return f"{f(cx + x * s)} {f(base + y * s)}"
    # Cape and shoulders, then the head, the crown's points and the two horns.
    d.path(f"M{p(-92, 0)}L{p(-84, -120)}C{p(-80, -160)} {p(-60, -172)} {p(-22, -178)}L{p(22, -178)}"
           f"C{p(60, -172)} {p(80, -160)} {p(84, -120)}L{p(92, 0)}Z", dark, INK, 2.4)
    d.circle(cx, base - 212 * s, 36 * s, dark, INK, 2.4)
    d.path(f"M{p(-34, -236)}L{p(-30, -276)}L{p(-16, -254)}L{p(0, -286)}L{p(16, -254)}L{p(30, -276)}"
           f"L{p(34, -236)}Z", dark, INK, 2.4)
    for k in (-1, 1):
        d.path(f"M{p(k * 34, -226)}C{p(k * 62, -232)} {p(k * 70, -262)} {p(k * 58, -292)}"
               f"C{p(k * 54, -266)} {p(k * 46, -250)} {p(k * 30, -244)}Z", dark, INK, 2.4)


def veiled_card():
    d = doc(380, 420, "cveil")
    backdrop(d, True)
    d.path(arch_d(12, 12, 356, 396, 0.72, 0.2), mix(CHAR_DK, CRIMSON_DK, 0.3), None, opacity=0.55)
    veiled_lord(d, 190, 392, 300)
    lock(d, 190, 262, 44)
    d.path(arch_d(12, 12, 356, 396, 0.72, 0.2), None, INK)
    d.path(arch_d(24, 24, 332, 372, 0.72, 0.2), None, CRIMSON, 3)
    return d


def veiled_thumb(d):
    d.circle(55, 55, 42, mix(CHAR_DK, CRIMSON_DK, 0.4), None)
    veiled_lord(d, 55, 100, 86)
    lock(d, 55, 58, 16)


def build():
    out = {"cards/card_frame.svg": card_frame()}
    for name in UNITS:
        out[f"cards/{name}.svg"] = unit_card(name)
        # The head fills the circle; the shoulders are cut by the round frame drawn after.
        out[f"cards/thumb_{name}.svg"] = thumb(name, lambda d, n=name: portrait_crop(d, n, 18, 6, 74, 88, 0.47))
    for kind in POWERS:
        out[f"cards/{kind}.svg"] = power_card(kind) if kind != "castle" else castle_card()
    out["cards/thumb_fire.svg"] = thumb("fire", lambda d: place(d, "units/fire.svg", 22, 18, 66, 74, (0.5, 1.0)))
    out["cards/thumb_volley.svg"] = thumb("volley", lambda d: place(d, "hud/powerup_arrows.svg", 15, 15, 80, 80))
    out["cards/thumb_horse.svg"] = thumb("horse", lambda d: place(d, "units/portraits/horse.svg", 14, 22, 82, 66))
    out["cards/thumb_castle.svg"] = thumb("castle", lambda d: castle_icon(d, 55, 62, 30))
    for ability in ("summon", "shield", "charge", "enrage"):
        out[f"cards/phase_{ability}.svg"] = phase_icon(ability)
    out["cards/boss_locked.svg"] = veiled_card()
    out["cards/thumb_boss_locked.svg"] = thumb("enemy_boss_locked", veiled_thumb)
    return out
