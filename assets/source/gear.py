"""Headgear drawn over a head picture, and the weapons the units hold (each its own part)."""

import math

from palette import (INK, STEEL, STEEL_DK, STEEL_LT, SAFFRON, SAFFRON_DK, SAFFRON_LT, TURQ, TURQ_DK, TURQ_LT,
                     LAPIS, LAPIS_DK, LAPIS_LT, IVORY, WOOD, WOOD_DK, WOOD_LT, CRIMSON, CRIMSON_DK, CHAR, CHAR_DK,
                     CHAR_LT, BONE, BONE_DK, IRON, IRON_DK, IRON_LT, LEATHER, LEATHER_DK, HAIR, WHITE, CRIMSON_LT)
from bodies import FACE_X as X, FACE_Y as Y, FACE_R as R, dk, lt
from rigkit import part_doc
from svgkit import star_pts, mix

# -- headgear (friends) ------------------------------------------------------------------------------


def turban(d, c):
    col = c.get("turban", SAFFRON)
    d.path(f"M{X-8} {Y-R-6}C{X-18} {Y-R-22} {X-30} {Y-R-20} {X-31} {Y-R-30}C{X-22} {Y-R-26} {X-14} {Y-R-20} {X-6} {Y-R-8}Z",
           TURQ_LT)
    d.path(f"M{X-R-2} {Y-4}C{X-R-4} {Y-R-4} {X-12} {Y-R-10} {X+2} {Y-R-10}C{X+18} {Y-R-10} {X+R+4} {Y-R} {X+R+2} {Y-8}"
           f"C{X+10} {Y-14} {X-10} {Y-12} {X-R-2} {Y-4}Z", col)
    d.flat(f"M{X-R-1.5} {Y-5}C{X-R-3} {Y-18} {X-18} {Y-R-4} {X-8} {Y-R-8}C{X-14} {Y-16} {X-16} {Y-12} {X-R-1.5} {Y-5}Z", dk(col))
    for i, off in enumerate((-6, 3, 12)):
        d.path(f"M{X-R+1} {Y-2-off*0.4-8}C{X-6} {Y-R-off*0.5+4} {X+12} {Y-R-off*0.3+2} {X+R+1} {Y-10-off*0.6}",
               None, dk(col, 0.4), 1.8)
    d.poly(star_pts(X + 12, Y - 15, 5.5, 2.8, 8), TURQ, INK, 1.8)
    d.circle(X + 12, Y - 15, 1.6, TURQ_LT, None)


def khud(d, c, spike=True):
    """A rounded steel helmet with a mail curtain at the back and a nasal bar."""
    metal = c.get("helm", STEEL)
    mail = c.get("mail", mix(STEEL_DK, TURQ_DK, 0.25))
    d.path(f"M{X-R-3} {Y-6}L{X-R-5} {Y+19}C{X-18} {Y+24} {X-12} {Y+22} {X-8} {Y+16}L{X-6} {Y-4}Z", mail)
    for yy in range(int(Y - 2), int(Y + 20), 5):
        d.path(f"M{X-R-3} {yy}Q{X-16} {yy+3} {X-7} {yy}", None, dk(mail, 0.4), 1.4)
    d.path(f"M{X-R-3} {Y-4}C{X-R-3} {Y-R-10} {X+R+3} {Y-R-10} {X+R+3} {Y-6}Z", metal)
    d.flat(f"M{X-R-2.5} {Y-5}C{X-R-2} {Y-R-4} {X-8} {Y-R-7} {X-2} {Y-R-7}C{X-10} {Y-18} {X-12} {Y-10} {X-10} {Y-5}Z", dk(metal))
    d.path(f"M{X-R+6} {Y-R+2}C{X-4} {Y-R-5} {X+8} {Y-R-5} {X+14} {Y-R+1}", None, lt(metal, 0.6), 2.2)
    band = c.get("band", SAFFRON)
    d.path(f"M{X-R-4} {Y-9}C{X-6} {Y-12} {X+10} {Y-12} {X+R+4} {Y-8}L{X+R+4} {Y-3}C{X+10} {Y-7} {X-6} {Y-7} {X-R-4} {Y-4}Z", band)
    d.rect(X + R - 3, Y - 8, 3.8, 16, 1.5, metal, INK, 2)
    if spike:
        d.path(f"M{X-4} {Y-R-6}L{X} {Y-R-24}L{X+4} {Y-R-6}Z", band)
        plume = c.get("plume")
        if plume:
            d.path(f"M{X} {Y-R-22}C{X-8} {Y-R-26} {X-20} {Y-R-20} {X-24} {Y-R-8}C{X-16} {Y-R-14} {X-8} {Y-R-16} {X} {Y-R-18}Z", plume)


def cone_helm(d, c):
    metal = c.get("helm", STEEL)
    band = c.get("band", LAPIS)
    mail = c.get("mail", mix(STEEL_DK, LAPIS, 0.2))
    d.path(f"M{X-R-2} {Y-6}L{X-R-3} {Y+18}C{X-18} {Y+22} {X-12} {Y+20} {X-8} {Y+14}L{X-6} {Y-4}Z", mail)
    for yy in range(int(Y - 2), int(Y + 18), 5):
        d.path(f"M{X-R-2} {yy}Q{X-16} {yy+3} {X-7} {yy}", None, dk(mail, 0.4), 1.4)
    d.path(f"M{X-R-3} {Y-5}C{X-R+2} {Y-R-4} {X-6} {Y-R-20} {X+2} {Y-R-28}C{X+8} {Y-R-18} {X+R+2} {Y-R-2} {X+R+3} {Y-5}Z", metal)
    d.flat(f"M{X-R-2} {Y-6}C{X-R+2} {Y-R-3} {X-6} {Y-R-18} {X+2} {Y-R-26}C{X-4} {Y-R-8} {X-6} {Y-14} {X-6} {Y-6}Z", dk(metal))
    d.path(f"M{X+4} {Y-R-20}C{X+10} {Y-R-10} {X+16} {Y-R-4} {X+18} {Y-R+4}", None, lt(metal, 0.6), 2)
    d.path(f"M{X-R-4} {Y-10}C{X-6} {Y-13} {X+10} {Y-13} {X+R+4} {Y-9}L{X+R+4} {Y-3}C{X+10} {Y-7} {X-6} {Y-7} {X-R-4} {Y-4}Z", band)
    for i in range(4):
        d.circle(X - R + 4 + i * 12, Y - 7.5, 1.6, SAFFRON_LT, None)
    d.circle(X + 2, Y - R - 28, 3, SAFFRON, INK, 1.8)


def crest_helm(d, c):
    """A round helmet with a tall saffron crest from brow to nape."""
    metal = c.get("helm", STEEL)
    crest = c.get("crest", SAFFRON)
    d.path(f"M{X+12} {Y-R-2}C{X+10} {Y-R-16} {X-10} {Y-R-22} {X-28} {Y-R-10}C{X-30} {Y-R+2} {X-28} {Y-6} {X-26} {Y+2}"
           f"C{X-18} {Y-10} {X-6} {Y-R-4} {X+12} {Y-R-2}Z", crest)
    for i in range(5):
        a = X + 8 - i * 8
        d.path(f"M{a} {Y-R-4-(4-abs(i-2))*2.5}L{a-3} {Y-R+2}", None, dk(crest, 0.35), 1.6)
    d.path(f"M{X-R-3} {Y-3}C{X-R-3} {Y-R-9} {X+R+3} {Y-R-9} {X+R+3} {Y-5}L{X+R+6} {Y-1}L{X-R-4} {Y+1}Z", metal)
    d.flat(f"M{X-R-2} {Y-3}C{X-R-2} {Y-R-3} {X-8} {Y-R-6} {X-2} {Y-R-6}C{X-10} {Y-16} {X-12} {Y-8} {X-10} {Y-2}Z", dk(metal))
    d.path(f"M{X-R-5} {Y}L{X+R+7} {Y-2}", None, SAFFRON_DK, 3.2)
    d.path(f"M{X-R} {Y}L{X-R-2} {Y+14}C{X-R+4} {Y+16} {X-R+8} {Y+14} {X-R+8} {Y}Z", metal)


def heavy_helm(d, c):
    """A broad helmet with face bars and a lapis plume: the heavy man."""
    metal = c.get("helm", IRON_LT)
    band = c.get("band", SAFFRON)
    plume = c.get("plume", LAPIS_LT)
    d.path(f"M{X-2} {Y-R-10}C{X-10} {Y-R-26} {X-30} {Y-R-28} {X-34} {Y-R-8}C{X-26} {Y-R-18} {X-14} {Y-R-16} {X-6} {Y-R-6}Z", plume)
    d.path(f"M{X-30} {Y-R-12}C{X-26} {Y-R-18} {X-18} {Y-R-20} {X-10} {Y-R-14}", None, lt(plume, 0.4), 2)
    d.path(f"M{X-R-4} {Y+10}L{X-R-4} {Y-8}C{X-R-4} {Y-R-12} {X+R+4} {Y-R-12} {X+R+4} {Y-8}L{X+R+5} {Y+8}"
           f"L{X+R-12} {Y+8}L{X+R-12} {Y-8}L{X-6} {Y-8}L{X-6} {Y+16}Z", metal)
    d.flat(f"M{X-R-3} {Y+10}L{X-R-3} {Y-8}C{X-R-3} {Y-R-6} {X-12} {Y-R-9} {X-4} {Y-R-9}C{X-12} {Y-16} {X-14} {Y-6} {X-13} {Y+14}Z", dk(metal))
    for bx in (X + R - 8, X + R - 2.5):
        d.line_(bx, Y - 8, bx, Y + 8, INK, 2.6)
    d.path(f"M{X-R-5} {Y-12}C{X-6} {Y-15} {X+10} {Y-15} {X+R+5} {Y-11}L{X+R+5} {Y-6}C{X+10} {Y-10} {X-6} {Y-10} {X-R-5} {Y-7}Z", band)
    d.circle(X + 8, Y - 22, 3.4, band, INK, 1.8)


def hero_helm(d, c):
    """Darvenor: a gilded crowned helmet, a turquoise plume and long hair."""
    gold = c.get("helm", SAFFRON)
    plume = c.get("plume", TURQ)
    d.path(f"M{X-R+2} {Y-8}C{X-R-16} {Y} {X-R-18} {Y+22} {X-R-8} {Y+34}C{X-R-2} {Y+22} {X-R+6} {Y+12} {X-R+10} {Y-2}Z", HAIR)
    d.path(f"M{X+2} {Y-R-16}C{X-2} {Y-R-36} {X-26} {Y-R-40} {X-40} {Y-R-22}C{X-30} {Y-R-26} {X-18} {Y-R-24} {X-10} {Y-R-12}"
           f"C{X-24} {Y-R-18} {X-34} {Y-R-10} {X-38} {Y-R+2}C{X-26} {Y-R-6} {X-12} {Y-R-6} {X-2} {Y-R-4}Z", plume)
    d.path(f"M{X-34} {Y-R-24}C{X-24} {Y-R-30} {X-12} {Y-R-28} {X-4} {Y-R-16}", None, lt(plume, 0.5), 2)
    d.path(f"M{X-R-3} {Y-4}C{X-R-3} {Y-R-10} {X+R+3} {Y-R-10} {X+R+3} {Y-6}Z", gold)
    d.flat(f"M{X-R-2} {Y-5}C{X-R-2} {Y-R-4} {X-8} {Y-R-7} {X-2} {Y-R-7}C{X-10} {Y-18} {X-12} {Y-10} {X-10} {Y-5}Z", dk(gold))
    crown = [(X - R - 4, Y - 8), (X - R - 2, Y - 24), (X - 10, Y - 15), (X - 4, Y - 32), (X + 4, Y - 16), (X + 12, Y - 31),
             (X + 17, Y - 15), (X + R + 3, Y - 26), (X + R + 4, Y - 7)]
    d.poly(crown, SAFFRON_LT)
    d.flat(f"M{X-R-3} {Y-11}L{X+R+3.5} {Y-10}L{X+R+4} {Y-7}L{X-R-4} {Y-8}Z", SAFFRON_DK)
    d.poly(star_pts(X + 4, Y - 12.5, 4.5, 2.2, 8), TURQ, INK, 1.6)
    d.rect(X + R - 3, Y - 8, 3.8, 15, 1.5, gold, INK, 2)


# -- headgear (enemies) ------------------------------------------------------------------------------

def raider_hood(d, c):
    hood = c.get("hood", CRIMSON)
    d.path(f"M{X-R-6} {Y+22}C{X-R-10} {Y-6} {X-R-4} {Y-R-12} {X+2} {Y-R-10}C{X+18} {Y-R-8} {X+R+4} {Y-18} {X+R+3} {Y-6}"
           f"C{X+12} {Y-16} {X-4} {Y-12} {X-6} {Y+4}C{X-8} {Y+16} {X-10} {Y+22} {X-R-6} {Y+22}Z", hood)
    d.flat(f"M{X-R-5} {Y+21}C{X-R-9} {Y-4} {X-R-3} {Y-R-8} {X-8} {Y-R-9}C{X-16} {Y-14} {X-14} {Y+8} {X-12} {Y+21}Z", dk(hood))
    scarf = c.get("scarf", CHAR)
    d.path(f"M{X-4} {Y+6}C{X+6} {Y+4} {X+16} {Y+4} {X+R+4} {Y+6}C{X+R+2} {Y+18} {X+10} {Y+26} {X-2} {Y+24}Z", scarf)
    d.path(f"M{X+2} {Y+12}Q{X+12} {Y+10} {X+R+1} {Y+12}", None, CHAR_LT, 1.8)
    d.path(f"M{X+6} {Y-6}L{X+R} {Y-4}", None, CRIMSON_DK, 3.2)   # war paint under the brow


def horned_helm(d, c):
    metal = c.get("helm", IRON)
    horn = c.get("horn", BONE)
    d.path(f"M{X-12} {Y-R-2}C{X-22} {Y-R-6} {X-30} {Y-R-18} {X-26} {Y-R-32}C{X-20} {Y-R-22} {X-14} {Y-R-16} {X-4} {Y-R-10}Z", horn)
    d.path(f"M{X+8} {Y-R-6}C{X+16} {Y-R-12} {X+26} {Y-R-22} {X+24} {Y-R-36}C{X+32} {Y-R-24} {X+28} {Y-R-6} {X+16} {Y-R+2}Z", horn)
    for i in range(3):
        d.line_(X + 12 + i * 4, Y - R - 8 - i * 5, X + 18 + i * 3, Y - R - 4 - i * 5, BONE_DK, 1.6)
    d.path(f"M{X-R-3} {Y-2}C{X-R-3} {Y-R-9} {X+R+3} {Y-R-9} {X+R+3} {Y-6}L{X+R+1} {Y-1}Z", metal)
    d.flat(f"M{X-R-2} {Y-3}C{X-R-2} {Y-R-3} {X-8} {Y-R-6} {X-2} {Y-R-6}C{X-10} {Y-16} {X-12} {Y-8} {X-10} {Y-2}Z", dk(metal))
    for i in range(4):
        d.circle(X - R + 5 + i * 12, Y - 5, 1.8, IRON_LT, None)
    d.path(f"M{X-R-4} {Y-4}L{X+R+3} {Y-7}", None, CRIMSON_DK, 3)


def mask_helm(d, c):
    """A closed black helmet with a glowing eye slit and a crimson crest."""
    metal = c.get("helm", CHAR)
    d.path(f"M{X+6} {Y-R-6}C{X} {Y-R-18} {X-20} {Y-R-20} {X-30} {Y-R-6}C{X-32} {Y} {X-30} {Y+8} {X-26} {Y+14}"
           f"C{X-24} {Y} {X-12} {Y-R-4} {X+6} {Y-R-6}Z", CRIMSON)
    d.path(f"M{X-R-4} {Y+20}L{X-R-4} {Y-4}C{X-R-4} {Y-R-10} {X+R+4} {Y-R-10} {X+R+5} {Y-4}L{X+R+6} {Y+12}"
           f"C{X+R} {Y+20} {X+10} {Y+26} {X} {Y+26}Z", metal)
    d.flat(f"M{X-R-3} {Y+20}L{X-R-3} {Y-4}C{X-R-3} {Y-R-4} {X-10} {Y-R-8} {X-2} {Y-R-8}C{X-12} {Y-14} {X-14} {Y} {X-12} {Y+24}Z", dk(metal, 0.35))
    d.path(f"M{X+2} {Y-4}L{X+R+5} {Y-6}L{X+R+5} {Y-1}L{X+2} {Y}Z", CRIMSON_LT, INK, 2)
    d.path(f"M{X+R-2} {Y+2}L{X+R-2} {Y+16}", None, INK, 2.4)
    for i in range(3):
        d.circle(X + 6 + i * 6, Y + 10, 1.3, CHAR_LT, None)
    d.path(f"M{X-R+6} {Y-R+1}C{X-4} {Y-R-5} {X+8} {Y-R-5} {X+14} {Y-R+1}", None, CHAR_LT, 2.2)


def archer_hood(d, c):
    hood = c.get("hood", CHAR)
    mask = c.get("mask", CRIMSON)
    d.path(f"M{X-R-10} {Y+24}C{X-R-12} {Y-4} {X-R-8} {Y-R-6} {X-12} {Y-R-14}L{X-24} {Y-R-30}C{X-8} {Y-R-16} {X+14} {Y-R-12}"
           f" {X+R+4} {Y-10}C{X+14} {Y-16} {X-2} {Y-12} {X-6} {Y+6}C{X-8} {Y+18} {X-12} {Y+24} {X-R-10} {Y+24}Z", hood)
    d.flat(f"M{X-R-9} {Y+23}C{X-R-11} {Y-2} {X-R-7} {Y-R-4} {X-14} {Y-R-10}C{X-18} {Y-12} {X-16} {Y+8} {X-14} {Y+23}Z", dk(hood, 0.35))
    d.path(f"M{X-3} {Y+3}C{X+6} {Y+2} {X+16} {Y+1} {X+R+5} {Y+3}C{X+R+4} {Y+16} {X+12} {Y+25} {X-2} {Y+23}Z", mask)
    d.path(f"M{X+4} {Y+9}Q{X+12} {Y+7} {X+R+2} {Y+9}", None, CRIMSON_DK, 1.8)


# -- weapons -----------------------------------------------------------------------------------------

def shamshir(name, blade=STEEL, hilt=SAFFRON, grip=LEATHER_DK):
    d = part_doc(0.30, 1.10, name)
    d.path("M12 92C10 66 8 42 10 24C12 12 18 5 27 1C22 12 20 24 20 38C20 56 19 74 18 92Z", blade)
    d.flat("M18 90C18.6 72 19.5 56 19.5 40C19.5 24 22 12 26.5 2C20 8 16 16 15 28C14 48 15 70 15 90Z", lt(blade, 0.55), 0.9)
    d.path("M4 92L26 92C26 96 4 96 4 92Z", hilt)
    d.rect(11, 95, 8, 12, 2, grip)
    d.circle(15, 108, 3.2, hilt, INK, 2)
    return d


def buckler(name, face=SAFFRON, rim=SAFFRON_DK, boss=STEEL):
    d = part_doc(0.48, 0.48, name)
    d.circle(24, 24, 21.5, face)
    d.circle(24, 24, 21.5, None, rim, 4)
    d.circle(24, 24, 21.5, None, INK, 5.8 * 0.5)
    for i in range(8):
        a = math.radians(i * 45)
        d.circle(24 + 15 * math.cos(a), 24 + 15 * math.sin(a), 1.6, lt(face, 0.5), None)
    d.circle(24, 24, 8, boss)
    d.circle(22, 22, 2.6, WHITE, None, opacity=0.7)
    return d


def spear(name, shaft=WOOD, head=STEEL, flag=TURQ, length=2.2):
    d = part_doc(0.40, length, name)
    H = d.h
    d.path(f"M11.5 {H-3}L11.5 30L18.5 30L18.5 {H-3}Z", shaft)
    d.flat(f"M12 {H-3}L12 30L14.6 30L14.6 {H-3}Z", dk(shaft))
    for y in (H * 0.55, H * 0.58):
        d.line_(11, y, 19, y, SAFFRON_DK, 2.4)
    d.path("M15 1C21 12 22 22 18.5 32L11.5 32C8 22 9 12 15 1Z", head)
    d.flat("M15 4C18.5 12 19.5 22 17 31L15 31Z", lt(head, 0.5), 0.9)
    d.rect(10.5, 30, 9, 6, 1.5, SAFFRON)
    if flag:
        d.path("M17 38C26 36 32 40 39 38C34 44 36 50 39 56C32 58 26 54 17 56Z", flag)
        d.path("M17 42C25 40 30 44 35 43", None, lt(flag, 0.4), 1.6)
    return d


def tower_shield(name, face=LAPIS, rim=SAFFRON, emblem=SAFFRON_LT):
    d = part_doc(0.64, 1.26, name)
    d.path("M6 10C20 4 44 4 58 10L58 84C58 104 42 116 32 122C22 116 6 104 6 84Z", face)
    d.flat("M6 10C12 8 18 7 24 6C20 40 20 80 32 121C22 116 6 104 6 84Z", dk(face, 0.25))
    d.path("M11 14C22 9 42 9 53 14L53 83C53 100 40 110 32 115C24 110 11 100 11 83Z", None, rim, 3.6)
    d.poly(star_pts(32, 58, 17, 9, 8), emblem, INK, 2.2)
    d.circle(32, 58, 6, rim, INK, 2)
    for (x, y) in ((16, 20), (48, 20), (16, 92), (48, 92)):
        d.circle(x, y, 2.2, lt(rim, 0.4), INK, 1.4)
    return d


def short_sword(name, blade=STEEL, hilt=SAFFRON):
    d = part_doc(0.24, 0.78, name)
    d.path("M8 58L8 12L12 2L16 12L16 58Z", blade)
    d.flat("M12 4L15 12L15 56L12 56Z", lt(blade, 0.55), 0.9)
    d.path("M1 58L23 58L23 63L1 63Z", hilt)
    d.rect(9, 63, 6, 9, 1.5, LEATHER_DK)
    d.circle(12, 74, 2.8, hilt, INK, 1.8)
    return d


def gorz(name, head=SAFFRON_DK, shaft=IRON_DK):
    """The heavy man's flanged mace."""
    d = part_doc(0.52, 1.20, name)
    d.rect(22, 30, 8, 86, 3, shaft)
    for y in (70, 86, 102):
        d.rect(20.5, y, 11, 5, 1.5, SAFFRON)
    d.path("M26 2L34 10L44 8L42 18L50 26L42 34L44 44L34 42L26 50L18 42L8 44L10 34L2 26L10 18L8 8L18 10Z", head)
    d.circle(26, 26, 12, mix(head, SAFFRON, 0.45))
    d.flat("M17 18C20 14 26 12 30 13C24 16 20 20 18 26Z", SAFFRON_LT, 0.8)
    d.circle(26, 26, 4, SAFFRON_LT, INK, 1.8)
    return d


def great_sword(name):
    d = part_doc(0.40, 1.52, name)
    d.path("M13 116L13 14L20 1L27 14L27 116Z", mix(STEEL_LT, TURQ_LT, 0.25))
    d.flat("M20 4L25.5 15L25.5 114L20 114Z", WHITE, 0.6)
    d.line_(20, 18, 20, 112, TURQ, 2.2)
    d.path("M1 114C8 110 32 110 39 114L39 121C32 118 8 118 1 121Z", SAFFRON)
    d.poly(star_pts(20, 117, 5, 2.5, 8), TURQ, INK, 1.6)
    d.rect(16, 121, 8, 20, 2, LAPIS_DK)
    for y in (126, 132):
        d.line_(16, y, 24, y + 3, SAFFRON, 1.6)
    d.circle(20, 145, 4.5, SAFFRON, INK, 2)
    return d


def bow(name, drawn=False, wood=LAPIS, tips=IVORY, grip=SAFFRON, string=IVORY):
    """A recurve bow standing upright, grip in the middle; drawn=True pulls the string back (left)."""
    d = part_doc(0.46, 1.24, name)
    if drawn:
        d.path("M29 6L4 62L29 118", None, string, 2)
    else:
        d.path("M29 6L27 62L29 118", None, string, 2)
    for top in (True, False):
        if top:
            d.path("M24 62C34 48 36 30 27 14C25 10 27 6 31 5", None, INK, 9.5)
            d.path("M24 62C34 48 36 30 27 14C25 10 27 6 31 5", None, wood, 5.6)
            d.path("M27 14C25 10 27 6 31 5", None, tips, 5)
        else:
            d.path("M24 62C34 76 36 94 27 110C25 114 27 118 31 119", None, INK, 9.5)
            d.path("M24 62C34 76 36 94 27 110C25 114 27 118 31 119", None, wood, 5.6)
            d.path("M27 110C25 114 27 118 31 119", None, tips, 5)
    d.path("M29 40C33 48 33 56 31 60", None, grip, 2)
    d.rect(26, 55, 8, 14, 2.5, grip)
    return d


def arrow(name, fletch=TURQ, shaft=WOOD_LT, head=STEEL, length=0.9):
    """An arrow pointing right."""
    d = part_doc(length, 0.14, name)
    L = d.w
    d.path(f"M6 7L{L-12} 7", None, INK, 5.2)
    d.path(f"M6 7L{L-12} 7", None, shaft, 2.4)
    d.path(f"M{L-14} 2L{L-1} 7L{L-14} 12Z", head, INK, 2)
    d.path("M2 1L16 6L20 7L16 8L2 13L7 7Z", fletch, INK, 1.8)
    return d


def axe(name, head=STEEL, shaft=WOOD_DK):
    d = part_doc(0.56, 1.0, name)
    d.rect(24, 8, 7, 90, 3, shaft)
    d.flat("M24 10L26.5 10L26.5 96L24 96Z", dk(shaft))
    d.path("M30 12C40 10 50 6 54 2C56 18 56 34 52 46C46 40 40 36 30 34Z", head)
    d.flat("M48 8C52 18 52 32 50 42L46 38C48 30 48 18 48 8Z", lt(head, 0.5), 0.9)
    d.path("M25 14L12 12L14 24L25 26Z", IRON)
    d.rect(22.5, 70, 10, 6, 2, CRIMSON)
    return d


def club(name):
    d = part_doc(0.50, 1.10, name)
    d.path("M20 106C16 80 12 50 8 24C6 8 18 1 28 2C40 3 46 12 42 28C38 52 32 80 30 106Z", WOOD)
    d.flat("M20 106C16 80 12 50 8 24C7 16 10 10 15 6C14 30 18 70 25 106Z", dk(WOOD))
    for (x, y) in ((12, 20), (38, 16), (26, 10), (40, 34), (10, 40), (24, 30)):
        d.poly([(x - 3, y + 2), (x + (5 if x > 24 else -5), y - 5), (x + 3, y + 3)], STEEL)
    d.path("M11 50C20 52 30 52 38 48L37 56C28 60 20 60 12 58Z", IRON)
    d.path("M16 84C21 86 27 86 32 84L31.5 90C26 92 21 92 16.5 90Z", LEATHER)
    return d


def halberd(name):
    d = part_doc(0.56, 2.3, name)
    H = d.h
    d.rect(23, 18, 7, H - 22, 3, CHAR)
    for y in (H * 0.6, H * 0.64, H * 0.9):
        d.rect(21.5, y, 10, 4, 1.5, CRIMSON)
    d.path("M26.5 1L31 20L22 20Z", IRON_LT)
    d.path("M30 24C42 22 52 26 55 30C56 44 52 56 46 62C42 54 38 50 30 48Z", IRON)
    d.flat("M48 28C53 34 53 46 48 56L45 52C47 44 47 36 45 29Z", IRON_LT, 0.9)
    d.path("M23 28L8 38L23 40Z", IRON)
    return d


def cape(name, color=LAPIS, trim=SAFFRON):
    """Darvenor's cape, hanging from the shoulders at the top edge."""
    d = part_doc(0.74, 1.30, name)
    d.path("M40 2C28 4 20 10 16 24C10 56 4 92 2 124C18 128 40 128 58 122C56 90 58 50 62 20C60 10 52 4 40 2Z", color)
    d.flat("M16 24C10 56 4 92 2 124C10 126 18 127 24 127C20 90 20 50 26 12C20 15 18 19 16 24Z", dk(color, 0.3))
    d.path("M3 120C18 124 40 124 57 118", None, trim, 4)
    d.path("M46 10C52 40 50 80 52 118", None, mix(color, INK, 0.35), 2.2)
    return d


def quiver(name, body=LEATHER, trim=SAFFRON, fletch=TURQ):
    """A quiver worn on the back, arrows sticking out at the top."""
    d = part_doc(0.26, 0.70, name)
    for i, x in enumerate((7, 12, 17)):
        d.path(f"M{x} 20L{x} 6", None, INK, 4.2)
        d.path(f"M{x-3.5} 2L{x} 10L{x+3.5} 2L{x} 5Z", fletch if i != 1 else IVORY, INK, 1.4)
    d.path("M3 16L23 16L21 66C21 69 5 69 5 66Z", body)
    d.flat("M3 16L9 16L9 68C6 68 5 67 5 66Z", dk(body))
    d.path("M3 16L23 16L23 23L3 23Z", trim)
    d.line_(5, 52, 21, 52, trim, 2.6)
    return d


def hammer(name, head=IRON, shaft=WOOD):
    """The blacksmith's hammer, head at the top."""
    d = part_doc(0.34, 0.72, name)
    d.rect(14, 14, 6, 56, 2.5, shaft)
    d.flat("M14 16L16.5 16L16.5 68L14 68Z", dk(shaft))
    d.path("M3 3L31 3L31 19L3 19Z", head)
    d.flat("M3 3L31 3L31 7.5L3 7.5Z", lt(head, 0.4), 0.9)
    d.rect(12.5, 19, 9, 5, 1.5, IRON_DK)
    return d


def anvil(name):
    d = part_doc(1.1, 0.74, name)
    d.path("M8 8L84 8C98 8 106 12 108 18C96 19 86 20 80 24L74 38L36 38L30 24C22 20 12 20 8 18Z", IRON)
    d.flat("M10 8L84 8C94 8 102 10 106 14L10 14Z", IRON_LT, 0.9)
    d.flat("M36 30L74 30L74 38L36 38Z", IRON_DK)
    d.path("M38 38L72 38L76 54L34 54Z", IRON_DK)
    d.path("M20 54L90 54L96 70L14 70Z", WOOD)
    d.flat("M14 70L96 70L93 62L17 62Z", WOOD_DK)
    d.line_(30, 58, 80, 58, WOOD_LT, 2)
    return d


def hot_bar(name):
    """A glowing bar of iron on the anvil; its glow is the one light in the forge."""
    d = part_doc(0.44, 0.12, name)
    d.path("M3 3L41 4L40 9L3 9Z", "#ff9b3a", INK, 2.2)
    d.flat("M6 4.5L36 5.2L35.5 6.8L6 6.6Z", "#fff0a0", 0.95)
    return d


def apron(name, color=LEATHER):
    d = part_doc(0.5, 0.74, name)
    d.path("M12 4L38 4L38 16C44 24 46 50 46 70L4 70C4 50 6 24 12 16Z", color)
    d.flat("M12 4L20 4L18 70L4 70C4 50 6 24 12 16Z", dk(color))
    d.rect(17, 28, 16, 12, 2, dk(color, 0.15), dk(color, 0.5), 2)
    for (x, y) in ((16, 9), (34, 9)):
        d.circle(x, y, 2, SAFFRON, INK, 1.4)
    return d



def slash(name, color=SAFFRON_LT):
    """The crescent trail of a cut, swept from top to bottom; bright at its leading end."""
    d = part_doc(1.0, 1.3, name)
    fill = d.linear([(0, WHITE, 0), (0.45, color, 0.55), (1, WHITE, 0.95)])
    d.path("M34 4C78 14 98 46 96 70C94 96 72 118 40 126C64 108 76 90 76 68C76 46 62 22 34 4Z", fill, None)
    d.path("M40 126C64 108 76 90 76 68C76 60 74 52 72 46C82 58 86 66 86 76C86 100 66 118 40 126Z", WHITE, None, opacity=0.8)
    return d


def thrust(name, color=SAFFRON_LT):
    """The streak of a thrust, pointing right."""
    d = part_doc(1.4, 0.34, name)
    fill = d.linear([(0, WHITE, 0), (0.6, color, 0.6), (1, WHITE, 0.95)], x1="0%", y1="0%", x2="100%", y2="0%")
    d.path("M2 17C40 8 90 4 138 17C90 30 40 26 2 17Z", fill, None)
    d.path("M60 17C90 12 116 12 136 17C116 22 90 22 60 17Z", WHITE, None, opacity=0.85)
    return d


def impact(name, color=SAFFRON_LT):
    """A burst where a shield or mace lands."""
    d = part_doc(0.9, 0.9, name)
    d.poly(star_pts(45, 45, 42, 16, 8), d.radial([(0, WHITE, 0.95), (0.5, color, 0.7), (1, color, 0)]), None)
    d.poly(star_pts(45, 45, 20, 8, 8, -67.5), WHITE, None, opacity=0.9)
    return d


# -- the later enemy kinds' gear ------------------------------------------------------------------------

def pavise(name, face=CHAR, rim=IRON, emblem=CRIMSON):
    """A wall of a shield, taller than its bearer's chest to knee, planked and iron-banded: arrows
    stop in it."""
    d = part_doc(0.74, 1.62, name)
    d.path("M6 8C24 2 50 2 68 8L68 146C52 158 22 158 6 146Z", face)
    d.flat("M6 8C14 6 20 5 26 4L26 154C18 152 10 150 6 146Z", dk(face, 0.25))
    for x in (26, 48):
        d.line_(x, 8, x, 150, mix(face, INK, 0.45), 2.2)
    for y in (28, 80, 132):
        d.rect(5, y, 64, 7, 2, rim)
        for x in (12, 37, 62):
            d.circle(x, y + 3.5, 1.8, lt(rim, 0.45), INK, 1.2)
    d.path("M37 46L52 66L37 96L22 66Z", emblem)
    d.path("M37 56L45 66L37 84L29 66Z", lt(emblem, 0.35))
    for (x, y, r) in ((18, 44, -20), (56, 110, 16), (30, 118, -8)):
        rad = math.radians(r)
        d.line_(x, y, x + 10 * math.sin(rad), y - 10 * math.cos(rad), BONE_DK, 2.4)
        d.path(f"M{x-3} {y+1}L{x+3} {y+1}L{x} {y+6}Z", CRIMSON_DK, INK, 1)
    return d


def healer_staff(name, wood=WOOD_DK, crescent=BONE, vial=CRIMSON_LT):
    """A crooked staff with a bone crescent and a hanging vial of salve."""
    d = part_doc(0.46, 1.9, name)
    H = d.h
    d.path(f"M20 {H-3}C18 {H*0.7} 24 {H*0.45} 20 34L26 34C30 {H*0.45} 24 {H*0.7} 26 {H-3}Z", wood)
    d.flat(f"M20 {H-3}C18 {H*0.7} 24 {H*0.45} 20 34L22.5 34C26 {H*0.45} 20.5 {H*0.7} 22.5 {H-3}Z", dk(wood))
    d.path("M23 36C8 32 2 18 10 4C10 16 16 24 26 26C34 24 40 16 40 4C46 18 38 32 23 36Z", crescent)
    d.flat("M10 8C10 18 16 26 24 28L23 34C12 30 6 20 10 8Z", dk(crescent, 0.2))
    d.line_(34, 30, 36, 44, LEATHER_DK, 1.8)
    d.path("M30 44L42 44L42 48C46 52 46 62 36 64C26 62 26 52 30 48Z", vial)
    d.flat("M32 50C31 56 33 60 36 61C33 58 33 54 34 50Z", WHITE, 0.55)
    d.rect(30, 41, 12, 4, 1.2, BONE_DK)
    for y in (H * 0.55, H * 0.58):
        d.line_(18, y, 28, y, CRIMSON, 2.4)
    return d


def war_hammer(name, head=IRON, shaft=CHAR_DK, band=CRIMSON):
    """A long two-handed hammer for breaking gates."""
    d = part_doc(0.62, 1.5, name)
    H = d.h
    d.rect(27, 22, 8, H - 26, 3, shaft)
    for y in (H * 0.55, H * 0.62):
        d.rect(25.5, y, 11, 5, 1.5, band)
    d.path("M4 4L58 4L58 30L4 30Z", head)
    d.flat("M4 4L58 4L58 10L4 10Z", lt(head, 0.4), 0.9)
    d.path("M4 10L-2 17L4 24Z", IRON_DK)
    d.rect(24, 30, 14, 6, 2, IRON_DK)
    return d


def javelin(name, shaft=LEATHER_DK, head=IRON_LT, feather=CRIMSON):
    """A hunter's light spear with a leaf head and a feather tuft."""
    d = part_doc(0.34, 2.0, name)
    H = d.h
    d.path(f"M14.5 {H-3}L14.5 26L19.5 26L19.5 {H-3}Z", shaft)
    d.path("M17 1C23 10 23 20 19.5 28L14.5 28C11 20 11 10 17 1Z", head)
    d.flat("M17 4C20 10 21 18 18.5 27L17 27Z", lt(head, 0.5), 0.9)
    d.path("M19 32C28 30 32 36 30 44C26 40 22 40 19 42Z", feather)
    d.path("M15 34C6 32 2 38 4 46C8 42 12 42 15 44Z", dk(feather, 0.2))
    d.rect(13.5, 27, 7, 5, 1.5, BONE)
    return d


def boss_crown(d, c):
    """A horned iron crown over a mail coif: the mark of a chapter's lord."""
    helm = c.get("helm", IRON_DK)
    crest = c.get("crest", CRIMSON)
    horn = c.get("horn", BONE)
    d.path(f"M{X-R-3} {Y+6}C{X-R-4} {Y-R-2} {X-10} {Y-R-10} {X+2} {Y-R-10}C{X+16} {Y-R-10} {X+R+4} {Y-R-2} {X+R+3} {Y+4}"
           f"L{X+R-2} {Y-6}C{X+10} {Y-12} {X-10} {Y-12} {X-R+2} {Y-4}Z", helm)
    d.path(f"M{X-R-2} {Y-R+4}C{X-R-14} {Y-R-6} {X-R-16} {Y-R-22} {X-R-10} {Y-R-34}C{X-R-8} {Y-R-20} {X-R+2} {Y-R-10} {X-R+8} {Y-R-6}Z",
           horn)
    d.path(f"M{X+R+2} {Y-R+4}C{X+R+14} {Y-R-6} {X+R+16} {Y-R-22} {X+R+10} {Y-R-34}C{X+R+8} {Y-R-20} {X+R-2} {Y-R-10} {X+R-8} {Y-R-6}Z",
           horn)
    for i in range(5):
        x = X - 16 + i * 8
        d.path(f"M{x-4} {Y-R-8}L{x} {Y-R-20 - (6 if i == 2 else 0)}L{x+4} {Y-R-8}Z", crest)
    d.path(f"M{X-R-1} {Y-R+2}C{X-8} {Y-R-6} {X+8} {Y-R-6} {X+R+1} {Y-R+2}", None, lt(helm, 0.4), 2.4)
