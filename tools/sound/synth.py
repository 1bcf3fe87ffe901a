"""Small mono synthesiser on plain float lists: oscillators, noise, envelopes, filters,
plucked strings, modal (struck metal and wood) resonators and mixing helpers.

Every random choice goes through a random.Random made from a clip's name, so a clip
sounds the same on every run.
"""
import hashlib
import math
import random

SR = 44100
TAU = 2.0 * math.pi


def rng_for(name):
    """A generator seeded from a name, independent of Python's hash salt."""
    seed = int.from_bytes(hashlib.sha256(name.encode("utf-8")).digest()[:8], "big")
    return random.Random(seed)


def count(dur, sr=SR):
    return max(1, int(round(dur * sr)))


def silence(dur, sr=SR):
    return [0.0] * count(dur, sr)


# ---------------------------------------------------------------- envelopes

def envelope(points, n, sr=SR):
    """Piecewise-linear curve through (seconds, level) points, held after the last one."""
    out = [0.0] * n
    pts = sorted(points)
    for (t0, v0), (t1, v1) in zip(pts, pts[1:]):
        i0, i1 = int(t0 * sr), min(n, int(t1 * sr))
        span = max(1, i1 - i0)
        step = (v1 - v0) / span
        for i in range(max(0, i0), i1):
            out[i] = v0 + step * (i - i0)
    last_t, last_v = pts[-1]
    for i in range(max(0, int(last_t * sr)), n):
        out[i] = last_v
    return out


def decay(n, tau, attack=0.002, sr=SR):
    """Fast linear attack, then exponential decay with time constant tau (seconds)."""
    a = max(1, int(attack * sr))
    k = math.exp(-1.0 / (tau * sr))
    out = [0.0] * n
    v = 1.0
    for i in range(n):
        if i < a:
            out[i] = i / a
        else:
            out[i] = v
            v *= k
    return out


def fade(x, fade_in=0.0, fade_out=0.0, sr=SR):
    n = len(x)
    a, b = min(n, int(fade_in * sr)), min(n, int(fade_out * sr))
    for i in range(a):
        x[i] *= i / a
    for i in range(b):
        x[n - 1 - i] *= i / b
    return x


# ---------------------------------------------------------------- sources

def _freq_at(freq, i):
    return freq[i] if isinstance(freq, list) else freq


def sine(freq, n, phase=0.0, sr=SR):
    out = [0.0] * n
    ph = phase
    if isinstance(freq, list):
        for i in range(n):
            out[i] = math.sin(ph)
            ph += TAU * freq[i] / sr
    else:
        w = TAU * freq / sr
        for i in range(n):
            out[i] = math.sin(ph + w * i)
    return out


def _blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def saw(freq, n, phase=0.0, sr=SR):
    """Band-limited sawtooth (polyBLEP)."""
    out = [0.0] * n
    ph = phase % 1.0
    for i in range(n):
        dt = _freq_at(freq, i) / sr
        out[i] = 2.0 * ph - 1.0 - _blep(ph, dt)
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def square(freq, n, duty=0.5, sr=SR):
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        dt = _freq_at(freq, i) / sr
        v = 1.0 if ph < duty else -1.0
        v += _blep(ph, dt)
        v -= _blep((ph - duty) % 1.0, dt)
        out[i] = v
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def white(n, rng):
    g = rng.random
    return [g() * 2.0 - 1.0 for _ in range(n)]


def pink(n, rng):
    """Pink-ish noise (Paul Kellet's economy filter)."""
    out = [0.0] * n
    b0 = b1 = b2 = 0.0
    g = rng.random
    for i in range(n):
        w = g() * 2.0 - 1.0
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out[i] = (b0 + b1 + b2 + w * 0.1848) * 0.2
    return out


def brown(n, rng):
    out = [0.0] * n
    v = 0.0
    g = rng.random
    for i in range(n):
        v = 0.995 * v + (g() * 2.0 - 1.0) * 0.1
        out[i] = v
    return out


def glide(f0, f1, n, curve=1.0):
    """Frequency list from f0 to f1 on a log scale; curve > 1 lingers near f0."""
    if n <= 1:
        return [f0] * n
    r = math.log(f1 / f0)
    return [f0 * math.exp(r * (i / (n - 1)) ** curve) for i in range(n)]


def vibrato(freq, n, rate, depth_cents, rng=None, sr=SR):
    """Frequency list around freq (a number or a list) with a slow sine wobble."""
    ph = rng.random() * TAU if rng else 0.0
    w = TAU * rate / sr
    out = [0.0] * n
    for i in range(n):
        f = _freq_at(freq, i)
        out[i] = f * 2.0 ** (depth_cents * math.sin(ph + w * i) / 1200.0)
    return out


# ---------------------------------------------------------------- filters

def lowpass1(x, fc, sr=SR):
    out = [0.0] * len(x)
    y = 0.0
    if isinstance(fc, list):
        for i, v in enumerate(x):
            a = 1.0 - math.exp(-TAU * fc[i] / sr)
            y += a * (v - y)
            out[i] = y
    else:
        a = 1.0 - math.exp(-TAU * fc / sr)
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    return out


def highpass1(x, fc, sr=SR):
    low = lowpass1(x, fc, sr)
    return [a - b for a, b in zip(x, low)]


def biquad_coeffs(kind, f, q=0.707, gain_db=0.0, sr=SR):
    """RBJ cookbook coefficients (b0, b1, b2, a1, a2), normalised."""
    f = min(f, sr * 0.45)
    w = TAU * f / sr
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    amp = 10.0 ** (gain_db / 40.0)
    if kind == "lp":
        b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "hp":
        b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "bp":
        b = (alpha, 0.0, -alpha)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "peak":
        b = (1 + alpha * amp, -2 * cw, 1 - alpha * amp)
        a = (1 + alpha / amp, -2 * cw, 1 - alpha / amp)
    elif kind == "lowshelf":
        s = 2 * math.sqrt(amp) * alpha
        b = (amp * ((amp + 1) - (amp - 1) * cw + s), 2 * amp * ((amp - 1) - (amp + 1) * cw),
             amp * ((amp + 1) - (amp - 1) * cw - s))
        a = ((amp + 1) + (amp - 1) * cw + s, -2 * ((amp - 1) + (amp + 1) * cw),
             (amp + 1) + (amp - 1) * cw - s)
    elif kind == "highshelf":
        s = 2 * math.sqrt(amp) * alpha
        b = (amp * ((amp + 1) + (amp - 1) * cw + s), -2 * amp * ((amp - 1) + (amp + 1) * cw),
             amp * ((amp + 1) + (amp - 1) * cw - s))
        a = ((amp + 1) - (amp - 1) * cw + s, 2 * ((amp - 1) - (amp + 1) * cw),
             (amp + 1) - (amp - 1) * cw - s)
    else:
        raise ValueError(kind)
    return (b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0])


def biquad_run(x, coeffs):
    b0, b1, b2, a1, a2 = coeffs
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def biquad(x, kind, f, q=0.707, gain_db=0.0, sr=SR):
    return biquad_run(x, biquad_coeffs(kind, f, q, gain_db, sr))


def svf(x, fc, q=0.7, mode="bp", sr=SR):
    """Zero-delay state-variable filter whose cutoff may change every sample."""
    out = [0.0] * len(x)
    k = 1.0 / q
    ic1 = ic2 = 0.0
    sweep = isinstance(fc, list)
    g = math.tan(math.pi * min(fc if not sweep else fc[0], sr * 0.45) / sr)
    for i, v in enumerate(x):
        if sweep:
            g = math.tan(math.pi * min(fc[i], sr * 0.45) / sr)
        a1 = 1.0 / (1.0 + g * (g + k))
        v1 = a1 * ic1 + g * a1 * (v - ic2)
        v2 = ic2 + g * v1
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "lp":
            out[i] = v2
        elif mode == "hp":
            out[i] = v - k * v1 - v2
        else:
            out[i] = v1
    return out


# ---------------------------------------------------------------- resonators

def modal(partials, n, sr=SR):
    """Sum of exponentially decaying sines: (freq, amp, tau seconds) for struck metal or wood."""
    out = [0.0] * n
    for freq, amp, tau in partials:
        if freq >= sr * 0.45:
            continue
        w = TAU * freq / sr
        c = 2.0 * math.cos(w)
        k = math.exp(-1.0 / (tau * sr))
        y1, y2 = 0.0, -math.sin(w) * amp
        m = min(n, int(tau * sr * 9.0) + 1)
        kk = 1.0
        for i in range(m):
            y = c * y1 - y2
            y2, y1 = y1, y
            out[i] += y * kk
            kk *= k
    return out


def pluck(freq, dur, rng, sustain=1.2, bright=0.6, pos=0.18, sr=SR):
    """Karplus-Strong string with allpass tuning.

    sustain: seconds to fall by 60 dB at 220 Hz; bright: 0 dark to 1 metallic;
    pos: plucking position along the string (a comb on the excitation).
    """
    n = count(dur, sr)
    period = sr / freq
    delay = int(period - 0.5)
    if delay < 2:
        delay = 2
    frac = period - delay - 0.5
    if frac < 0.05:
        delay -= 1
        frac += 1.0
    ap = (1.0 - frac) / (1.0 + frac)
    # Loss per loop so that the note fades by 60 dB in `sustain` seconds (scaled by pitch).
    t60 = sustain * (220.0 / freq) ** 0.35
    loss = 10.0 ** (-3.0 / (t60 * freq))
    buf = white(delay, rng)
    lp = 0.2 + 0.75 * bright
    y = 0.0
    for i in range(delay):
        y += lp * (buf[i] - y)
        buf[i] = y
    m = max(1, int(pos * delay))
    buf = [buf[i] - (buf[i - m] if i >= m else 0.0) for i in range(delay)]
    mean = sum(buf) / delay
    buf = [v - mean for v in buf]
    out = [0.0] * n
    idx = 0
    prev = 0.0
    ap_x1 = ap_y1 = 0.0
    s = 0.5 + 0.5 * bright
    for i in range(n):
        cur = buf[idx]
        out[i] = cur
        avg = s * cur + (1.0 - s) * prev
        prev = cur
        apv = ap * avg + ap_x1 - ap * ap_y1
        ap_x1, ap_y1 = avg, apv
        buf[idx] = apv * loss
        idx += 1
        if idx == delay:
            idx = 0
    return out


# ---------------------------------------------------------------- arithmetic

def mix_into(dst, src, offset=0, gain=1.0):
    """Adds src into dst at a sample offset, growing dst if needed."""
    if offset < 0:
        src = src[-offset:]
        offset = 0
    end = offset + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    dst[offset:end] = [a + gain * b for a, b in zip(dst[offset:end], src)]
    return dst


def mix_at(dst, src, seconds, gain=1.0, sr=SR):
    return mix_into(dst, src, int(round(seconds * sr)), gain)


def mul(x, env):
    return [a * b for a, b in zip(x, env)]


def scale(x, g):
    return [a * g for a in x]


def add(*signals):
    n = max(len(s) for s in signals)
    out = [0.0] * n
    for s in signals:
        mix_into(out, s)
    return out


def drive(x, amount):
    """Soft saturation: tanh with make-up so that small signals keep their level."""
    k = math.tanh(amount)
    return [math.tanh(amount * v) / k for v in x]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalize(x, level=0.9):
    p = peak(x)
    return scale(x, level / p) if p > 0 else x


def pad(x, before=0.0, after=0.0, sr=SR):
    return [0.0] * int(before * sr) + x + [0.0] * int(after * sr)


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def cents(freq, c):
    return freq * 2.0 ** (c / 1200.0)
