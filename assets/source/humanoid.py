"""The shared skeleton of soldiers and enemies, and the animations common to all of them.

A unit's origin is the centre of its tile (or its spawn point); its feet stand FEET below it.
The setup pose of the bones is the unit's stance; animations add to it."""

import math

import bodies
from rigkit import Rig

FEET = -0.85
LEG_LENGTH = 0.93  # hip to sole

# bone -> (parent, x, y) in the facing-right frame
SKELETON = [
    ("ground", None, 0.0, FEET),   # carries the shadow; falls and lunges move "root" only
    ("root", None, 0.0, FEET),
    ("hip", "root", 0.0, 0.94),
    ("leg_b", "hip", -0.06, 0.0),
    ("leg_f", "hip", 0.07, 0.0),
    ("torso", "hip", 0.0, 0.03),
    ("head", "torso", 0.04, 0.76),
    ("arm_b", "torso", -0.03, 0.64),
    ("fore_b", "arm_b", 0.0, -0.34),
    ("hand_b", "fore_b", 0.0, -0.30),
    ("arm_f", "torso", 0.07, 0.62),
    ("fore_f", "arm_f", 0.0, -0.34),
    ("hand_f", "fore_f", 0.0, -0.30),
]

# drawing order of the body's parts; weapons are placed between them
ORDER = {"shadow": 0, "cape": 5, "item_b": 25, "arm_b": 20, "fore_b": 30, "leg_b": 40, "leg_f": 50, "skirt": 60, "torso": 70,
         "head": 80, "arm_f": 90, "item_f": 95, "fore_f": 100, "shield_f": 110}


def build(name, c, gear, stance, mirror=False, width=1.0, scale=1.0, face="calm", open_hand_b=False):
    """A humanoid rig with its body parts; the caller adds weapons and animations.
    stance: bone -> setup rotation."""
    rig = Rig(name, mirror)
    for bone, parent, x, y in SKELETON:
        sc = (scale, scale) if bone == "root" and scale != 1.0 else None
        rig.bone(bone, parent, x, y, stance.get(bone, 0.0), sc)
    back = bodies.back_colors(c)
    rig.part("shadow", "ground", bodies.ground_shadow(f"{name}sh", 0.9 * width), pivot=(0.5, 0.5), order=ORDER["shadow"])
    rig.part("arm_b", "arm_b", bodies.upper_arm(back, f"{name}ab"), pivot=(0.5, 0.88), order=ORDER["arm_b"])
    rig.part("fore_b", "fore_b", bodies.forearm(back, f"{name}fb", "open" if open_hand_b else "fist"),
             pivot=(0.5, 0.92), order=ORDER["fore_b"])
    rig.part("leg_b", "leg_b", bodies.leg(back, f"{name}lb"), pivot=(0.5, 0.95), order=ORDER["leg_b"])
    rig.part("leg_f", "leg_f", bodies.leg(c, f"{name}lf"), pivot=(0.5, 0.95), order=ORDER["leg_f"])
    rig.part("skirt", "hip", bodies.skirt(c, f"{name}sk", width), pivot=(0.5, 0.96), y=0.04, order=ORDER["skirt"])
    rig.part("torso", "torso", bodies.torso(c, f"{name}to", width), pivot=(0.5, 0.04), order=ORDER["torso"])
    head = bodies.head(c, f"{name}hd", gear, face)
    rig.part("head", "head", head, pivot=(0.41, 0.05), order=ORDER["head"])
    rig.image("head_ko", bodies.head(c, f"{name}hk", gear, "ko"))
    rig.part("arm_f", "arm_f", bodies.upper_arm(c, f"{name}af"), pivot=(0.5, 0.88), order=ORDER["arm_f"])
    rig.part("fore_f", "fore_f", bodies.forearm(c, f"{name}ff"), pivot=(0.5, 0.92), order=ORDER["fore_f"])
    return rig


# -- animations shared by all humanoids ----------------------------------------------------------------

def idle(rig, duration=1.6, sway=1.0, extra=None):
    """Breathing on the spot; seamless loop."""
    mid = {"torso": 1.8 * sway, "head": -2.0 * sway, "hip": {"y": -0.018 * sway}, "arm_f": 3 * sway, "arm_b": -3 * sway,
           "fore_f": 2 * sway, "fore_b": 3 * sway}
    if extra:
        mid.update(extra)
    rest = {k: (0 if isinstance(v, (int, float)) else {"y": 0}) for k, v in mid.items()}
    rig.animate("idle", duration, [(0, rest, None), (duration / 2, mid, "inOutSine"), (duration, rest, "inOutSine")])


def walk(rig, duration=0.9, stride=26, arm=18, hold_front=False, hold_back=False, fixed=None):
    """A walking loop on the spot (the unit moves itself); the two contact poses mirror each other.
    fixed: bone -> rotation held through the whole loop (a lowered weapon arm)."""
    def pose(s, lift):
        p = {"leg_f": s * stride, "leg_b": -s * stride, "hip": {"y": lift}, "torso": -4 + (1 if lift > 0 else -1),
             "head": 2}
        if not hold_front:
            p["arm_f"] = -s * arm
        if not hold_back:
            p["arm_b"] = s * arm
        p.update(fixed or {})
        return p
    q = duration / 4
    # With the legs apart the hip drops by what the straight legs lose in height, so the feet stay down.
    low = -round(LEG_LENGTH * (1 - math.cos(math.radians(stride))) + 0.01, 3)
    rig.animate("walk", duration, [(0, pose(1, low), None), (q, pose(0, 0.03), "outSine"), (2 * q, pose(-1, low), "inSine"),
                                   (3 * q, pose(0, 0.03), "outSine"), (duration, pose(1, low), "inSine")])


def die(rig, duration=1.15, fade=None):
    """Struck, thrown back, falls on the back and fades; the face swaps to the knocked-out one."""
    d = duration
    start = {"ground": {"x": 0, "sx": 1}, "root": {"r": 0, "x": 0, "y": 0}, "torso": 0, "head": 0, "arm_f": 0, "arm_b": 0, "fore_f": 0, "fore_b": 0,
             "leg_f": 0, "leg_b": 0}
    hit = dict(start, torso=14, head=16, arm_f=40, arm_b=30, fore_f=-20, root={"r": 6, "x": -0.05, "y": 0})
    # the shadow slides under the body lying on its back
    fall = dict(start, ground={"x": -0.8, "sx": 2.0}, root={"r": 84, "x": -0.12, "y": 0.22}, torso=6, head=-12, arm_f=90, arm_b=70, fore_f=-30,
                fore_b=-20, leg_f=20, leg_b=8)
    settle = dict(fall, root={"r": 88, "x": -0.14, "y": 0.2}, arm_f=110, head=-18)
    rig.animate("die", d, [(0, start, None), (0.12 * d, hit, "outQuad"), (0.5 * d, fall, "inQuad"),
                           (0.62 * d, settle, "outBounce"), (d, settle, None)],
                parts={"head": {"image": [{"t": 0, "v": rig.parts[_index(rig, "head")]["image"]},
                                          {"t": round(0.08 * d, 3), "v": f"units/{rig.name}/head_ko.svg"}]}})
    start_fade, end_fade = fade or (0.7 * d, d)
    rig.fade_all("die", round(start_fade, 3), round(end_fade, 3))
    return rig


def _index(rig, part):
    for i, p in enumerate(rig.parts):
        if p["name"] == part:
            return i
    raise KeyError(part)


# -- weapon trails ----------------------------------------------------------------------------------

def add_trail(rig, doc, x=0.75, y=0.45):
    """A weapon trail on its own bone in front of the body, shown only at the strikes."""
    rig.bone("fx", "root", x, y)
    rig.part("trail", "fx", doc, pivot=(0.5, 0.5), order=ORDER["shield_f"] + 10, tint=False)
    rig.hidden.add("trail")


def flash_trail(rig, anim, t_hit, rotation=0.0, dx=0.0, dy=0.0, size=1.0, length=0.16):
    """Shows the trail for a moment around the strike of an attack, growing as it fades."""
    a = rig.anims[anim]
    t0, t1 = round(max(0.0, t_hit - 0.07), 3), round(t_hit - 0.01, 3)
    t2 = round(min(a["duration"], t_hit + length), 3)
    a["bones"]["fx"] = {"rotate": [{"t": 0, "v": rotation}], "translate": [{"t": 0, "x": dx, "y": dy}],
                        "scale": [{"t": t0, "x": 0.7 * size, "y": 0.7 * size},
                                  {"t": t2, "x": 1.12 * size, "y": 1.12 * size, "ease": "outQuad"}]}
    a.setdefault("parts", {})["trail"] = {"alpha": [{"t": 0, "v": 0}, {"t": t0, "v": 0}, {"t": t1, "v": 1, "ease": "outQuad"},
                                                    {"t": t2, "v": 0, "ease": "inQuad"}]}
