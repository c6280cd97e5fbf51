# Shared code for the amp model tools (reference amp, guitar synth, data sets, network, JSON); imported by the other scripts, not run.
"""Reference amplifier, synthetic guitar and the LSTM amp network.

Everything runs at 96 kHz. The model input is what the engine feeds the
network: guitar -> clipper (default settings) -> drive gain from the knob.
"""
import json
import math
import os

import numpy as np
from scipy import signal

FS = 96000

# Default clipper gains of the Amp module (module defaults document).
CLIP_IN_DB = 0.0
CLIP_OUT_DB = 4.0


def db_to_gain(db):
    return 0.0 if db <= -100.0 else 10.0 ** (db / 20.0)


def knob_to_drive(knob):
    """Knob 0..1 -> linear drive gain (-50 dB .. +10 dB), as a float32."""
    k = float(np.clip(knob, 0.0, 1.0))
    return np.float32(db_to_gain(-50.0 + 60.0 * k))


def clipper(x, in_db=CLIP_IN_DB, out_db=CLIP_OUT_DB):
    """Fixed clipper in float32: linear slope 1 near 0, flat at +-1 after the input scaling."""
    f32 = np.float32
    x = np.asarray(x, dtype=f32) * f32(db_to_gain(in_db))
    u = np.clip(x * f32(0.93333334), f32(-1.0), f32(1.0))
    u5 = u * u * u * u * u
    u15 = u5 * u5 * u5
    y = (u - u15 * f32(0.06666667)) * f32(1.0714285)
    return (y * f32(db_to_gain(out_db))).astype(f32)


def model_input(guitar, drive):
    """Clipper output times the drive gain (scalar or per-sample), float32."""
    return (clipper(guitar) * np.asarray(drive, dtype=np.float32)).astype(np.float32)


# ---------------------------------------------------------------- filters

def _bilinear(b, a, fs):
    return signal.bilinear(b, a, fs)


def hp1(fc, fs=FS):
    w = 2 * math.pi * fc
    return _bilinear([1.0, 0.0], [1.0, w], fs)


def lp1(fc, fs=FS):
    w = 2 * math.pi * fc
    return _bilinear([w], [1.0, w], fs)


def shelf1(fc, gain_db, fs=FS):
    """First-order high shelf: unity at DC, gain_db at high frequencies."""
    a = db_to_gain(gain_db)
    w = 2 * math.pi * fc
    return _bilinear([a, w], [1.0, w], fs)


def rbj(kind, fc, q, gain_db=0.0, fs=FS):
    A = 10 ** (gain_db / 40.0)
    w0 = 2 * math.pi * fc / fs
    cw, sw = math.cos(w0), math.sin(w0)
    al = sw / (2 * q)
    if kind == "peak":
        b = [1 + al * A, -2 * cw, 1 - al * A]
        a = [1 + al / A, -2 * cw, 1 - al / A]
    elif kind == "lowshelf":
        s = 2 * math.sqrt(A) * al
        b = [A * ((A + 1) - (A - 1) * cw + s), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - s)]
        a = [(A + 1) + (A - 1) * cw + s, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - s]
    elif kind == "highshelf":
        s = 2 * math.sqrt(A) * al
        b = [A * ((A + 1) + (A - 1) * cw + s), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - s)]
        a = [(A + 1) - (A - 1) * cw + s, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - s]
    elif kind == "lowpass":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + al, -2 * cw, 1 - al]
    else:
        raise ValueError(kind)
    b = np.array(b) / a[0]
    a = np.array(a) / a[0]
    return b, a


def filt(ba, x):
    return signal.lfilter(ba[0], ba[1], x, axis=-1)


# ---------------------------------------------------------------- reference amp

OS = 2                # the nonlinear part runs at twice the rate
FS_OS = FS * OS


class RefAmp:
    """Three triode stages with grid-bias drift, fixed tone stack, push-pull power stage with sag.

    Input: the model input (clipped guitar times drive), shape (batch, time), at 96 kHz.
    Output: same shape, peaks up to about +-1. The stages run at 192 kHz between causal
    elliptic interpolation and decimation filters, so the output is causal and nearly alias-free.
    """

    # gain, positive limit (grid conduction), negative limit (cutoff), bias leak time (s),
    # grid charge rate (1/s per unit of overdrive), Miller low-pass after the stage (Hz)
    STAGES = (
        dict(gain=5.0, pos=0.9, neg=2.0, tau=0.060, charge=90.0, lp=11000.0),
        dict(gain=4.5, pos=0.8, neg=1.6, tau=0.045, charge=120.0, lp=7500.0),
        dict(gain=2.4, pos=0.9, neg=1.4, tau=0.030, charge=105.0, lp=6000.0),
    )
    COUPLING_HP = (30.0, 80.0, 130.0)   # input high-pass, then the two coupling caps
    SAG = 0.30
    POWER_DRIVE = 1.5
    OUT_GAIN = 1.15

    def __init__(self):
        self.f_in = hp1(self.COUPLING_HP[0])
        self.f_bright = shelf1(2000.0, 3.0)
        self.aa = signal.ellip(8, 0.05, 90.0, 40000.0, fs=FS_OS, output="sos")
        self.f_couple = [hp1(f, FS_OS) for f in self.COUPLING_HP[1:]]
        self.f_miller = [lp1(s["lp"], FS_OS) for s in self.STAGES]
        self.tone = [rbj("lowshelf", 140.0, 0.7, 2.0, FS_OS), rbj("peak", 520.0, 0.6, -6.0, FS_OS),
                     rbj("highshelf", 3500.0, 0.7, -2.0, FS_OS)]
        self.tone_gain = 0.5
        self.f_ot = [hp1(40.0), lp1(12000.0)]

    @staticmethod
    def _triode(x, gain, pos, neg, tau, charge, **_):
        """Inverting asymmetric soft clipper; grid current charges the coupling cap (bias shift)."""
        xt = np.ascontiguousarray(x.T) * gain
        out = np.empty_like(xt)
        q = np.zeros(xt.shape[1])
        leak = math.exp(-1.0 / (tau * FS_OS))
        k = charge / FS_OS
        for t in range(xt.shape[0]):
            v = xt[t] - q
            lim = np.where(v > 0, pos, neg)
            np.multiply(lim, np.tanh(v / lim), out=out[t])
            q *= leak
            q += k * np.maximum(v, 0.0)
        return -out.T

    def _power(self, x):
        """Push-pull saturation whose headroom drops with the supply sag (follows output level)."""
        xt = np.ascontiguousarray(x.T) * self.POWER_DRIVE
        out = np.empty_like(xt)
        env = np.zeros(xt.shape[1])
        att = 1.0 - math.exp(-1.0 / (0.008 * FS_OS))
        rel = 1.0 - math.exp(-1.0 / (0.120 * FS_OS))
        for t in range(xt.shape[0]):
            head = 1.0 - self.SAG * env
            v = xt[t]
            y = head * np.tanh((v + 0.08 * v * v / (1.0 + v * v)) / head)
            out[t] = y
            r = np.abs(y)
            env += np.where(r > env, att, rel) * (r - env)
        return out.T

    def __call__(self, u):
        x = np.atleast_2d(np.asarray(u, dtype=np.float64))
        x = filt(self.f_bright, filt(self.f_in, x))
        up = np.zeros((x.shape[0], x.shape[1] * OS))
        up[:, ::OS] = x * OS
        x = signal.sosfilt(self.aa, up, axis=-1)
        for k, st in enumerate(self.STAGES):
            if k > 0:
                x = filt(self.f_couple[k - 1], x)
            x = self._triode(x, **st)
            x = filt(self.f_miller[k], x)
        for ba in self.tone:
            x = filt(ba, x)
        x = self._power(x * self.tone_gain)
        x = signal.sosfilt(self.aa, x, axis=-1)[:, ::OS]
        for ba in self.f_ot:
            x = filt(ba, x)
        return (x * self.OUT_GAIN).astype(np.float32)


# ---------------------------------------------------------------- guitar synth

def ks_note(rng, f0, n, t60, bright, pluck_pos, amp):
    """Plucked string (Karplus-Strong with fractional delay), n samples long."""
    period = FS / f0
    lag = int(math.floor(period - 1.0))
    frac = period - 1.0 - lag
    loss = np.array([bright, 1.0 - 2.0 * bright, bright])          # delay 1
    taps = np.convolve(loss, [1.0 - frac, frac])                   # lags lag .. lag+3
    rho = 10.0 ** (-3.0 * period / (t60 * FS))
    taps = taps * rho

    # excitation: one period of filtered noise with a pluck-position comb
    m = max(int(period), 4)
    e = rng.standard_normal(m + 8)
    a = 0.15 + 0.8 * (1.0 - bright * 2.0)
    e = signal.lfilter([1.0 - a], [1.0, -a], e)
    d = max(1, int(round(pluck_pos * period)))
    e = e - np.concatenate([np.zeros(d), e[:-d]])
    e *= np.hanning(len(e))
    e /= np.max(np.abs(e)) + 1e-12

    pad = lag + 3
    y = np.zeros(n + pad)
    y[pad:pad + min(len(e), n)] += e[:n]
    c0, c1, c2, c3 = taps
    s = pad
    while s < n + pad:
        end = min(s + lag, n + pad)
        k = end - s
        y[s:end] += (c0 * y[s - lag:s - lag + k] + c1 * y[s - lag - 1:s - lag - 1 + k]
                     + c2 * y[s - lag - 2:s - lag - 2 + k] + c3 * y[s - lag - 3:s - lag - 3 + k])
        s = end
    y = y[pad:]
    return amp * y / (np.max(np.abs(y)) + 1e-12)


def _midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def _release(x, start, ms):
    """Damp a note from sample `start` with an exponential release of `ms`."""
    if start >= len(x):
        return x
    n = len(x) - start
    env = np.exp(-np.arange(n) / (ms * 1e-3 * FS) * 6.9)
    x[start:] *= env
    return x


class GuitarSynth:
    """Random DI-guitar-like phrases: notes E2..E6, chords, palm mutes, sweeps, decays, gaps."""

    STRINGS = (40, 45, 50, 55, 59, 64)  # E2 A2 D3 G3 B3 E4

    def __init__(self, rng):
        self.rng = rng

    def _note(self, midi, n, mute=False, level=1.0):
        r = self.rng
        f0 = _midi_hz(midi + r.normal(0, 0.05))
        if mute:
            t60 = r.uniform(0.05, 0.25)
            bright = r.uniform(0.30, 0.48)
        else:
            t60 = r.uniform(1.5, 6.0) * (82.0 / f0) ** 0.35
            bright = r.uniform(0.05, 0.30)
        return ks_note(r, f0, n, t60, bright, r.uniform(0.08, 0.3), level)

    def _add(self, buf, x, at):
        end = min(len(buf), at + len(x))
        if end > at:
            buf[at:end] += x[:end - at]

    def _single(self, buf, at, length):
        r = self.rng
        midi = int(r.integers(40, 89))
        n = int(length)
        x = self._note(midi, n, level=r.uniform(0.4, 1.0))
        if r.random() < 0.6:
            _release(x, int(r.uniform(0.3, 1.0) * n), r.uniform(5, 40))
        self._add(buf, x, at)

    def _chord(self, buf, at, length, mute=False):
        r = self.rng
        root = int(r.integers(40, 60))
        shapes = ([0, 7, 12], [0, 7, 12, 16, 19, 24], [0, 7, 12, 15, 19, 24], [0, 5, 10, 15, 19, 24],
                  [0, 4, 7, 12, 16], [0, 7, 10, 15, 19])
        shape = shapes[int(r.integers(len(shapes)))]
        if mute:
            shape = shape[:3]
        down = r.random() < 0.7
        gap = r.uniform(0.002, 0.025) * FS
        order = shape if down else shape[::-1]
        n = int(length)
        for j, iv in enumerate(order):
            off = int(j * gap)
            x = self._note(min(root + iv, 88), n, mute=mute, level=r.uniform(0.5, 1.0))
            if not mute and r.random() < 0.4:
                _release(x, int(r.uniform(0.4, 1.0) * n), r.uniform(10, 60))
            self._add(buf, x, at + off)

    def _chugs(self, buf, at, length):
        r = self.rng
        step = int(FS * 60.0 / r.uniform(100, 200) / r.choice([2, 4]))
        t = at
        while t < at + length:
            if r.random() < 0.85:
                self._chord(buf, t, step * 2, mute=True)
            t += step

    def _sweep(self, buf, at, length):
        r = self.rng
        n = int(length)
        f0, f1 = r.uniform(40, 200), r.uniform(1500, 6000)
        if r.random() < 0.5:
            f0, f1 = f1, f0
        t = np.arange(n) / FS
        dur = n / FS
        k = math.log(f1 / f0)
        phase = 2 * math.pi * f0 * dur / k * (np.exp(t * k / dur) - 1.0)
        env = np.minimum(1.0, np.minimum(t, dur - t) / 0.01)
        amp = r.uniform(0.2, 1.0) * np.exp(np.linspace(0, r.uniform(-3, 1), n))
        self._add(buf, np.sin(phase) * env * np.minimum(amp, 1.0), at)

    def _run(self, buf, at, length):
        r = self.rng
        t = at
        midi = int(r.integers(45, 80))
        step = int(FS * r.uniform(0.06, 0.2))
        while t < at + length:
            midi = int(np.clip(midi + r.integers(-5, 6), 40, 88))
            x = self._note(midi, step + int(0.05 * FS), level=r.uniform(0.4, 1.0))
            _release(x, step, r.uniform(5, 20))
            self._add(buf, x, t)
            t += step

    def phrase(self, seconds):
        """One DI track: events back to back with gaps; returns float64, peak normalised to a random level."""
        r = self.rng
        n = int(seconds * FS)
        buf = np.zeros(n)
        t = int(r.uniform(0.0, 0.05) * FS)
        kinds = ("single", "chord", "chugs", "sweep", "run", "decay", "gap")
        probs = (0.22, 0.22, 0.16, 0.08, 0.14, 0.08, 0.10)
        while t < n:
            kind = kinds[int(r.choice(len(kinds), p=probs))]
            length = int(r.uniform(0.15, 0.9) * FS)
            if kind == "single":
                self._single(buf, t, length * 2)
            elif kind == "chord":
                self._chord(buf, t, length * 2)
            elif kind == "chugs":
                self._chugs(buf, t, length)
            elif kind == "sweep":
                self._sweep(buf, t, length)
            elif kind == "run":
                self._run(buf, t, length)
            elif kind == "decay":
                self._chord(buf, t, n - t + FS // 10) if r.random() < 0.5 else self._single(buf, t, n - t)
                length = n
            else:
                length = int(r.uniform(0.03, 0.3) * FS)
            t += length
        # pickup and cable resonance, then the level of this take
        buf = filt(rbj("lowpass", r.uniform(2500, 6000), r.uniform(0.8, 2.5)), buf)
        buf = filt(hp1(20.0), buf)
        peak = np.max(np.abs(buf)) + 1e-12
        level = db_to_gain(r.uniform(-26.0, 3.0))
        buf = buf * (level / peak)
        buf += db_to_gain(r.uniform(-100.0, -80.0)) * r.standard_normal(n)
        return buf


# ---------------------------------------------------------------- data sets

def make_set(seed, count, seconds, knobs=None, ramps=0.0):
    """Returns (model input, reference output, knob per segment), float32, shapes (count, N).

    Without given knobs they are drawn leaning towards the top, where the amp is hardest to fit.
    """
    rng = np.random.default_rng(seed)
    synth = GuitarSynth(rng)
    n = int(seconds * FS)
    if knobs is None:
        knobs = rng.uniform(0.0, 1.0, count) ** 0.6
    knobs = np.asarray(knobs, dtype=np.float64)
    x = np.empty((count, n), dtype=np.float32)
    for i in range(count):
        g = synth.phrase(seconds)
        drive = np.full(n, knob_to_drive(knobs[i]), dtype=np.float32)
        if rng.random() < ramps:
            # knob moved mid-take: the engine's 0.05 s linear drive ramp
            k2 = rng.uniform(0.0, 1.0)
            at = int(rng.uniform(0.2, 0.8) * n)
            ramp = np.linspace(drive[0], knob_to_drive(k2), 4800, dtype=np.float32)
            m = min(4800, n - at)
            drive[at:at + m] = ramp[:m]
            drive[at + m:] = knob_to_drive(k2)
        x[i] = model_input(g, drive)
    amp = RefAmp()
    y = np.empty_like(x)
    step = 256
    for s in range(0, count, step):
        y[s:s + step] = amp(x[s:s + step])
    return x, y, knobs


DATA_VERSION = 4


def cached_set(name, seed, count, seconds, knobs=None, ramps=0.0, cache_dir="/tmp/amp_model_data"):
    """make_set with an on-disk cache keyed by its arguments (the data is deterministic)."""
    os.makedirs(cache_dir, exist_ok=True)
    path = os.path.join(cache_dir, f"{name}_v{DATA_VERSION}_s{seed}_n{count}_t{seconds}_r{ramps}.npz")
    if os.path.exists(path):
        d = np.load(path)
        return d["x"], d["y"], d["k"]
    x, y, k = make_set(seed, count, seconds, knobs, ramps)
    tmp = path + f".{os.getpid()}.tmp.npz"
    np.savez(tmp, x=x, y=y, k=k)
    os.replace(tmp, path)
    return x, y, k


def eval_knobs(per_range):
    """Knobs spread evenly inside each of the three drive ranges."""
    edges = (0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0)
    out = []
    for a, b in zip(edges[:-1], edges[1:]):
        out.extend(a + (b - a) * (np.arange(per_range) + 0.5) / per_range)
    return np.array(out)


RANGES = ((0.0, 1.0 / 3.0), (1.0 / 3.0, 2.0 / 3.0), (2.0 / 3.0, 1.0))


# ---------------------------------------------------------------- network and JSON

def make_net(hidden):
    import torch

    class AmpNet(torch.nn.Module):
        def __init__(self):
            super().__init__()
            self.rec = torch.nn.LSTM(1, hidden)          # (time, batch, 1)
            self.lin = torch.nn.Linear(hidden, 1)

        def forward(self, x, state=None):
            h, state = self.rec(x, state)
            return self.lin(h), state

    return AmpNet()


def model_data(hidden):
    return {"model": "SimpleRNN", "input_size": 1, "skip": 0, "output_size": 1, "unit_type": "LSTM",
            "num_layers": 1, "hidden_size": hidden, "bias_fl": True, "sample_rate": FS}


STATE_KEYS = ("rec.weight_ih_l0", "rec.weight_hh_l0", "rec.bias_ih_l0", "rec.bias_hh_l0",
              "lin.weight", "lin.bias")


def save_json(net, hidden, path):
    sd = net.state_dict()
    doc = {"model_data": model_data(hidden),
           "state_dict": {k: sd[k].detach().to("cpu").float().numpy().tolist() for k in STATE_KEYS}}
    with open(path, "w") as f:
        json.dump(doc, f)


def load_json(path):
    """Returns (hidden size, torch net with the document's weights)."""
    import torch
    with open(path) as f:
        doc = json.load(f)
    hidden = int(doc["model_data"]["hidden_size"])
    net = make_net(hidden)
    sd = {k: torch.tensor(doc["state_dict"][k], dtype=torch.float32) for k in STATE_KEYS}
    net.load_state_dict(sd)
    return hidden, net


def run_net(net, x):
    """Runs the network over (batch, time) float32 input from zero state; returns (batch, time)."""
    import torch
    with torch.no_grad():
        xt = torch.from_numpy(np.ascontiguousarray(np.atleast_2d(x).T)).unsqueeze(-1)
        y, _ = net(xt)
    return y.squeeze(-1).numpy().T.copy()


def esr(y, yhat):
    y = np.asarray(y, dtype=np.float64)
    e = y - np.asarray(yhat, dtype=np.float64)
    return float(np.sum(e * e) / np.sum(y * y))
