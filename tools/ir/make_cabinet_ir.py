# Makes resources/ir/Vesp_Vovi_Final_IR_Mix6.wav and tools/ir/cabinet_ir_response.png; run: /usr/bin/python3 tools/ir/make_cabinet_ir.py
"""Built-in cabinet impulse response.

Voicing: a closed-back 4x12 cabinet taken with a dynamic microphone close to the cone.
The response is designed as a magnitude curve (sealed-box low resonance near 100 Hz, a few
box modes, a slight low-mid dip, presence around 2-4 kHz, cone break-up ripple and a steep
fall above 5-6 kHz), turned into a minimum-phase body with the real-cepstrum method, then
given three early reflections (1.5-4 ms, low-passed, lower level) and a diffuse tail of
shaped noise that decays to the end of the file. The last 1024 samples fade to 0.

The peak is normalised to an absolute value of 0.5 (the convolver normalises the energy of
whatever it loads, so the level only matters for people opening the file).

File: mono, 32-bit IEEE float (format tag 3), 96000 Hz, 26176 samples. Beside "fmt " and
"data" it carries "fact", "PEAK" and "JUNK" chunks before the samples and a "LIST"/"INFO"
chunk after them, with an odd-length text so that readers have to honour pad bytes. The
file is 106724 bytes.

Everything is deterministic: fixed seeds, no time stamps.
"""

import os
import struct
import sys

import numpy as np
from scipy import signal

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WAV_PATH = os.path.join(REPO, "resources", "ir", "Vesp_Vovi_Final_IR_Mix6.wav")
PNG_PATH = os.path.join(REPO, "tools", "ir", "cabinet_ir_response.png")

FS = 96000
LENGTH = 26176
FILE_SIZE = 106724
PEAK = 0.5
FADE = 1024
NFFT = 1 << 18
FLOOR_DB = -90.0

NAME_TEXT = "Vesp Vovi Final IR Mix6"
SOFTWARE_TEXT = "tools/ir/make_cabinet_ir.py"
COMMENT_TEXT = "Closed-back 4x12, dynamic mic close to the cone, minimum phase, 96 kHz"


# ---------------------------------------------------------------------------------------------
# Magnitude design

def analog_mag(b, a, f):
    _, h = signal.freqs(b, a, worN=2.0 * np.pi * f)
    return np.abs(h)


def peaking(f0, gain_db, q):
    """Analog peaking bell (unity far from f0)."""
    w0 = 2.0 * np.pi * f0
    g = 10.0 ** (gain_db / 40.0)
    return [1.0, w0 * g / q, w0 * w0], [1.0, w0 / (g * q), w0 * w0]


def highpass2(f0, q):
    w0 = 2.0 * np.pi * f0
    return [1.0, 0.0, 0.0], [1.0, w0 / q, w0 * w0]


def design_magnitude(f):
    """Linear magnitude of the cabinet on frequency grid f (Hz, f >= 0)."""
    fp = np.maximum(f, 1e-3)
    mag = np.ones_like(fp)

    # Sealed box: second-order high-pass with a little peaking, plus the low thump.
    mag *= analog_mag(*highpass2(88.0, 1.05), fp)
    mag *= analog_mag(*peaking(108.0, 3.0, 1.3), fp)
    # Mic and stand rumble: gentle extra first-order roll-off far down.
    w = 2.0 * np.pi * 28.0
    mag *= analog_mag([1.0, 0.0], [1.0, w], fp)

    # Box modes (lightly damped, they ring into the tail).
    for f0, g, q in ((182.0, 1.5, 7.0), (268.0, 1.2, 8.0), (415.0, 1.0, 9.0)):
        mag *= analog_mag(*peaking(f0, g, q), fp)

    # Low-mid scoop and upper-mid push.
    mag *= analog_mag(*peaking(520.0, -2.5, 0.8), fp)
    mag *= analog_mag(*peaking(1350.0, 1.0, 1.2), fp)

    # Presence and cone break-up.
    mag *= analog_mag(*peaking(2600.0, 5.0, 1.1), fp)
    mag *= analog_mag(*peaking(3700.0, 3.0, 2.5), fp)
    mag *= analog_mag(*peaking(4650.0, -4.0, 4.0), fp)
    mag *= analog_mag(*peaking(5100.0, 1.5, 4.0), fp)

    # Steep fall above the cone's pistonic range.
    b, a = signal.butter(6, 2.0 * np.pi * 5200.0, "low", analog=True)
    mag *= analog_mag(b, a, fp)
    b, a = signal.butter(2, 2.0 * np.pi * 11000.0, "low", analog=True)
    mag *= analog_mag(b, a, fp)

    # Small, deterministic break-up ripple above 6 kHz.
    rng = np.random.default_rng(1960)
    centres = np.geomspace(6500.0, 16000.0, 7)
    for fc in centres:
        g = rng.uniform(-3.0, 3.0)
        mag *= analog_mag(*peaking(fc * rng.uniform(0.95, 1.05), g, 5.0), fp)

    mag[f <= 0.0] = mag[1]  # DC follows the first bin; the floor below takes over
    mag_db = 20.0 * np.log10(np.maximum(mag, 1e-12))
    mag_db -= mag_db.max()
    return 10.0 ** (np.maximum(mag_db, FLOOR_DB) / 20.0)


def minimum_phase(mag_full):
    """Minimum-phase impulse response from a full-length (NFFT) magnitude, real cepstrum."""
    n = len(mag_full)
    cep = np.fft.ifft(np.log(mag_full)).real
    fold = np.zeros(n)
    fold[0] = cep[0]
    fold[1:n // 2] = 2.0 * cep[1:n // 2]
    fold[n // 2] = cep[n // 2]
    return np.fft.ifft(np.exp(np.fft.fft(fold))).real


def one_pole_lowpass(x, fc):
    a = np.exp(-2.0 * np.pi * fc / FS)
    return signal.lfilter([1.0 - a], [1.0, -a], x)


def build_ir():
    f = np.fft.rfftfreq(NFFT, 1.0 / FS)
    half = design_magnitude(f)
    full = np.concatenate([half, half[-2:0:-1]])
    body = minimum_phase(full)[:LENGTH]

    ir = body.copy()

    # Early reflections: baffle edge, floor, back panel. Darker and lower than the direct sound.
    for delay_ms, gain, fc in ((1.55, 0.20, 4000.0), (2.65, -0.13, 2500.0), (3.9, 0.08, 1800.0)):
        d = int(round(delay_ms * 1e-3 * FS))
        refl = one_pole_lowpass(body, fc)[: LENGTH - d]
        ir[d:] += gain * refl

    # Diffuse tail: shaped noise, faded in over a few ms, exponential decay to the end.
    rng = np.random.default_rng(412)
    t = np.arange(LENGTH) / FS
    noise = rng.standard_normal(LENGTH)
    env = np.exp(-(t - 0.004) / 0.055)
    env[t < 0.004] = 0.0
    ramp = np.clip((t - 0.004) / 0.006, 0.0, 1.0)
    env *= 0.5 - 0.5 * np.cos(np.pi * ramp)
    tail = signal.fftconvolve(noise * env, body)[:LENGTH]
    tail *= 10.0 ** (-44.0 / 20.0) * np.max(np.abs(body)) / np.max(np.abs(tail))
    ir += tail

    # Fade the end to exactly 0.
    fade = 0.5 + 0.5 * np.cos(np.pi * np.arange(1, FADE + 1) / FADE)
    ir[-FADE:] *= fade

    ir *= PEAK / np.max(np.abs(ir))
    ir = ir.astype(np.float32)
    ir[-1] = 0.0  # a positive zero, not the -0 the fade may leave
    return ir, body


# ---------------------------------------------------------------------------------------------
# Analysis

def response_db(ir, nfft=1 << 18):
    spec = np.abs(np.fft.rfft(ir.astype(np.float64), nfft))
    f = np.fft.rfftfreq(nfft, 1.0 / FS)
    return f, 20.0 * np.log10(np.maximum(spec, 1e-12))


def smooth_octave(f, db, fraction=6):
    """Fractional-octave smoothing of a dB curve (power average)."""
    power = 10.0 ** (db / 10.0)
    csum = np.concatenate([[0.0], np.cumsum(power)])
    k = 2.0 ** (0.5 / fraction)
    df = f[1] - f[0]
    lo = np.clip(np.floor(f / k / df).astype(int), 0, len(f) - 1)
    hi = np.clip(np.ceil(f * k / df).astype(int), 0, len(f) - 1)
    hi = np.maximum(hi, lo)
    avg = (csum[hi + 1] - csum[lo]) / (hi - lo + 1)
    return 10.0 * np.log10(avg)


def level_at(f, db, freq):
    return float(np.interp(freq, f, db))


# ---------------------------------------------------------------------------------------------
# WAV writer

def chunk(cid, payload):
    assert len(cid) == 4
    data = cid + struct.pack("<I", len(payload)) + payload
    if len(payload) % 2:
        data += b"\x00"
    return data


def info_text(cid, text):
    return chunk(cid, text.encode("ascii") + b"\x00")


def wav_bytes(samples):
    n = len(samples)
    fmt = struct.pack("<HHIIHHH", 3, 1, FS, FS * 4, 4, 32, 0)  # IEEE float, cbSize 0
    fact = struct.pack("<I", n)
    peak_pos = int(np.argmax(np.abs(samples)))
    peak = struct.pack("<II", 1, 0) + struct.pack("<fI", float(abs(samples[peak_pos])), peak_pos)
    info = b"INFO" + info_text(b"INAM", NAME_TEXT) + info_text(b"ISFT", SOFTWARE_TEXT) \
        + info_text(b"ICMT", COMMENT_TEXT)
    data = samples.astype("<f4").tobytes()

    head = chunk(b"fmt ", fmt) + chunk(b"fact", fact) + chunk(b"PEAK", peak)
    tail = chunk(b"data", data) + chunk(b"LIST", info)
    # A JUNK chunk takes up the rest so that the file keeps its fixed size.
    junk_len = FILE_SIZE - 12 - len(head) - len(tail) - 8
    assert junk_len >= 0 and junk_len % 2 == 0, junk_len
    body = head + chunk(b"JUNK", bytes(junk_len)) + tail
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def parse_chunks(blob):
    """(id, offset, size) of every chunk, walking the RIFF the way a reader does."""
    assert blob[:4] == b"RIFF" and blob[8:12] == b"WAVE"
    assert struct.unpack("<I", blob[4:8])[0] == len(blob) - 8
    pos, out = 12, []
    while pos + 8 <= len(blob):
        cid = blob[pos:pos + 4]
        size = struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        out.append((cid.decode("ascii"), pos, size))
        pos += 8 + size + (size & 1)
    assert pos == len(blob)
    return out


# ---------------------------------------------------------------------------------------------

def plot(f, db_raw, db_smooth, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    ref = level_at(f, db_smooth, 1000.0)
    sel = (f >= 20.0) & (f <= 40000.0)
    # Thin the raw curve on a log grid; the plot cannot show more and the PNG stays small.
    grid = np.geomspace(20.0, 40000.0, 3000)
    raw = np.interp(grid, f[sel], db_raw[sel]) - ref
    smooth = np.interp(grid, f[sel], db_smooth[sel]) - ref

    fig, ax = plt.subplots(figsize=(8.0, 4.5), dpi=100)
    ax.semilogx(grid, raw, color="0.7", linewidth=0.6, label="raw")
    ax.semilogx(grid, smooth, color="C0", linewidth=1.6, label="1/6 octave")
    ax.set_xlim(20.0, 40000.0)
    ax.set_ylim(-90.0, 15.0)
    ax.set_xlabel("Frequency (Hz)")
    ax.set_ylabel("Level re 1 kHz (dB)")
    ax.set_title("Vesp_Vovi_Final_IR_Mix6.wav, 96 kHz, 26176 samples")
    ax.grid(True, which="both", linewidth=0.3)
    ax.legend(loc="lower left")
    fig.tight_layout()
    fig.savefig(path, dpi=100, metadata={"Software": None})
    plt.close(fig)


def main():
    ir, body = build_ir()
    assert ir.shape == (LENGTH,) and np.all(np.isfinite(ir))
    assert ir[-1] == 0.0

    blob = wav_bytes(ir)
    assert len(blob) == FILE_SIZE
    chunks = parse_chunks(blob)
    data = [c for c in chunks if c[0] == "data"][0]
    back = np.frombuffer(blob[data[1] + 8:data[1] + 8 + data[2]], dtype="<f4")
    assert np.array_equal(back, ir)

    os.makedirs(os.path.dirname(WAV_PATH), exist_ok=True)
    with open(WAV_PATH, "wb") as fh:
        fh.write(blob)

    f, db = response_db(ir)
    sm = smooth_octave(f, db)
    ref = level_at(f, sm, 1000.0)
    rel = {hz: level_at(f, sm, hz) - ref for hz in (100.0, 3000.0, 6000.0, 10000.0)}
    presence = float(np.max(sm[(f >= 2000.0) & (f <= 4000.0)])) - ref

    # The voicing this file is meant to have.
    assert rel[100.0] > 0.0, rel
    assert 3.0 < rel[3000.0] < 9.0, rel
    assert presence - rel[10000.0] >= 24.0, (presence, rel)
    assert rel[6000.0] < rel[3000.0] - 6.0, rel

    energy = float(np.sum(ir.astype(np.float64) ** 2))
    t_ms = np.arange(LENGTH) / FS * 1e3
    late = ir[t_ms > 20.0].astype(np.float64)
    late_db = 10.0 * np.log10(np.sum(late ** 2) / energy)

    plot(f, db, sm, PNG_PATH)

    print("wrote %s (%d bytes)" % (os.path.relpath(WAV_PATH, REPO), len(blob)))
    for cid, off, size in chunks:
        print("  chunk %-4s at %6d, %6d bytes" % (cid, off, size))
    print("  peak %.3f at sample %d, energy %.4f, energy after 20 ms %.1f dB"
          % (np.max(np.abs(ir)), int(np.argmax(np.abs(ir))), energy, late_db))
    print("  level re 1 kHz (1/6 octave): 100 Hz %+.1f dB, 3 kHz %+.1f dB, 6 kHz %+.1f dB,"
          " 10 kHz %+.1f dB; presence peak (2-4 kHz) %+.1f dB"
          % (rel[100.0], rel[3000.0], rel[6000.0], rel[10000.0], presence))
    print("wrote %s (%d bytes)" % (os.path.relpath(PNG_PATH, REPO), os.path.getsize(PNG_PATH)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
