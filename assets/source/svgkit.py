"""Small helpers to write SVG that the game's reader draws: shapes, paths, gradients, patterns."""

import math
import os

from palette import INK, LINE_UI

ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))


def f(v):
    """A number written short."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(fill=None, stroke=None, sw=None, opacity=None, extra=""):
    out = []
    out.append(f'fill="{fill}"' if fill else 'fill="none"')
    if stroke:
        out.append(f'stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"')
    if opacity is not None and opacity < 1:
        out.append(f'opacity="{f(opacity)}"')
    if extra:
        out.append(extra)
    return " ".join(out)


class Doc:
    """One SVG picture of w x h user units (pixels or 1/100 world units)."""

    def __init__(self, w, h, line=LINE_UI, name="a"):
        self.w, self.h, self.line = w, h, line
        self.defs, self.body = [], []
        self.prefix = "".join(ch for ch in name if ch.isalnum()) or "a"
        self.count = 0

    # -- paint servers -------------------------------------------------------------------
    def _id(self):
        self.count += 1
        return f"{self.prefix}{self.count}"

    def linear(self, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
        """A gradient across the shape's own box; coordinates in percent."""
        gid = self._id()
        s = "".join(_stop(o, c, a) for o, c, a in _norm(stops))
        self.defs.append(f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx="50%", cy="50%", r="50%", fx=None, fy=None):
        gid = self._id()
        s = "".join(_stop(o, c, a) for o, c, a in _norm(stops))
        foc = (f' fx="{fx}" fy="{fy}"' if fx is not None else "")
        self.defs.append(f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{foc}>{s}</radialGradient>')
        return f"url(#{gid})"

    def linear_user(self, stops, x1, y1, x2, y2):
        """A gradient in the picture's own coordinates."""
        gid = self._id()
        s = "".join(_stop(o, c, a) for o, c, a in _norm(stops))
        self.defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{f(x1)}" y1="{f(y1)}" '
                         f'x2="{f(x2)}" y2="{f(y2)}">{s}</linearGradient>')
        return f"url(#{gid})"

    def radial_user(self, stops, cx, cy, r):
        gid = self._id()
        s = "".join(_stop(o, c, a) for o, c, a in _norm(stops))
        self.defs.append(f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(cy)}" '
                         f'r="{f(r)}">{s}</radialGradient>')
        return f"url(#{gid})"

    # -- drawing ---------------------------------------------------------------------------
    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.add(*it)
            elif it:
                self.body.append(it)
        return self

    def ink(self, scale=1.0):
        return self.line * scale

    def path(self, d, fill=None, stroke=INK, sw=None, opacity=None, extra=""):
        sw = self.line if sw is None else sw
        return self.add(f'<path d="{d}" {attrs(fill, stroke, sw, opacity, extra)}/>')

    def flat(self, d, fill, opacity=None):
        """A shape without outline: shading and highlights."""
        return self.add(f'<path d="{d}" {attrs(fill, None, None, opacity)}/>')

    def rect(self, x, y, w, h, rx=0, fill=None, stroke=INK, sw=None, opacity=None):
        sw = self.line if sw is None else sw
        r = f' rx="{f(rx)}" ry="{f(rx)}"' if rx else ""
        return self.add(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} {attrs(fill, stroke, sw, opacity)}/>')

    def circle(self, cx, cy, r, fill=None, stroke=INK, sw=None, opacity=None):
        sw = self.line if sw is None else sw
        return self.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(fill, stroke, sw, opacity)}/>')

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=INK, sw=None, opacity=None):
        sw = self.line if sw is None else sw
        return self.add(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {attrs(fill, stroke, sw, opacity)}/>')

    def poly(self, pts, fill=None, stroke=INK, sw=None, opacity=None):
        return self.path(poly_d(pts), fill, stroke, sw, opacity)

    def line_(self, x1, y1, x2, y2, stroke=INK, sw=None, opacity=None):
        sw = self.line if sw is None else sw
        return self.add(f'<path d="M{f(x1)} {f(y1)}L{f(x2)} {f(y2)}" {attrs(None, stroke, sw, opacity)}/>')

    def group(self, transform, build):
        """Draws build(self) inside a transformed group."""
        self.body.append(f'<g transform="{transform}">')
        build(self)
        self.body.append("</g>")
        return self

    def svg(self):
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(self.w)}" height="{f(self.h)}" '
                f'viewBox="0 0 {f(self.w)} {f(self.h)}">{defs}' + "".join(self.body) + "</svg>\n")

    def inner(self):
        """Defs and body without the <svg> wrapper, for composing pictures."""
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return defs + "".join(self.body)

    def save(self, rel):
        path = os.path.join(ASSETS, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(self.svg())
        return rel


def _norm(stops):
    out = []
    for s in stops:
        if len(s) == 2:
            out.append((s[0], s[1], 1.0))
        else:
            out.append(s)
    return out


def _stop(offset, color, alpha):
    op = f' stop-opacity="{f(alpha)}"' if alpha < 1 else ""
    return f'<stop offset="{f(offset * 100)}%" stop-color="{color}"{op}/>'


# -- geometry -------------------------------------------------------------------------------

def poly_d(pts, close=True):
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts)
    return d + ("Z" if close else "")


def star_pts(cx, cy, r_out, r_in, n, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def circle_pts(cx, cy, r, n, rot=0):
    return [(cx + r * math.cos(math.radians(rot + 360 * i / n)), cy + r * math.sin(math.radians(rot + 360 * i / n)))
            for i in range(n)]


def round_rect_d(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{f(x + r)} {f(y)}H{f(x + w - r)}Q{f(x + w)} {f(y)} {f(x + w)} {f(y + r)}V{f(y + h - r)}"
            f"Q{f(x + w)} {f(y + h)} {f(x + w - r)} {f(y + h)}H{f(x + r)}Q{f(x)} {f(y + h)} {f(x)} {f(y + h - r)}"
            f"V{f(y + r)}Q{f(x)} {f(y)} {f(x + r)} {f(y)}Z")


def arch_d(x, y, w, h, shoulder=0.55, tip=0.22):
    """A Persian pointed arch: sides from the bottom (y+h) up to the shoulder, then two curves to a tip."""
    sy = y + h * (1 - shoulder) if shoulder < 1 else y
    top = y
    mx = x + w / 2
    return (f"M{f(x)} {f(y + h)}V{f(sy)}"
            f"C{f(x)} {f(sy - (sy - top) * 0.55)} {f(mx - w * tip)} {f(top + (sy - top) * 0.25)} {f(mx)} {f(top)}"
            f"C{f(mx + w * tip)} {f(top + (sy - top) * 0.25)} {f(x + w)} {f(sy - (sy - top) * 0.55)} {f(x + w)} {f(sy)}"
            f"V{f(y + h)}Z")


def crenel_d(x, y, w, h, merlon, gap, depth):
    """A wall top with merlons along its upper edge; the body reaches down to y+h."""
    d = f"M{f(x)} {f(y + h)}V{f(y)}"
    cx = x
    up = True
    while cx < x + w - 0.01:
        step = merlon if up else gap
        nx = min(x + w, cx + step)
        d += f"H{f(nx)}"
        if nx < x + w - 0.01:
            d += f"V{f(y + depth)}" if up else f"V{f(y)}"
        cx = nx
        up = not up
    return d + f"V{f(y + h)}Z"


def mix(c1, c2, t):
    """Colour c1 moved a share t towards c2."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(a[i] + (b[i] - a[i]) * t):02x}" for i in range(3))


def rosette(doc, cx, cy, r, fill, inner, stroke=INK, sw=None, points=8):
    """An eight-pointed girih star with a smaller star inside."""
    doc.poly(star_pts(cx, cy, r, r * 0.62, points, -90 + 180 / points / 2 * 0), fill, stroke, sw)
    doc.poly(star_pts(cx, cy, r * 0.55, r * 0.32, points, -90), inner, None)
    return doc


def girih_band(doc, x, y, w, h, back, star, dot, stroke=INK, sw=None):
    """A tile band: a row of eight-point stars between small diamonds."""
    doc.rect(x, y, w, h, 0, back, stroke, sw)
    n = max(1, int(round(w / (h * 1.25))))
    step = w / n
    for i in range(n):
        cx = x + step * (i + 0.5)
        doc.poly(star_pts(cx, y + h / 2, h * 0.38, h * 0.2, 8, -90), star, None)
        if i:
            bx = x + step * i
            doc.poly([(bx, y + h * 0.28), (bx + h * 0.13, y + h / 2), (bx, y + h * 0.72), (bx - h * 0.13, y + h / 2)], dot, None)
    return doc
