"""The battle's boss bar: the frame with the lord's crown, the track, the fill and its trail, and
the notches that mark where a phase begins. Pixels of the 1920x1080 interface; the scene places
the track over the frame's recess (content/scenes/level.json, HUD/boss_bar)."""
import math

from uikit import *  # noqa: F401,F403

# The frame, and the recess of the track inside it (the scene's track has the same rectangle).
FRAME_W, FRAME_H = 800, 124
TRACK_X, TRACK_Y, TRACK_W, TRACK_H = 36, 70, 630, 34
CROWN_X, CROWN_Y, CROWN_R = 722, 62, 54


def crown(d, cx, cy, r):
    """A horned iron crown with a crimson jewel: the mark every chapter's lord wears."""
    d.path(f"M{f(cx - r * 0.62)} {f(cy + r * 0.42)}L{f(cx - r * 0.7)} {f(cy - r * 0.2)}"
           f"L{f(cx - r * 0.36)} {f(cy + r * 0.06)}L{f(cx)} {f(cy - r * 0.42)}L{f(cx + r * 0.36)} {f(cy + r * 0.06)}"
           f"L{f(cx + r * 0.7)} {f(cy - r * 0.2)}L{f(cx + r * 0.62)} {f(cy + r * 0.42)}Z", SAFFRON, INK, 2.6)
    for s in (-1, 1):
        # A bone horn sweeping up and out from each side of the band.
        x0 = cx + s * r * 0.6
        d.path(f"M{f(x0)} {f(cy + r * 0.1)}C{f(x0 + s * r * 0.34)} {f(cy)} {f(x0 + s * r * 0.44)} {f(cy - r * 0.4)}"
               f" {f(x0 + s * r * 0.3)} {f(cy - r * 0.72)}C{f(x0 + s * r * 0.22)} {f(cy - r * 0.42)}"
               f" {f(x0 + s * r * 0.06)} {f(cy - r * 0.22)} {f(x0 - s * r * 0.08)} {f(cy - r * 0.16)}Z", BONE, INK, 2.4)
    d.path(round_rect_d(cx - r * 0.66, cy + r * 0.3, r * 1.32, r * 0.3, r * 0.1), SAFFRON_DK, INK, 2.4)
    d.flat(f"M{f(cx - r * 0.5)} {f(cy + r * 0.2)}L{f(cx - r * 0.6)} {f(cy - r * 0.06)}L{f(cx - r * 0.34)} {f(cy + r * 0.14)}Z",
           SAFFRON_LT, 0.8)
    d.poly(star_pts(cx, cy + r * 0.12, r * 0.16, r * 0.09, 8), CRIMSON_LT, INK, 2)
    for dx in (-0.38, 0.38):
        d.circle(cx + dx * r, cy + r * 0.45, r * 0.07, CRIMSON, None)


def boss_frame():
    """A dark crimson plaque for the lord's name over a recessed track, and a round crown medallion
    at its right end, where the name begins."""
    d = doc(FRAME_W, FRAME_H, "bossf")
    body = mix(CHAR_DK, CRIMSON_DK, 0.35)
    x0, x1, y0, y1 = 8, CROWN_X - 20, 16, FRAME_H - 12
    shadow_rr(d, x0, y0, x1 - x0, y1 - y0, 26, 6)
    d.path(round_rect_d(x0, y0, x1 - x0, y1 - y0, 26), CRIMSON, INK)
    d.path(round_rect_d(x0 + 10, y0 + 10, x1 - x0 - 20, y1 - y0 - 20, 18), body, INK, 2.4)
    d.path(round_rect_d(x0 + 5, y0 + 5, x1 - x0 - 10, y1 - y0 - 10, 22), None, SAFFRON, 2.2)
    for i in range(7):
        d.poly(star_pts(x0 + 46 + i * (x1 - x0 - 92) / 6, y0 + 5, 4.5, 2.2, 4, -90), SAFFRON, None)
    # The track's recess: ink-dark, a hair wider than the track so its rim shows.
    d.path(round_rect_d(TRACK_X - 6, TRACK_Y - 6, TRACK_W + 12, TRACK_H + 12, (TRACK_H + 12) / 2),
           mix(INK, CHAR_DK, 0.3), INK, 2.4)
    d.path(round_rect_d(TRACK_X - 3, TRACK_Y - 3, TRACK_W + 6, TRACK_H + 6, (TRACK_H + 6) / 2),
           None, SAFFRON_DK, 2)
    # The medallion: a crimson ring in saffron, the crown on a dusk-red ground.
    d.circle(CROWN_X, CROWN_Y + 5, CROWN_R, SHADOW, None, opacity=SHADOW_OP)
    d.circle(CROWN_X, CROWN_Y, CROWN_R, SAFFRON, INK)
    d.circle(CROWN_X, CROWN_Y, CROWN_R - 8, CRIMSON, INK, 2.4)
    d.circle(CROWN_X, CROWN_Y, CROWN_R - 15, d.radial([(0, CRIMSON_LT), (1, CRIMSON_DK)]), INK, 2)
    for k in range(8):
        a = math.radians(k * 45 - 90)
        d.poly(star_pts(CROWN_X + math.cos(a) * (CROWN_R - 4), CROWN_Y + math.sin(a) * (CROWN_R - 4), 4, 2, 4, -90),
               SAFFRON_LT, None)
    crown(d, CROWN_X, CROWN_Y + 6, CROWN_R * 0.66)
    return d


def track_piece(name, colours, gloss=True):
    """A bar as long as the track: a top-to-bottom gradient, a light streak and an ink rim."""
    d = doc(TRACK_W, TRACK_H, name)
    top, mid, low = colours
    grad = d.linear([(0, top), (0.45, mid), (1, low)])
    r = TRACK_H / 2
    d.path(round_rect_d(1.5, 1.5, TRACK_W - 3, TRACK_H - 3, r - 1.5), grad, INK, 2.4)
    if gloss:
        d.flat(round_rect_d(r, 5, TRACK_W - 2 * r, 6, 3), WHITE, 0.35)
    return d


def boss_fill():
    d = track_piece("bossfill", (CRIMSON_LT, CRIMSON, CRIMSON_DK))
    # Faint girih ticks along the bar, so a drain is seen moving.
    for i in range(1, 21):
        x = i * TRACK_W / 21
        d.line_(x, TRACK_H * 0.58, x, TRACK_H - 6, CRIMSON_DK, 2, opacity=0.5)
    return d


def boss_trail():
    return track_piece("bosstrail", (FIRE_CORE, SAFFRON_LT, SAFFRON), gloss=False)


def boss_track():
    return track_piece("bosstrack", (mix(CHAR_DK, INK, 0.5), CHAR_DK, mix(CHAR_DK, CRIMSON_DK, 0.4)), gloss=False)


def boss_mark(passed):
    """A notch across the track where a phase begins: a saffron diamond over a pin, dimmed to iron
    once that phase has begun."""
    d = doc(26, 56, "bossmk" + ("p" if passed else ""))
    face, edge = (IRON_LT, IRON_DK) if passed else (SAFFRON_LT, SAFFRON_DK)
    d.rect(10, 8, 6, 44, 3, edge, INK, 2)
    d.poly([(13, 1.5), (24, 12), (13, 22.5), (2, 12)], face, INK, 2.4)
    d.poly([(13, 6), (18, 12), (13, 18), (8, 12)], edge if passed else WHITE, None, opacity=0.7)
    return d


def boss_ward():
    """Laid over the track while the boss's ward holds: a bone-white veil with a rim and the
    ward's stars, through which the fill still shows."""
    w, h = TRACK_W + 12, TRACK_H + 12
    d = doc(w, h, "bossward")
    r = h / 2
    d.path(round_rect_d(2, 2, w - 4, h - 4, r - 2), BONE, None, opacity=0.55)
    d.path(round_rect_d(2, 2, w - 4, h - 4, r - 2), None, IVORY_LT, 3.2)
    d.path(round_rect_d(2, 2, w - 4, h - 4, r - 2), None, INK, 1.6)
    for i in range(9):
        cx = r + i * (w - 2 * r) / 8
        d.poly(star_pts(cx, h / 2, 9, 4, 8), WHITE, INK, 1.6, opacity=0.9)
    return d


def build():
    return {"hud/boss_frame.svg": boss_frame(), "hud/boss_fill.svg": boss_fill(),
            "hud/boss_trail.svg": boss_trail(), "hud/boss_track.svg": boss_track(),
            "hud/boss_mark.svg": boss_mark(False), "hud/boss_mark_passed.svg": boss_mark(True),
            "hud/boss_ward.svg": boss_ward()}
