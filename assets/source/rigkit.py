"""Building rig files (assets/rigs/*.rig.json) and their SVG parts from bones, parts and key poses.

Characters are always authored facing right; a rig built with mirror=True is written facing left
(its x positions, rotations and part pictures are mirrored), so no bone needs a negative scale."""

import json
import math
import os

from svgkit import ASSETS, Doc, f
from palette import LINE_WORLD

GRID = 100.0  # part pictures are drawn at 100 user units per world unit


def part_doc(w, h, name):
    """A part picture of w x h world units."""
    return Doc(round(w * GRID, 2), round(h * GRID, 2), LINE_WORLD, name)


class Rig:
    def __init__(self, name, mirror=False):
        self.name, self.mirror = name, mirror
        self.bones, self.parts, self.anims = [], [], {}
        self.docs = {}  # image path -> Doc
        self.hidden = set()  # parts shown only by the animations that key their alpha (effects)

    # -- structure ---------------------------------------------------------------------------
    def bone(self, name, parent, x, y, rotation=0.0, scale=None):
        assert parent is None or any(b["name"] == parent for b in self.bones), f"{self.name}: parent {parent} not yet listed"
        b = {"name": name, "parent": parent, "x": x, "y": y, "rotation": rotation}
        if scale:
            b["scale"] = list(scale)
        self.bones.append(b)
        return self

    def image(self, file, doc):
        path = f"units/{self.name}/{file}.svg"
        self.docs[path] = doc
        return path

    def part(self, name, bone, doc, file=None, x=0.0, y=0.0, rotation=0.0, pivot=(0.5, 0.5), order=0, tint=True):
        assert any(b["name"] == bone for b in self.bones), f"{self.name}: part {name} on unknown bone {bone}"
        path = self.image(file or name, doc)
        self.parts.append({"name": name, "bone": bone, "image": path, "x": x, "y": y, "rotation": rotation,
                           "width": round(doc.w / GRID, 4), "height": round(doc.h / GRID, 4),
                           "pivot": list(pivot), "order": order, "tint": tint})
        return path

    # -- animation from key poses -------------------------------------------------------------
    def animate(self, name, duration, keys, parts=None, events=None):
        """keys: [(t, pose, ease)], a pose maps bone -> rotation, or -> {"r", "x", "y", "sx", "sy"}.
        A bone named in any pose gets a key at every time; unnamed channels stay at rest."""
        norm = []
        for t, pose, ease in keys:
            p = {}
            for bone, v in pose.items():
                p[bone] = {"r": v} if isinstance(v, (int, float)) else dict(v)
            norm.append((t, p, ease))
        bones = {}
        for bone in [b["name"] for b in self.bones]:
            used = {ch for _, p, _ in norm if bone in p for ch in p[bone]}
            if not used:
                continue
            tracks = {}
            if "r" in used:
                tracks["rotate"] = [_key(t, ease, v=p.get(bone, {}).get("r", 0.0)) for t, p, ease in norm]
            if used & {"x", "y"}:
                tracks["translate"] = [_key(t, ease, x=p.get(bone, {}).get("x", 0.0), y=p.get(bone, {}).get("y", 0.0))
                                       for t, p, ease in norm]
            if used & {"sx", "sy"}:
                tracks["scale"] = [_key(t, ease, x=p.get(bone, {}).get("sx", 1.0), y=p.get(bone, {}).get("sy", 1.0))
                                   for t, p, ease in norm]
            bones[bone] = tracks
        anim = {"duration": duration, "bones": bones}
        if parts:
            anim["parts"] = parts
        if events:
            anim["events"] = [{"t": t, "name": n} for t, n in events]
        self.anims[name] = anim
        return anim

    def fade_all(self, name, start, end):
        """Adds an alpha fade of every part to an animation (for falls)."""
        parts = self.anims[name].setdefault("parts", {})
        for p in self.parts:
            if p["name"] in self.hidden:
                continue
            parts.setdefault(p["name"], {})["alpha"] = [{"t": 0, "v": 1}, {"t": start, "v": 1},
                                                         {"t": end, "v": 0, "ease": "inQuad"}]

    # -- output -------------------------------------------------------------------------------
    def _mirrored(self):
        if not self.mirror:
            return self.bones, self.parts, self.anims
        bones = [dict(b, x=-b["x"], rotation=-b["rotation"]) for b in self.bones]
        parts = [dict(p, x=-p["x"], rotation=-p["rotation"], pivot=[round(1 - p["pivot"][0], 4), p["pivot"][1]])
                 for p in self.parts]
        anims = json.loads(json.dumps(self.anims))
        for a in anims.values():
            for tracks in a["bones"].values():
                for k in tracks.get("rotate", []):
                    k["v"] = -k["v"]
                for k in tracks.get("translate", []):
                    k["x"] = -k["x"]
        return bones, parts, anims

    def _hide_effects(self):
        """An effect part stays invisible in every animation that does not key its alpha."""
        for anim in self.anims.values():
            parts = anim.setdefault("parts", {})
            for name in sorted(self.hidden):
                if "alpha" not in parts.get(name, {}):
                    parts.setdefault(name, {})["alpha"] = [{"t": 0, "v": 0}]

    def save(self):
        self._hide_effects()
        bones, parts, anims = self._mirrored()
        # pictures a renamed part left behind would otherwise linger unused
        folder = os.path.join(ASSETS, "units", self.name)
        if os.path.isdir(folder):
            for file in os.listdir(folder):
                if file.endswith(".svg") and f"units/{self.name}/{file}" not in self.docs:
                    os.remove(os.path.join(folder, file))
        for path, doc in self.docs.items():
            write_doc(path, doc, self.mirror)
        data = {"name": self.name, "bones": [_clean(b) for b in bones], "parts": [_clean(p) for p in parts],
                "animations": anims}
        out = os.path.join(ASSETS, "rigs", f"{self.name}.rig.json")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w", encoding="utf-8") as fh:
            fh.write(_dump(data))
        return f"rigs/{self.name}.rig.json"

    # -- composing a pose into one picture (portraits, icons) ---------------------------------
    def pose_matrices(self, anim=None, t=0.0):
        """World matrix of every part at time t of an animation (facing right, before mirroring)."""
        world = {}
        a = self.anims.get(anim) if anim else None
        for b in self.bones:
            r, x, y, sx, sy = b["rotation"], b["x"], b["y"], *(b.get("scale") or (1, 1))
            if a and b["name"] in a["bones"]:
                tr = a["bones"][b["name"]]
                r += _sample(tr.get("rotate"), t, "v", 0)
                x += _sample(tr.get("translate"), t, "x", 0)
                y += _sample(tr.get("translate"), t, "y", 0)
                sx *= _sample(tr.get("scale"), t, "x", 1)
                sy *= _sample(tr.get("scale"), t, "y", 1)
            local = _mul(_mul(_tr(x, y), _rot(r)), _sc(sx, sy))
            world[b["name"]] = _mul(world[b["parent"]], local) if b["parent"] else local
        out = []
        for p in sorted(self.parts, key=lambda p: p["order"]):
            m = _mul(_mul(_mul(_mul(world[p["bone"]], _tr(p["x"], p["y"])), _rot(p["rotation"])),
                          _sc(p["width"], p["height"])), _tr(-p["pivot"][0], -p["pivot"][1]))
            image = p["image"]
            if a and p["name"] in a.get("parts", {}):
                pt = a["parts"][p["name"]]
                if "alpha" in pt and _sample(pt["alpha"], t, "v", 1) <= 0.01:
                    continue
                for k in pt.get("image", []):
                    if k["t"] <= t:
                        image = k["v"]
            out.append((m, image))
        return out

    def compose(self, doc, x0, y0, scale, anim=None, t=0.0, skip=()):
        """Draws the posed rig into doc: world point (x0, y0) lands at the doc's origin, y flipped,
        `scale` doc units per world unit. Parts named in skip are left out."""
        for m, image in self.pose_matrices(anim, t):
            if any(image.endswith(f"/{s}.svg") for s in skip):
                continue
            pd = self.docs[image]
            # part picture coords -> unit square (y up) -> world -> doc
            to_unit = (1 / pd.w, 0, 0, -1 / pd.h, 0, 1)
            to_doc = (scale, 0, 0, -scale, -x0 * scale, y0 * scale)
            mm = _mul(_mul(to_doc, m), to_unit)
            doc.body.append(f'<g transform="matrix({" ".join(f(v) if abs(v) > 1e-4 else "0" for v in _round(mm))})">'
                            + pd.inner() + "</g>")


def write_doc(path, doc, mirror=False):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = doc.svg()
    if mirror:
        head, _, rest = text.partition(">")
        defs_end = rest.find("</defs>")
        if defs_end >= 0:
            defs, body = rest[:defs_end + 7], rest[defs_end + 7:]
        else:
            defs, body = "", rest
        body = body[: -len("</svg>\n")]
        text = f'{head}>{defs}<g transform="translate({f(doc.w)} 0) scale(-1 1)">{body}</g></svg>\n'
    with open(full, "w", encoding="utf-8") as fh:
        fh.write(text)


def _key(t, ease, **vals):
    k = {"t": round(t, 4)}
    for n, v in vals.items():
        k[n] = round(v, 4)
    if ease and ease != "linear":
        k["ease"] = ease
    return k


def _clean(d):
    out = dict(d)
    if out.get("rotation") == 0:
        out["rotation"] = 0
    if out.get("tint") is True:
        del out["tint"]
    return out


def _dump(data):
    """JSON with one key or part per line: readable and diff-friendly."""
    lines = ["{", f'  "name": {json.dumps(data["name"])},', '  "bones": [']
    lines.append(",\n".join("    " + json.dumps(b, ensure_ascii=False) for b in data["bones"]))
    lines.append("  ],")
    lines.append('  "parts": [')
    lines.append(",\n".join("    " + json.dumps(p, ensure_ascii=False) for p in data["parts"]))
    lines.append("  ],")
    lines.append('  "animations": {')
    anims = []
    for name, a in data["animations"].items():
        inner = [f'      "duration": {json.dumps(a["duration"])}']
        if "events" in a:
            inner.append(f'      "events": {json.dumps(a["events"])}')
        bl = []
        for bone, tr in a["bones"].items():
            bl.append(f'        {json.dumps(bone)}: {json.dumps(tr)}')
        inner.append('      "bones": {\n' + ",\n".join(bl) + "\n      }")
        if a.get("parts"):
            pl = [f'        {json.dumps(pn)}: {json.dumps(pt)}' for pn, pt in a["parts"].items()]
            inner.append('      "parts": {\n' + ",\n".join(pl) + "\n      }")
        anims.append(f'    {json.dumps(name)}: {{\n' + ",\n".join(inner) + "\n    }")
    lines.append(",\n".join(anims))
    lines.append("  }")
    lines.append("}")
    return "\n".join(lines) + "\n"


# -- small affine maths (a, b, c, d, e, f) as in SVG matrix() -------------------------------------

def _mul(m, n):
    a, b, c, d, e, f_ = m
    A, B, C, D, E, F = n
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f_)


def _tr(x, y):
    return (1, 0, 0, 1, x, y)


def _sc(x, y):
    return (x, 0, 0, y, 0, 0)


def _rot(deg):
    r = math.radians(deg)
    return (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)


def _round(m):
    return tuple(round(v, 4) for v in m)


EASES = {}


def _ease(name, u):
    if name in (None, "linear"):
        return u
    if name == "step":
        return 1.0 if u >= 1 else 0.0
    mode = "inOut" if name.startswith("inOut") else ("in" if name.startswith("in") else "out")
    fam = name[len(mode):]

    def e_in(x):
        return {"Quad": x * x, "Cubic": x ** 3, "Quart": x ** 4, "Quint": x ** 5,
                "Sine": 1 - math.cos(x * math.pi / 2), "Back": 2.70158 * x ** 3 - 1.70158 * x * x}.get(fam, x)
    if mode == "in":
        return e_in(u)
    if mode == "out":
        return 1 - e_in(1 - u)
    return e_in(2 * u) / 2 if u < 0.5 else 1 - e_in(2 - 2 * u) / 2


def _sample(keys, t, ch, default):
    if not keys:
        return default
    if t <= keys[0]["t"]:
        return keys[0].get(ch, default)
    for i in range(1, len(keys)):
        if t < keys[i]["t"]:
            a, b = keys[i - 1], keys[i]
            u = (t - a["t"]) / (b["t"] - a["t"]) if b["t"] > a["t"] else 1
            e = _ease(b.get("ease"), u)
            return a.get(ch, default) + (b.get(ch, default) - a.get(ch, default)) * e
    return keys[-1].get(ch, default)
