"""One flat picture of each unit in a telling pose, for shop items and information cards.

Each is composed from the rig's own part pictures, so a portrait always matches the unit in battle."""

import roster
from svgkit import Doc
from palette import LINE_UI

# rig -> (animation, time) of the pose shown: the soldiers' and enemies' from the roster table,
# the workers' here.
POSES = {"blacksmith": ("work", 0.3), "horse": ("run", 0.02), **roster.PORTRAITS}
MARGIN = 0.08  # world units of air around the figure
UNITS_PER_WORLD = 100


def portrait(rig):
    pose = POSES.get(rig.name)
    if not pose:
        return None
    anim, t = pose
    left, top, w, h = _bounds(rig, anim, t)
    doc = Doc(w * UNITS_PER_WORLD, h * UNITS_PER_WORLD, LINE_UI, f"{rig.name}pt")
    # the rigs are authored facing right; enemies are mirrored to face left as they do in battle
    if rig.mirror:
        doc.body.append(f'<g transform="translate({doc.w:g} 0) scale(-1 1)">')
    rig.compose(doc, left, top, UNITS_PER_WORLD, anim, t, skip=("shadow",))
    if rig.mirror:
        doc.body.append("</g>")
    return doc.save(f"units/portraits/{rig.name}.svg")


def _bounds(rig, anim, t):
    """The box around every part drawn in the pose (the shadow left out), with a margin."""
    xs, ys = [], []
    for m, image in rig.pose_matrices(anim, t):
        if image.endswith("/shadow.svg"):
            continue
        a, b, c, d, e, f = m
        for u, v in ((0, 0), (1, 0), (0, 1), (1, 1)):
            xs.append(a * u + c * v + e)
            ys.append(b * u + d * v + f)
    left, right = min(xs) - MARGIN, max(xs) + MARGIN
    bottom, top = min(ys) - MARGIN, max(ys) + MARGIN
    return round(left, 2), round(top, 2), round(right - left, 2), round(top - bottom, 2)
