#!/usr/bin/env python3
"""Makes the Persian voice lines and the enemies' cries in assets/sounds/voices/.

    tools/voices/install-tools.sh          # espeak-ng, sox, vorbis-tools
    python3 tools/voices/make_voices.py    # every group
    python3 tools/voices/make_voices.py alarm cry_arrow
    python3 tools/voices/make_voices.py --manifest   # the line table for assets/manifest.md
    python3 tools/voices/make_voices.py --check      # length, loudness and peak of each file

Speech comes from espeak-ng's Persian voice; every speaker gets a character of its own from the
synthesiser's variant, pitch and speed, then from a sox chain (pitch, EQ, drive, room, tail).
Cries (the enemies', and the melee soldiers' as they fall) are nonsense syllables in phoneme
notation, bent in pitch, roughened and stretched; the enemies' are drawn from a generator seeded
by the file name. A rerun gives the same files, byte for byte.

Every clip ends up mono, 22.05 kHz OGG Vorbis, at -16 LUFS integrated (BS.1770 K-weighting and
gating, measured here), its peaks held under -2 dBFS by a look-ahead limiter and under -1 dBFS
once decoded.
"""
import argparse
import array
import hashlib
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "sounds", "voices")
RATE = 22050
TARGET_LUFS = -16.0
PEAK_CEILING_DB = -2.0  # a little room for the encoder's overshoot
DECODED_PEAK_DB = -1.0
OGG_QUALITY = "4"

# ---------------------------------------------------------------- speakers
# espeak: variant, pitch (0-99), pitch range (an SSML prosody keyword), words per minute.
# fx: sox effects after trimming; "room" is (reverberance, room scale, wet dB) or None.

SPEAKERS = {
    # Young, quick and bright: the archer on the wall.
    "arrowman": dict(variant="m3", pitch=62, range="high", speed=168, shift=150,
                     fx=["highpass", "140", "treble", "+3", "equalizer", "2800", "1q", "+2"],
                     room=(25, 30, -8)),
    # Steady soldier's voice, a little grit.
    "swordman": dict(variant="m1", pitch=44, range="medium", speed=150, shift=-60,
                     fx=["highpass", "100", "overdrive", "4", "10", "equalizer", "1200", "1q", "+2"],
                     room=(30, 45, -8)),
    # Hard and clipped, a nasal edge.
    "spearman": dict(variant="m6", pitch=50, range="low", speed=158, shift=-150,
                     fx=["highpass", "120", "equalizer", "1600", "0.8q", "+4", "overdrive", "3", "10"],
                     room=(20, 35, -9)),
    # Deep and slow, boxed in behind a tower shield.
    "shieldman": dict(variant="m2", pitch=34, range="low", speed=138, shift=-260,
                      fx=["highpass", "80", "bass", "+4", "equalizer", "700", "1.2q", "+4",
                          "treble", "-3"],
                      room=(40, 40, -7)),
    # A giant in iron: very low, rough, slow.
    "heavyman": dict(variant="m7", pitch=30, range="x-low", speed=122, shift=-400,
                     fx=["highpass", "60", "bass", "+5", "overdrive", "12", "15",
                         "equalizer", "2500", "1q", "-3"],
                     room=(35, 55, -8)),
    # The hero: low, measured, with a large hall around him.
    "darvenor": dict(variant="m4", pitch=32, range="high", speed=132, shift=-300,
                     fx=["highpass", "70", "bass", "+4", "equalizer", "3000", "1q", "+2",
                         "chorus", "0.8", "0.9", "40", "0.25", "0.4", "2", "-t"],
                     room=(60, 90, -5)),
    # The battle's officer, who answers refused placements: clear, brisk, mid-pitched.
    "officer": dict(variant="m5", pitch=52, range="medium", speed=160, shift=0,
                    fx=["highpass", "120", "equalizer", "2200", "1q", "+3"],
                    room=(20, 25, -10)),
    # The blacksmith, the battle's voice: gruff, shouting over the forge.
    "blacksmith": dict(variant="m8", pitch=36, range="x-high", speed=150, shift=-220,
                       fx=["highpass", "90", "overdrive", "7", "12", "bass", "+3",
                           "equalizer", "1800", "1q", "+3"],
                       room=(45, 70, -6)),
}

# ---------------------------------------------------------------- lines
# (text as shown, text as spoken when the plain spelling is misread by the synthesiser, sense)

LINES = {
    "place_arrowman": ("arrowman", [
        ("کمان‌ها آماده!", None,
         "Bows ready!"),
        ("تیر در کمان، چشم به دشمن!", None,
         "Arrow on the string, eyes on the enemy!"),
    ]),
    "place_swordman": ("swordman", [
        ("شمشیرم آماده است!", None,
         "My sword is ready!"),
        ("تا آخرین نفس می‌جنگم!", None,
         "I fight to my last breath!"),
    ]),
    "place_spearman": ("spearman", [
        ("نیزه‌ها رو به دشمن!", None,
         "Spears to the enemy!"),
        ("از این خط کسی نمی‌گذرد!", None,
         "No one crosses this line!"),
    ]),
    "place_shieldman": ("shieldman", [
        ("سپرها بالا!", None,
         "Shields up!"),
        ("سینه سپر می‌کنم!", None,
         "I'll stand in their way! (idiom: I make my chest a shield)"),
    ]),
    "place_heavyman": ("heavyman", [
        ("بگذار بیایند!", "بُگذار بیایند!",
         "Let them come!"),
        ("گرزم تشنه‌ی نبرد است!", "گرزم تشنه‌ی نَبَرد است!",
         "My mace thirsts for battle!"),
    ]),
    "place_darvenor": ("darvenor", [
        ("دارونور اینجاست!", "دارْوِنور اینجاست!",
         "Darvenor is here!"),
        ("به پیش، دلیران!", None,
         "Forward, brave ones!"),
    ]),
    "tile_taken": ("officer", [
        ("اینجا جا نیست!", None,
         "No room here!"),
        ("این خانه پیش‌تر گرفته شده!", None,
         "This tile is already taken!"),
    ]),
    "no_iron": ("officer", [
        ("آهن کافی نداریم!", None,
         "We haven't enough iron!"),
        ("آهن بیشتری لازم است!", None,
         "We need more iron!"),
    ]),
    "alarm": ("blacksmith", [
        ("دشمن می‌آید! آماده باشید!", None,
         "The enemy is coming! Be ready!"),
        ("به هوش باشید، سپاه دشمن نزدیک است!", None,
         "Look sharp, the enemy host is near!"),
        ("به دیوارها! دشمن در راه است!", None,
         "To the walls! The enemy is on its way!"),
    ]),
    "select_fire": ("blacksmith", [
        ("آتش بر سرشان!", None,
         "Fire upon their heads!"),
        ("بسوزانیدشان!", None,
         "Burn them!"),
        ("بگذار آسمان بر سرشان آتش ببارد!", "بُگذار آسمان بر سرشان آتش ببارد!",
         "Let the sky rain fire on them!"),
    ]),
    "select_horse": ("blacksmith", [
        ("سواران، به پیش!", None,
         "Riders, forward!"),
        ("اسب‌ها را رها کنید!", None,
         "Loose the horses!"),
        ("لگدکوبشان کنید!", None,
         "Trample them!"),
    ]),
    "darvenor": ("darvenor", [
        ("من دارونورم، نگهبان این دژ.", "من دارْوِنورم، نگهبان این دژ.",
         "I am Darvenor, guardian of this fortress."),
        ("شمشیرم برای مردم این سرزمین است.", None,
         "My sword is for the people of this land."),
        ("مرا به نبرد ببر!", "مرا به نَبَرد بِبَر!",
         "Take me into battle!"),
    ]),
}

# What each group is for and the clip list it fills, for the manifest.
PURPOSE = {
    "place_arrowman": ("Arrow man placed", "roster entry 0 `dialog`"),
    "place_swordman": ("Swordman placed", "roster entry 1 `dialog`"),
    "place_spearman": ("Spearman placed", "roster entry 2 `dialog`"),
    "place_shieldman": ("Shield man placed", "roster entry 3 `dialog`"),
    "place_heavyman": ("Heavy man placed", "roster entry 4 `dialog`"),
    "place_darvenor": ("Darvenor placed", "roster entry 5 `dialog`"),
    "tile_taken": ("Placement refused: the tile is taken", "`GameManager.NotThisPlace`"),
    "no_iron": ("Placement refused: not enough iron", "`GameManager.NotInaNotEnoughIron`"),
    "alarm": ("The waves begin, 1.5 s after the alarm horn", "`blacksmith.clipattackenemy`"),
    "select_fire": ("Fire or arrow volley armed", "`blacksmith.FireSelected`"),
    "select_horse": ("Horse charge armed", "`blacksmith.hourseSelected`"),
    "darvenor": ("Darvenor's picture tapped in the shop", "`Shopmanager.soundui` 11 to 13"),
    "fall_swordman": ("A swordman falls", "swordman template `clips`"),
    "fall_spearman": ("A spearman falls", "spearman template `clips`"),
    "fall_shieldman": ("A shield man falls", "shield man template `clips`"),
    "fall_heavyman": ("A heavy man falls", "heavy man template `clips`"),
    "fall_darvenor": ("Darvenor falls", "Darvenor template `clips`"),
    "cry_arrow": ("An enemy falls to an arrow", "enemy `clips` 0 to 12"),
    "cry": ("An enemy falls to a blade, fire, the volley or the horse", "enemy `clips` 13 to 43"),
}

# ---------------------------------------------------------------- cries
# Enemy throats: espeak variant, base pitch, and how rough the voice is (overdrive gain).
THROATS = [
    ("m1", 40, 8), ("m2", 30, 12), ("m3", 55, 6), ("m6", 45, 10),
    ("m7", 25, 16), ("croak", 35, 14), ("klatt2", 45, 9), ("m4", 38, 11),
]

# A hit by an arrow: a short, sudden gasp or grunt.
ARROW_SYLLABLES = ["?'ox", "h'ek", "?'Ax", "'ux", "h'o?", "g'ox", "?'uf", "h'Ak",
                   "?'e?", "x'ah", "h'uk", "?'ag", "h'ox"]
# Falls by blades, fire, volley and horse: long cries, screams and groans.
LONG_SYLLABLES = ["'A::::A::x", "'a:::a:h", "v'A::j", "'o::::x", "'A::h 'A:x", "h'o::o::f",
                  "'e::::e:", "'A:j 'A:j", "?'a::a::a", "'u::::h", "n'A::::", "x'A::A::",
                  "'A::::::", "'o::A::h", "h'A:: 'a:h", "?'e::j", "v'o::j", "'A::R", "?'o::::",
                  "h'a::a:", "'A:::x 'o:", "g'A:::h", "'e:::A::", "?'A::A::A", "'u::o::x",
                  "h'e:::", "'A:: ?'A::x", "w'A::A::", "'o:::A:j", "'a::::x", "R'A:::h"]


def cry_plan(group, index):
    """The synthesis settings of one cry, drawn from its name."""
    rng = random.Random(int.from_bytes(
        hashlib.sha256(f"{group}/{index:02d}".encode()).digest()[:8], "big"))
    variant, pitch, drive = THROATS[rng.randrange(len(THROATS))]
    if group == "cry_arrow":
        syllable = ARROW_SYLLABLES[(index - 1) % len(ARROW_SYLLABLES)]
        up, down = rng.randint(150, 400), -rng.randint(300, 900)
        bend = [f"0,{up},0.05", f"0.05,{down},{rng.uniform(0.18, 0.3):.2f}"]
        speed = rng.randint(150, 210)
        tempo = 1.0
        shift = rng.randint(-350, 250)
    else:
        syllable = LONG_SYLLABLES[(index - 1) % len(LONG_SYLLABLES)]
        # Pitch contours (sox bend: delay after the previous bend, cents, duration).
        contour = ("fall", "scream", "groan", "wail")[(index - 1) % 4]
        rise = rng.uniform(0.06, 0.16)
        if contour == "fall":      # struck down: a jolt up, then the voice drops away
            bend = [f"0,{rng.randint(200, 700)},{rise:.2f}",
                    f"0.02,{-rng.randint(600, 1400)},{rng.uniform(0.4, 0.8):.2f}"]
        elif contour == "scream":  # burning: climbs, holds, breaks at the end
            bend = [f"0,{rng.randint(500, 900)},{rng.uniform(0.15, 0.3):.2f}",
                    f"{rng.uniform(0.1, 0.25):.2f},{-rng.randint(900, 1600)},0.25"]
        elif contour == "groan":   # trampled or cut down low: a slow sag
            bend = [f"0.05,{-rng.randint(250, 500)},{rng.uniform(0.5, 0.8):.2f}"]
        else:                      # a broken wail: down, catch, down again
            bend = [f"0,{rng.randint(200, 500)},0.08", f"0.05,{-rng.randint(400, 700)},0.2",
                    f"0.03,{rng.randint(150, 350)},0.08", f"0.02,{-rng.randint(500, 900)},0.3"]
        speed = rng.randint(90, 140)
        tempo = rng.uniform(0.85, 1.1)
        shift = {"scream": rng.randint(100, 450), "groan": rng.randint(-550, -250)}.get(
            contour, rng.randint(-350, 250))
    return dict(variant=variant, pitch=min(99, pitch + rng.randint(-10, 25)),
                speed=speed, phonemes=syllable, bend=bend,
                tempo=tempo, drive=drive + rng.randint(-3, 4),
                tremolo=rng.choice([None, (rng.uniform(6, 11), rng.uniform(20, 45))]),
                shift=shift, room=(rng.randint(15, 45), rng.randint(20, 60)))


CRY_COUNTS = {"cry_arrow": 13, "cry": 31}

# A melee soldier's cry as it falls, in its own speaker's voice: (syllables, bend).
FALLS = {
    "fall_swordman": ("swordman", [("?'A::x", ["0,300,0.08", "0.02,-700,0.4"]),
                                   ("'o::o:h", ["0.05,-500,0.5"])]),
    "fall_spearman": ("spearman", [("h'A::k", ["0,250,0.06", "0.02,-800,0.35"]),
                                   ("?'a::A:x", ["0.04,-600,0.5"])]),
    "fall_shieldman": ("shieldman", [("'o:::f", ["0.05,-450,0.5"]),
                                     ("?'A::h", ["0,200,0.08", "0.03,-600,0.45"])]),
    "fall_heavyman": ("heavyman", [("'o::o::x", ["0.08,-400,0.7"]),
                                   ("g'A:::h", ["0,150,0.1", "0.05,-500,0.6"])]),
    "fall_darvenor": ("darvenor", [("?'A:::x", ["0,350,0.1", "0.05,-900,0.6"]),
                                   ("'a::a:h", ["0.05,-600,0.7"])]),
}

# ---------------------------------------------------------------- tools


def run(cmd):
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{cmd[0]} failed: {done.stderr.strip()}\n  {' '.join(cmd)}")


def require_tools():
    missing = [t for t in ("espeak-ng", "sox", "oggenc") if shutil.which(t) is None]
    if missing:
        sys.exit(f"missing tools: {', '.join(missing)}; run tools/voices/install-tools.sh")


TRIM = ["silence", "1", "0.01", "-45d", "reverse", "silence", "1", "0.01", "-45d", "reverse"]


def shape(src, dst, shift, fx, room, bend=None, tempo=1.0, tremolo=None):
    """Trims, colours and places the raw speech in a room, with a short tail."""
    chain = ["sox", "-R", src, "-b", "16", dst] + TRIM + ["gain", "-n", "-6"]
    if bend:
        chain += ["bend", "-f", "50"] + bend
    if shift:
        chain += ["pitch", str(shift)]
    if abs(tempo - 1.0) > 0.01:
        chain += ["tempo", "-s", f"{tempo:.3f}"]
    if tremolo:
        chain += ["tremolo", f"{tremolo[0]:.1f}", f"{tremolo[1]:.0f}"]
    # A gentle compressor evens out the syllables so that the loudness target leaves the
    # peaks below the ceiling.
    chain += fx + ["gain", "-n", "-6", "compand", "0.004,0.15", "6:-50,-50,-24,-16,0,-8",
                   "0", "-60", "0.004", "gain", "-n", "-6"]
    if room:
        reverberance, scale, wet = room
        chain += ["pad", "0", "0.8", "reverb", str(reverberance), "50", str(scale), "100", "8",
                  str(wet)]
    # Cut what the room leaves below hearing, then a short silent tail and a soft end.
    # (A fade-in on the reversed sound is the fade-out.)
    chain += ["reverse", "silence", "1", "0.01", "-55d", "fade", "q", "0.1", "reverse",
              "fade", "q", "0.005", "pad", "0.02", "0.12", "rate", "-v", str(RATE),
              "channels", "1"]
    run(chain)


# ---------------------------------------------------------------- loudness (BS.1770)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        data = array.array("h", w.readframes(w.getnframes()))
        rate = w.getframerate()
    if sys.byteorder == "big":
        data.byteswap()
    return [s / 32768.0 for s in data], rate


def biquad(x, b0, b1, b2, a0, a1, a2):
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weight(x, rate):
    # Stage 1: the head's high shelf; stage 2: the RLB high-pass.
    g, q, fc = 3.999843853973347, 0.7071752369554196, 1681.974450955533
    a = 10 ** (g / 40)
    w0 = 2 * math.pi * fc / rate
    alpha, cw, sa = math.sin(w0) / (2 * q), math.cos(w0), math.sqrt(a)
    x = biquad(x, a * ((a + 1) + (a - 1) * cw + 2 * sa * alpha), -2 * a * ((a - 1) + (a + 1) * cw),
               a * ((a + 1) + (a - 1) * cw - 2 * sa * alpha), (a + 1) - (a - 1) * cw + 2 * sa * alpha,
               2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - 2 * sa * alpha)
    q, fc = 0.5003270373238773, 38.13547087602444
    w0 = 2 * math.pi * fc / rate
    alpha, cw = math.sin(w0) / (2 * q), math.cos(w0)
    return biquad(x, (1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha)


def loudness(x, rate):
    """Integrated loudness in LUFS; a clip shorter than one block counts as one block."""
    y = k_weight(x, rate)
    block, step = int(0.4 * rate), int(0.1 * rate)
    squares = [v * v for v in y]
    if len(y) <= block:
        powers = [sum(squares) / max(1, len(y))]
    else:
        prefix = [0.0]
        for s in squares:
            prefix.append(prefix[-1] + s)
        powers = [(prefix[i + block] - prefix[i]) / block
                  for i in range(0, len(y) - block + 1, step)]
    lufs = lambda p: -0.691 + 10 * math.log10(p) if p > 0 else -200.0
    gated = [p for p in powers if lufs(p) > -70]
    if not gated:
        return -200.0
    relative = lufs(sum(gated) / len(gated)) - 10
    gated = [p for p in gated if lufs(p) > relative]
    return lufs(sum(gated) / len(gated))


def peak_db(x):
    p = max(abs(v) for v in x)
    return 20 * math.log10(p) if p > 0 else -200.0


def limit(x, ceiling, rate):
    """Holds the peaks under the ceiling with a 3 ms look-ahead and a 60 ms release."""
    look = max(1, int(0.003 * rate))
    need = [min(1.0, ceiling / abs(v)) if v else 1.0 for v in x]
    # The lowest gain needed anywhere in the coming window, so the gain is down in time.
    ahead = [min(need[i:i + look + 1]) for i in range(len(need))]
    release = 1.0 - math.exp(-1.0 / (0.06 * rate))
    out, g = [], 1.0
    for v, want in zip(x, ahead):
        g = want if want < g else g + (1.0 - g) * release
        out.append(v * min(g, want))
    return out


def write_wav(path, x, rate):
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    if sys.byteorder == "big":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def finish(src, dst_ogg, serial):
    """Brings the clip to the target loudness under the peak ceiling and writes the OGG."""
    x, rate = read_wav(src)
    ceiling = 10 ** (PEAK_CEILING_DB / 20)
    for _ in range(5):  # limiting lowers the loudness a little; close in on the target
        gain = 10 ** ((TARGET_LUFS - loudness(x, rate)) / 20)
        x = limit([v * gain for v in x], ceiling, rate)
    levelled, decoded = src + ".lev.wav", src + ".dec.wav"
    os.makedirs(os.path.dirname(dst_ogg), exist_ok=True)
    # The encoder rounds off hard-driven waveforms and their peaks grow; where a decoded peak
    # still passes -1 dBFS, encode again a little lower.
    for _ in range(4):
        write_wav(levelled, x, rate)
        run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(serial), "-o", dst_ogg, levelled])
        run(["sox", dst_ogg, "-b", "16", decoded])
        over = peak_db(read_wav(decoded)[0]) - DECODED_PEAK_DB
        if over <= 0:
            break
        x = [v * 10 ** (-(over + 0.1) / 20) for v in x]


def serial_for(name):
    return int.from_bytes(hashlib.sha256(name.encode()).digest()[:4], "big") & 0x7FFFFFFF


# ---------------------------------------------------------------- groups


def make_lines(group, tmp):
    speaker_name, lines = LINES[group]
    sp = SPEAKERS[speaker_name]
    for n, (text, spoken, _) in enumerate(lines, 1):
        raw, shaped = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "shaped.wav")
        ssml = f'<speak><prosody range="{sp["range"]}">{escape(spoken or text)}</prosody></speak>'
        run(["espeak-ng", "-m", "-v", f"fa+{sp['variant']}", "-p", str(sp["pitch"]), "-s",
             str(sp["speed"]), "-w", raw, ssml])
        # The synthesiser's top formants buzz; speech needs nothing above 7 kHz.
        shape(raw, shaped, sp["shift"], sp["fx"] + ["lowpass", "7000"], sp["room"])
        name = f"{group}/{n:02d}.ogg"
        finish(shaped, os.path.join(OUT, name), serial_for(name))
        print(name)


def make_cries(group, tmp):
    for n in range(1, CRY_COUNTS[group] + 1):
        plan = cry_plan(group, n)
        raw, shaped = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "shaped.wav")
        run(["espeak-ng", "-v", f"fa+{plan['variant']}", "-p", str(plan["pitch"]), "-s",
             str(plan["speed"]), "-w", raw, f"[[{plan['phonemes']}]]"])
        fx = ["highpass", "110", "overdrive", str(plan["drive"]), "20",
              "equalizer", "900", "1q", "+3", "equalizer", "3000", "1.5q", "+2"]
        reverberance, scale = plan["room"]
        shape(raw, shaped, plan["shift"], fx, (reverberance, scale, -9), bend=plan["bend"],
              tempo=plan["tempo"], tremolo=plan["tremolo"])
        name = f"{group}/{n:02d}.ogg"
        finish(shaped, os.path.join(OUT, name), serial_for(name))
        print(name)


def make_falls(group, tmp):
    speaker_name, cries = FALLS[group]
    sp = SPEAKERS[speaker_name]
    for n, (syllables, bend) in enumerate(cries, 1):
        raw, shaped = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "shaped.wav")
        run(["espeak-ng", "-v", f"fa+{sp['variant']}", "-p", str(sp["pitch"] + 8), "-s", "110",
             "-w", raw, f"[[{syllables}]]"])
        shape(raw, shaped, sp["shift"], sp["fx"] + ["overdrive", "6", "15", "lowpass", "7000"],
              sp["room"], bend=bend)
        name = f"{group}/{n:02d}.ogg"
        finish(shaped, os.path.join(OUT, name), serial_for(name))
        print(name)


GROUPS = list(LINES) + list(FALLS) + list(CRY_COUNTS)


def make(group, tmp):
    if group in LINES:
        make_lines(group, tmp)
    elif group in FALLS:
        make_falls(group, tmp)
    else:
        make_cries(group, tmp)


def manifest():
    rows = ["| Folder | Files | Plays when | Fills |", "|---|---|---|---|"]
    for group in GROUPS:
        table = LINES if group in LINES else FALLS if group in FALLS else None
        count = len(table[group][1]) if table else CRY_COUNTS[group]
        when, fills = PURPOSE[group]
        speaker = f" ({table[group][0]})" if table else ""
        rows.append(f"| `sounds/voices/{group}/` | `01.ogg` to `{count:02d}.ogg`{speaker} "
                    f"| {when} | {fills} |")
    rows += ["", "| File | Line | Sense |", "|---|---|---|"]
    for group, (_, lines) in LINES.items():
        for n, (text, _, sense) in enumerate(lines, 1):
            rows.append(f"| `{group}/{n:02d}.ogg` | {text} | {sense} |")
    print("\n".join(rows))


def expected_count(group):
    for table in (LINES, FALLS):
        if group in table:
            return len(table[group][1])
    return CRY_COUNTS[group]


def check():
    """Measures every file; returns the number of problems found."""
    total, problems = 0, []
    for group in GROUPS:
        folder = os.path.join(OUT, group)
        want = [f"{n:02d}.ogg" for n in range(1, expected_count(group) + 1)]
        have = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        if have != want:
            problems.append(f"{group}: holds {have}, expected {want[0]} to {want[-1]}")
        for f in have:
            path = os.path.join(folder, f)
            total += os.path.getsize(path)
            with tempfile.TemporaryDirectory() as tmp:
                wav = os.path.join(tmp, "x.wav")
                run(["sox", path, "-b", "16", wav])  # read_wav insists on 16-bit mono
                x, rate = read_wav(wav)
            lufs, peak = loudness(x, rate), peak_db(x)
            print(f"{group}/{f}: {len(x) / rate:5.2f} s {lufs:6.1f} LUFS "
                  f"peak {peak:5.1f} dBFS {os.path.getsize(path) // 1024} KB")
            if rate != RATE or abs(lufs - TARGET_LUFS) > 1.5 or peak > DECODED_PEAK_DB:
                problems.append(f"{group}/{f}: {rate} Hz, {lufs:.1f} LUFS, peak {peak:.1f} dBFS")
    print(f"total {total / 1024:.0f} KB")
    for p in problems:
        print("problem:", p)
    return len(problems)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("groups", nargs="*", metavar="GROUP",
                    help=f"groups to make (default all): {', '.join(GROUPS)}")
    ap.add_argument("--manifest", action="store_true", help="print the line table and stop")
    ap.add_argument("--check", action="store_true", help="measure the committed files and stop")
    args = ap.parse_args()
    unknown = [g for g in args.groups if g not in GROUPS]
    if unknown:
        ap.error(f"unknown group: {', '.join(unknown)}")
    if args.manifest:
        return manifest()
    require_tools()
    if args.check:
        sys.exit(1 if check() else 0)
    with tempfile.TemporaryDirectory() as tmp:
        for group in args.groups or GROUPS:
            make(group, tmp)


if __name__ == "__main__":
    main()
