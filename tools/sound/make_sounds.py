"""Makes the game's music loops and sound effects under assets/sounds/ with synth.py.

    python3 tools/sound/make_sounds.py [NAME...]      names are output paths or parts of them

Clips are written as OGG Vorbis (oggenc from vorbis-tools; tools/sound/install-tools.sh installs it);
a few also as 16-bit mono WAV at 22.05 kHz where a scene names them so (WAV_TWINS). Every clip is
levelled to one loudness for its kind and peak-limited, so no clip jumps out of the mix.
Everything is seeded from the clip's name: the same run gives the same files.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import synth as s  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "sounds"))
SR = s.SR

# Target loudness (RMS over the louder half of the clip, dBFS) and peak ceiling per kind.
LEVELS = {"sfx": -17.0, "ui": -20.0, "music": -21.0}
PEAK = 10 ** (-1.0 / 20)


# ---------------------------------------------------------------- output

def loud_rms(x):
    """RMS of the louder half of 20 ms windows: short clips and long tails weigh alike."""
    n = max(1, int(0.02 * SR))
    win = []
    for i in range(0, len(x), n):
        seg = x[i:i + n]
        win.append(sum(v * v for v in seg) / max(1, len(seg)))
    win.sort(reverse=True)
    top = win[:max(1, len(win) // 2)]
    return math.sqrt(sum(top) / len(top))


def level(x, kind):
    r = loud_rms(x)
    if r <= 0:
        return x
    g = 10 ** (LEVELS[kind] / 20) / r
    y = [v * g for v in x]
    p = s.peak(y)
    if p > PEAK:
        # Soft limit: tanh above the knee keeps transients from clipping.
        y = [math.tanh(v / PEAK) * PEAK for v in y]
    return y


def downsample2(x):
    """44.1 kHz to 22.05 kHz with a short low-pass first."""
    lp = s.biquad(s.biquad(x, "lp", 9500, 0.6), "lp", 9500, 0.9)
    return lp[::2]


def write_wav(path, x, sr):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(frames)


def write(rel, x, kind="sfx"):
    x = level(s.fade(list(x), 0.0015, 0.01 if kind != "music" else 0.0), kind)
    path = os.path.join(OUT, rel)
    if rel.endswith(".wav"):
        write_wav(path, downsample2(x), SR // 2)
    else:
        if not shutil.which("oggenc"):
            sys.exit("oggenc not found: run tools/sound/install-tools.sh (vorbis-tools)")
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "clip.wav")
            write_wav(wav, x, SR)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            q = "3" if kind == "music" else "4"
            subprocess.run(["oggenc", "-Q", "-q", q, "-o", path, wav], check=True)
    print(rel)


# ---------------------------------------------------------------- building blocks

def noise_burst(rng, dur, fc, q=0.8, mode="bp", tau=0.05):
    n = s.count(dur)
    return s.mul(s.svf(s.white(n, rng), fc, q, mode), s.decay(n, tau))


def metal(rng, base, dur, bright=1.0, tau=0.25):
    """A struck metal bar: inharmonic partials with random detune."""
    ratios = [1.0, 2.76, 5.40, 8.93, 13.3]
    parts = [(base * r * (1 + rng.uniform(-0.01, 0.01)), 1.0 / (1 + i * 0.7) * (bright if i > 1 else 1),
              tau / (1 + i * 0.6)) for i, r in enumerate(ratios)]
    return s.modal(parts, s.count(dur))


def wood(rng, base, dur, tau=0.06):
    parts = [(base * r * (1 + rng.uniform(-0.02, 0.02)), a, tau * t) for r, a, t in
             ((1.0, 1.0, 1.0), (2.3, 0.5, 0.6), (3.9, 0.3, 0.4), (6.1, 0.15, 0.3))]
    return s.modal(parts, s.count(dur))


def thump(freq0, freq1, dur, tau):
    n = s.count(dur)
    return s.mul(s.sine(s.glide(freq0, freq1, n, 0.5), n), s.decay(n, tau, 0.001))


def bell(freq, dur, tau=0.6, bright=0.5):
    parts = [(freq, 1.0, tau), (freq * 2.0, 0.45 * bright + 0.1, tau * 0.6), (freq * 3.01, 0.3 * bright, tau * 0.4),
             (freq * 4.17, 0.2 * bright, tau * 0.3), (freq * 5.43, 0.12 * bright, tau * 0.2)]
    return s.modal(parts, s.count(dur))


def horn(freq, dur, rng, attack=0.08, vib=12):
    n = s.count(dur)
    f = s.vibrato(freq, n, 5.2, vib, rng)
    x = s.add(s.saw(f, n), s.scale(s.saw([v * 1.005 for v in f], n), 0.7))
    x = s.svf(x, s.glide(700, 1900, n, 0.4), 0.9, "lp")
    env = s.envelope([(0, 0), (attack, 1.0), (dur * 0.7, 0.85), (dur, 0)], n)
    return s.mul(x, env)


def whoosh(rng, dur, f0, f1, q=1.5):
    n = s.count(dur)
    x = s.svf(s.white(n, rng), s.glide(f0, f1, n), q, "bp")
    env = s.envelope([(0, 0), (dur * 0.35, 1), (dur, 0)], n)
    return s.mul(x, env)


# ---------------------------------------------------------------- effects

def click(name):
    rng = s.rng_for(name)
    x = s.scale(bell(1900, 0.09, 0.025, 0.3), 0.8)
    return s.add(x, s.scale(noise_burst(rng, 0.02, 4000, 0.7, "bp", 0.004), 0.5))


def close(name):
    a = bell(1500, 0.12, 0.03, 0.3)
    b = bell(1000, 0.14, 0.04, 0.3)
    return s.mix_at(a, b, 0.05)


def error(name):
    n = s.count(0.14)
    tone = s.mul(s.lowpass1(s.square(190, n, 0.4), 1400), s.envelope([(0, 0), (0.01, 1), (0.12, 0.8), (0.14, 0)], n))
    out = list(tone)
    s.mix_at(out, tone, 0.18)
    return out


def place(name):
    rng = s.rng_for(name)
    x = s.add(s.scale(thump(150, 60, 0.35, 0.09), 1.0), s.scale(wood(rng, 180, 0.3, 0.05), 0.6),
              s.scale(noise_burst(rng, 0.3, 900, 0.5, "lp", 0.08), 0.6))
    s.mix_at(x, s.scale(metal(rng, 900, 0.35, 0.5, 0.12), 0.25), 0.03)
    return x


def sword(name):
    rng = s.rng_for(name)
    base = rng.uniform(880, 1250)
    x = s.scale(metal(rng, base, 0.55, 1.0, 0.22), 0.9)
    s.mix_into(x, s.scale(noise_burst(rng, 0.08, 5200, 0.6, "hp", 0.02), 0.9))
    s.mix_into(x, s.scale(thump(220, 90, 0.12, 0.03), 0.4))
    return x


def bow(name, dark=False):
    rng = s.rng_for(name)
    f = rng.uniform(95, 120) * (0.8 if dark else 1.0)
    twang = s.mul(s.pluck(f, 0.35, rng, 0.5, 0.7 if not dark else 0.45, 0.12), s.decay(s.count(0.35), 0.12))
    x = s.scale(twang, 1.0)
    s.mix_at(x, s.scale(whoosh(rng, 0.25, 1800, 4500 if not dark else 2500, 2.0), 0.5), 0.02)
    return x


def arrow_hit(name):
    rng = s.rng_for(name)
    x = s.scale(wood(rng, rng.uniform(260, 340), 0.25, 0.05), 1.0)
    s.mix_into(x, s.scale(noise_burst(rng, 0.05, 2500, 0.7, "bp", 0.01), 0.7))
    s.mix_at(x, s.scale(s.mul(s.sine(s.vibrato(85, s.count(0.2), 22, 60), s.count(0.2)),
                                 s.decay(s.count(0.2), 0.05)), 0.3), 0.01)
    return x


def enemy_death(name):
    rng = s.rng_for(name)
    x = s.scale(thump(120, 45, 0.5, 0.14), 1.0)
    s.mix_into(x, s.scale(noise_burst(rng, 0.4, 600, 0.5, "lp", 0.1), 0.7))
    for k in range(5):
        s.mix_at(x, s.scale(metal(rng, rng.uniform(1400, 2600), 0.2, 0.6, 0.05), 0.18), 0.05 + k * 0.045)
    return x


def iron_pickup(name):
    x = []
    for i, note in enumerate((79, 83, 86, 91)):
        s.mix_at(x, s.scale(bell(s.midi_hz(note), 0.6, 0.35, 0.6), 0.8 - i * 0.1), i * 0.06)
    return s.pad(x, 0, 0.05)


def iron_delivery(name):
    rng = s.rng_for(name)
    x = s.scale(metal(rng, 620, 0.9, 0.7, 0.45), 0.8)
    for i, note in enumerate((84, 88, 91)):
        s.mix_at(x, s.scale(bell(s.midi_hz(note), 0.6, 0.3, 0.5), 0.5), 0.12 + i * 0.08)
    return x


def hammer(name):
    rng = s.rng_for(name)
    x = s.scale(metal(rng, 540, 1.1, 1.0, 0.5), 1.0)
    s.mix_into(x, s.scale(noise_burst(rng, 0.05, 3500, 0.6, "hp", 0.01), 0.8))
    s.mix_at(x, s.scale(metal(rng, 548, 0.7, 0.7, 0.25), 0.35), 0.32)
    return x


def alarm_horn(name):
    rng = s.rng_for(name)
    x = s.scale(horn(s.midi_hz(50), 0.7, rng), 0.8)
    s.mix_at(x, horn(s.midi_hz(57), 1.2, rng, 0.1), 0.55)
    return s.pad(x, 0, 0.2)


def alarm_drum(name):
    rng = s.rng_for(name)
    x = []
    beats = [0, 0.42, 0.84, 1.05, 1.26]
    for i, t in enumerate(beats):
        hit = s.add(thump(110, 48, 0.6, 0.16), s.scale(noise_burst(rng, 0.2, 400, 0.7, "lp", 0.04), 0.5))
        s.mix_at(x, s.scale(hit, 0.8 + 0.2 * (i == len(beats) - 1)), t)
    return x


def fire(name):
    rng = s.rng_for(name)
    dur = 2.2
    n = s.count(dur)
    roar = s.lowpass1(s.brown(n, rng), 500)
    roar = s.mul(s.scale(roar, 4.0), s.envelope([(0, 0), (0.15, 1), (1.6, 0.8), (dur, 0)], n))
    x = list(roar)
    s.mix_into(x, s.scale(whoosh(rng, 0.6, 300, 1200, 0.8), 0.9))
    for _ in range(40):
        t = rng.uniform(0.05, dur - 0.2)
        s.mix_at(x, s.scale(noise_burst(rng, 0.02, rng.uniform(1800, 5000), 1.2, "bp", 0.003), rng.uniform(0.3, 0.9)),
                 t)
    return x


def volley(name):
    rng = s.rng_for(name)
    x = []
    for k in range(7):
        t = k * 0.09 + rng.uniform(0, 0.04)
        s.mix_at(x, s.scale(whoosh(rng, 0.5, 3800, 900, 2.5), 0.55), t)
    for k in range(6):
        s.mix_at(x, s.scale(arrow_hit(f"{name}{k}"), 0.6), 0.55 + k * 0.08 + rng.uniform(0, 0.03))
    return x


def horse_charge(name):
    rng = s.rng_for(name)
    x = []
    t = 0.0
    stride = 0.36
    for k in range(7):
        for j, off in enumerate((0.0, 0.07, 0.16, 0.22)):
            hoof = s.add(thump(rng.uniform(90, 130), 50, 0.15, 0.035),
                         s.scale(noise_burst(rng, 0.06, 700, 0.8, "bp", 0.012), 0.6))
            s.mix_at(x, s.scale(hoof, (0.6 + 0.4 * min(1, k / 3)) * (1 if j % 2 == 0 else 0.8)), t + off)
        t += stride
    n = len(x)
    rumble = s.mul(s.lowpass1(s.brown(n, rng), 200), s.envelope([(0, 0), (0.6, 1), (n / SR, 0.3)], n))
    s.mix_into(x, s.scale(rumble, 2.0))
    return x


def castle_hit(name):
    rng = s.rng_for(name)
    x = s.scale(thump(90, 32, 0.9, 0.25), 1.0)
    s.mix_into(x, s.scale(noise_burst(rng, 0.7, 350, 0.5, "lp", 0.2), 0.9))
    for _ in range(14):
        s.mix_at(x, s.scale(wood(rng, rng.uniform(500, 1300), 0.08, 0.015), 0.25), rng.uniform(0.08, 0.6))
    return x


def fanfare(name, notes, tail=1.2, minor=False):
    rng = s.rng_for(name)
    x = []
    t = 0.0
    for note, dur in notes:
        f = s.midi_hz(note)
        s.mix_at(x, s.scale(s.pluck(f, dur + tail, rng, 1.4, 0.65), 0.6), t)
        s.mix_at(x, s.scale(horn(f, dur + 0.15, rng, 0.03, 8), 0.45), t)
        t += dur
    last = notes[-1][0]
    chord = (last, last - (3 if minor else 4), last - 7, last - 12)
    for k, note in enumerate(chord):
        s.mix_at(x, s.scale(horn(s.midi_hz(note), 1.3, rng, 0.05, 10), 0.28), t - notes[-1][1] + k * 0.01)
    return s.pad(x, 0, 0.1)


def victory(name):
    return fanfare(name, [(62, 0.16), (66, 0.16), (69, 0.16), (74, 0.55), (72, 0.16), (74, 0.9)])


def defeat(name):
    return fanfare(name, [(62, 0.4), (61, 0.4), (58, 0.4), (57, 1.0)], 1.0, minor=True)


def coin_clink(rng, pitch=1.0):
    base = rng.uniform(2300, 2800) * pitch
    return s.add(bell(base, 0.3, 0.12, 0.9), s.scale(bell(base * 1.37, 0.25, 0.08, 0.6), 0.6))


def coins_count(name):
    rng = s.rng_for(name)
    x = []
    for k in range(14):
        s.mix_at(x, s.scale(coin_clink(rng, 1 + k * 0.012), 0.7), k * 0.075)
    return x


def short_coin(name):
    rng = s.rng_for(name)
    x = coin_clink(rng)
    s.mix_at(x, s.scale(coin_clink(rng), 0.5), rng.uniform(0.03, 0.06))
    return x


def short_gem(name):
    rng = s.rng_for(name)
    f = rng.uniform(1500, 1800)
    x = s.add(bell(f, 0.6, 0.3, 0.3), s.scale(bell(f * 1.5, 0.5, 0.25, 0.2), 0.5))
    s.mix_into(x, s.scale(whoosh(rng, 0.3, 6000, 9000, 3.0), 0.15))
    return x


def grant(name):
    rng = s.rng_for(name)
    x = []
    for k in range(8):
        s.mix_at(x, s.scale(coin_clink(rng, 0.9 + rng.random() * 0.3), 0.5), k * 0.04 + rng.uniform(0, 0.02))
    for i, note in enumerate((76, 80, 83, 88)):
        s.mix_at(x, s.scale(bell(s.midi_hz(note), 0.9, 0.45, 0.5), 0.55), 0.3 + i * 0.07)
    return x


def level_up(name):
    rng = s.rng_for(name)
    n = s.count(0.7)
    sweep = s.mul(s.svf(s.saw(s.glide(200, 900, n), n), s.glide(500, 5000, n), 1.2, "lp"),
                  s.envelope([(0, 0), (0.5, 0.8), (0.7, 0)], n))
    x = s.scale(sweep, 0.5)
    for i, note in enumerate((72, 76, 79, 84, 88)):
        s.mix_at(x, s.scale(bell(s.midi_hz(note), 1.0, 0.5, 0.5), 0.5), 0.45 + i * 0.06)
    s.mix_at(x, s.scale(whoosh(rng, 0.6, 3000, 9000, 2), 0.2), 0.4)
    return x


# ---------------------------------------------------------------- music

HIJAZ = [0, 1, 4, 5, 7, 8, 10]       # the scale of both loops, from D


def degree(root, d):
    octave, step = divmod(d, 7)
    return root + 12 * octave + HIJAZ[step]


def daf(rng, dur, low=True):
    """The frame drum: a deep thump or a bright rim slap with its jingles."""
    if low:
        x = s.add(thump(95, 55, dur, 0.12), s.scale(noise_burst(rng, dur, 300, 0.6, "lp", 0.05), 0.4))
    else:
        x = s.scale(noise_burst(rng, dur, 2800, 1.0, "bp", 0.03), 0.9)
        s.mix_into(x, s.scale(wood(rng, 420, dur, 0.03), 0.4))
    s.mix_into(x, s.scale(noise_burst(rng, dur, 7500, 0.8, "hp", 0.09), 0.35))
    return x


def render_loop(length, events):
    """Mixes (time, signal, gain) events into a loop; what rings past the end wraps to the start."""
    n = s.count(length)
    out = [0.0] * n
    for t, sig, g in events:
        i0 = int(round(t * SR)) % n
        for j, v in enumerate(sig):
            out[(i0 + j) % n] += v * g
    return out


def music_menu(name):
    rng = s.rng_for(name)
    bpm = 84
    beat = 60 / bpm
    bars = 8
    length = bars * 4 * beat
    root = 50  # D3
    ev = []
    # Drone on D and A, slowly breathing.
    n = s.count(length)
    drone = s.add(s.saw(s.midi_hz(root - 12), n), s.scale(s.saw(s.midi_hz(root - 5), n), 0.6))
    lfo = [0.75 + 0.25 * math.sin(s.TAU * i / n * 2) for i in range(n)]
    drone = s.mul(s.svf(drone, 420, 0.8, "lp"), lfo)
    ev.append((0, drone, 0.22))
    # The plucked melody (a tar-like voice), two phrases answering each other.
    phrase = [(0, 0, 1), (1, 2, 0.5), (1.5, 1, 0.5), (2, 2, 1), (3, 4, 1), (4, 4, 0.5), (4.5, 5, 0.5), (5, 4, 1),
              (6, 2, 1), (7, 1, 1), (8, 2, 2), (10, 0, 1), (11, 1, 1), (12, 2, 1.5), (13.5, 1, 0.5), (14, 0, 2)]
    for rep, shift in ((0, 7), (16, 7), (32, 9), (48, 7)):
        for b, deg, dur in phrase:
            if rep == 32 and b >= 12:
                deg += 2
            f = s.midi_hz(degree(root, deg + shift))
            note = s.pluck(f, dur * beat + 1.2, rng, 1.6, 0.7, 0.14)
            ev.append(((rep + b) * beat, note, 0.55))
            if rng.random() < 0.35:  # a grace tremolo, the santur's way
                ev.append(((rep + b) * beat + beat * 0.25, s.pluck(f, 0.6, rng, 0.8, 0.7), 0.25))
    # Daf: dum on 1 and the "and" of 3, tek on 2 and 4.
    for bar in range(bars):
        t0 = bar * 4 * beat
        for b, low in ((0, True), (1, False), (2.5, True), (3, False), (3.5, False)):
            ev.append((t0 + b * beat, daf(rng, 0.5, low), 0.5 if low else 0.3))
    return render_loop(length, ev)


def music_battle(name):
    rng = s.rng_for(name)
    bpm = 128
    beat = 60 / bpm
    bars = 16
    length = bars * 4 * beat
    root = 50
    ev = []
    # Ostinato: a driving figure on the low strings; every fourth bar steps down.
    fig = [0, 0, 4, 0, 5, 4, 1, 0]
    for bar in range(bars):
        shift = 0 if bar % 4 < 3 else -2
        for k, deg in enumerate(fig):
            f = s.midi_hz(degree(root - 12, deg + shift + 7))
            ev.append(((bar * 4 + k * 0.5) * beat, s.pluck(f, 0.5, rng, 0.5, 0.55, 0.2), 0.55))
    # Two halves: a plucked tune, then war horns answering it; the second half sits higher.
    mel = [(0, 7, 1), (1, 8, 0.5), (1.5, 7, 0.5), (2, 11, 1), (3, 9, 1), (4, 8, 1), (5, 7, 1), (6, 8, 2),
           (8, 7, 1), (9, 8, 0.5), (9.5, 9, 0.5), (10, 11, 1), (11, 12, 1), (12, 11, 1), (13, 9, 1), (14, 8, 2)]
    calls = [(16, 7, 3), (20, 9, 1.5), (21.5, 8, 1.5), (24, 7, 3), (28, 5, 2), (30, 4, 2)]
    for half, lift in ((0, 0), (32, 2)):
        for b, deg, dur in mel:
            f = s.midi_hz(degree(root, deg + lift))
            ev.append(((half + b) * beat, s.pluck(f, dur * beat + 0.6, rng, 1.0, 0.75, 0.12), 0.45))
        for b, deg, dur in calls:
            ev.append(((half + b) * beat, horn(s.midi_hz(degree(root, deg + lift)), dur * beat, rng, 0.06, 14), 0.3))
    # Drums: dohol on every beat, slaps between, a roll at the end of each half.
    for bar in range(bars):
        for k in range(8):
            t = (bar * 4 + k * 0.5) * beat
            if k % 2 == 0:
                ev.append((t, daf(rng, 0.45, True), 0.6 if k in (0, 4) else 0.45))
            else:
                ev.append((t, daf(rng, 0.3, False), 0.28))
    for half in (0, 32):
        for k in range(6):
            ev.append(((half + 31 + k / 6) * beat, daf(rng, 0.2, False), 0.2 + k * 0.04))
    return render_loop(length, ev)



MAJOR = (0, 2, 4, 5, 7, 9, 11)


def major(root, d):
    octave, step = divmod(d, 7)
    return root + 12 * octave + MAJOR[step]


def music_victory(name):
    """After the victory fanfare: a bright, unhurried dance on the tar over a soft daf, looped."""
    rng = s.rng_for(name)
    bpm = 96
    beat = 60 / bpm
    bars = 6
    length = bars * 4 * beat
    root = 62  # D4, the fanfare's key
    ev = []
    n = s.count(length)
    drone = s.add(s.saw(s.midi_hz(root - 24), n), s.scale(s.saw(s.midi_hz(root - 17), n), 0.5))
    ev.append((0, s.svf(drone, 380, 0.7, "lp"), 0.12))
    tune = [(0, 0, 1), (1, 2, 0.5), (1.5, 4, 0.5), (2, 4, 1), (3, 5, 1), (4, 4, 1.5), (5.5, 2, 0.5),
            (6, 1, 1), (7, 2, 1), (8, 4, 1), (9, 7, 1), (10, 5, 0.5), (10.5, 4, 0.5), (11, 2, 1),
            (12, 4, 1), (13, 1, 1), (14, 0, 2), (16, 4, 1), (17, 5, 1), (18, 7, 2), (20, 5, 1),
            (21, 4, 1), (22, 0, 2)]
    for b, deg, dur in tune:
        f = s.midi_hz(major(root, deg))
        ev.append((b * beat, s.pluck(f, dur * beat + 1.0, rng, 1.4, 0.7, 0.14), 0.42))
    for bar in range(bars):
        for b, low in ((0, True), (1, False), (2, True), (3, False), (3.5, False)):
            ev.append(((bar * 4 + b) * beat, daf(rng, 0.4, low), 0.32 if low else 0.18))
    return render_loop(length, ev)


def music_defeat(name):
    """After the defeat call: a slow lament over a low drone, the drum only on the bar lines."""
    rng = s.rng_for(name)
    bpm = 60
    beat = 60 / bpm
    bars = 4
    length = bars * 4 * beat
    root = 57  # A3, where the defeat call ends
    ev = []
    n = s.count(length)
    drone = s.add(s.saw(s.midi_hz(root - 12), n), s.scale(s.saw(s.midi_hz(root - 5), n), 0.5))
    lfo = [0.7 + 0.3 * math.sin(s.TAU * i / n * 2) for i in range(n)]
    ev.append((0, s.mul(s.svf(drone, 300, 0.7, "lp"), lfo), 0.2))
    lament = [(0, 4, 2), (2, 3, 1), (3, 1, 1), (4, 0, 3), (8, 1, 1.5), (9.5, 3, 0.5), (10, 2, 2),
              (12, 1, 2), (14, 0, 2)]
    for b, deg, dur in lament:
        f = s.midi_hz(degree(root, deg))
        ev.append((b * beat, horn(f, dur * beat, rng, 0.25, 6), 0.22))
        ev.append((b * beat, s.pluck(f, dur * beat + 0.8, rng, 1.8, 0.6, 0.1), 0.3))
    for bar in range(bars):
        ev.append((bar * 4 * beat, daf(rng, 0.8, True), 0.3))
    return render_loop(length, ev)

# ---------------------------------------------------------------- the list

def alarm(name):
    """The blacksmith's alarm: the drum strokes, then the horn call over the last of them."""
    x = alarm_drum(name + "drum")
    s.mix_at(x, s.scale(alarm_horn(name + "horn"), 0.9), 0.8)
    return x


CLIPS = [
    ("music/menu.ogg", music_menu, "music"),
    ("music/battle.ogg", music_battle, "music"),
    ("music/victory.ogg", music_victory, "music"),
    ("music/defeat.ogg", music_defeat, "music"),
    ("ui/click.ogg", click, "ui"),
    ("ui/close.ogg", close, "ui"),
    ("ui/error.ogg", error, "ui"),
    ("sfx/place.ogg", place, "sfx"),
    ("sfx/sword_hit.ogg", sword, "sfx"),
    ("sfx/sword_1.ogg", sword, "sfx"),
    ("sfx/sword_2.ogg", sword, "sfx"),
    ("sfx/sword_3.ogg", sword, "sfx"),
    ("sfx/arrow_shot.ogg", bow, "sfx"),
    ("sfx/bow_1.ogg", bow, "sfx"),
    ("sfx/bow_2.ogg", bow, "sfx"),
    ("sfx/bow_enemy.ogg", lambda n: bow(n, dark=True), "sfx"),
    ("sfx/arrow_hit_1.ogg", arrow_hit, "sfx"),
    ("sfx/arrow_hit_2.ogg", arrow_hit, "sfx"),
    ("sfx/enemy_death.ogg", enemy_death, "sfx"),
    ("sfx/iron_pickup.ogg", iron_pickup, "sfx"),
    ("sfx/iron.ogg", iron_delivery, "sfx"),
    ("sfx/hammer.ogg", hammer, "sfx"),
    ("sfx/alarm.ogg", alarm, "sfx"),
    ("sfx/alarm_horn.ogg", alarm_horn, "sfx"),
    ("sfx/alarm_drum.ogg", alarm_drum, "sfx"),
    ("sfx/fire.ogg", fire, "sfx"),
    ("sfx/arrow_volley.ogg", volley, "sfx"),
    ("sfx/horse_charge.ogg", horse_charge, "sfx"),
    ("sfx/castle_hit.ogg", castle_hit, "sfx"),
    ("sfx/victory.ogg", victory, "sfx"),
    ("sfx/defeat.ogg", defeat, "sfx"),
    ("shop/coins.ogg", coins_count, "sfx"),
    ("shop/short_coins_1.ogg", short_coin, "sfx"),
    ("shop/short_coins_2.ogg", short_coin, "sfx"),
    ("shop/short_coins_3.ogg", short_coin, "sfx"),
    ("shop/short_coins_4.ogg", short_coin, "sfx"),
    ("shop/short_gems_1.ogg", short_gem, "sfx"),
    ("shop/short_gems_2.ogg", short_gem, "sfx"),
    ("shop/grant.ogg", grant, "sfx"),
    ("shop/purchase.ogg", grant, "sfx"),
    ("shop/upgrade.ogg", level_up, "sfx"),
]

def main(argv):
    todo = [c for c in CLIPS if not argv or any(a in c[0] for a in argv)]
    if not todo:
        sys.exit("no clip matches " + " ".join(argv))
    for rel, make, kind in todo:
        clip = make(rel)
        write(rel, clip, kind)


if __name__ == "__main__":
    main(sys.argv[1:])
