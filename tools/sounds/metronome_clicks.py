#!/usr/bin/python3
"""Makes the metronome's six click sounds, resources/sounds/Metronome{1,2,3}_{click,accent}.wav.

    /usr/bin/python3 tools/sounds/metronome_clicks.py          # write the six files
    /usr/bin/python3 tools/sounds/metronome_clicks.py --check  # regenerate elsewhere, compare bytes

Needs Debian's python3-numpy. Pure synthesis, no randomness: the same numpy gives the same bytes.

Each file: RIFF WAVE, 16-bit PCM, one channel, 44100 Hz, 9974 samples (about 0.23 s), 21708 bytes
(a zero-filled JUNK chunk pads the header to the catalogue's size). Three timbres:
  1. a woodblock-like knock: a few inharmonic wooden modes, dying in tens of milliseconds;
  2. a bright tick: short high partials over a sharp transient;
  3. a soft pitched beep: a rounded sine tone with a gentle tail.
Each accent is its click brighter (higher partials, a little higher pitch) and louder. Every sound
starts on a non-zero first sample and decays to exact silence well before its end.
"""
import argparse
import filecmp
import os
import struct
import sys
import tempfile

import numpy as np

RATE = 44100
LENGTH = 9974
FILE_BYTES = 21708
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
OUT_FOLDER = os.path.join("resources", "sounds")

t = np.arange(LENGTH) / RATE


def modes(partials):
    """Sum of exponentially decaying cosines: (frequency Hz, amplitude, decay time constant s).
    Cosine phase, so each partial starts at its full amplitude."""
    out = np.zeros(LENGTH)
    for freq, amp, tau in partials:
        out += amp * np.cos(2.0 * np.pi * freq * t) * np.exp(-t / tau)
    return out


def finish(x, peak, fade_start=0.150, fade_end=0.200):
    """Scales to the given peak and closes the tail with a raised-cosine fade, so the last part of
    the file is digital silence."""
    x = x / np.max(np.abs(x)) * peak
    fade = np.ones(LENGTH)
    a, b = int(fade_start * RATE), int(fade_end * RATE)
    fade[a:b] = 0.5 * (1.0 + np.cos(np.pi * np.arange(b - a) / (b - a)))
    fade[b:] = 0.0
    return x * fade


def transient(width, tau):
    """A short one-sided pulse at the very start: the strike."""
    return np.where(t < width, np.exp(-t / tau), 0.0)


def woodblock(accent):
    # Wooden bar modes sit roughly at 1 : 2.57 : 4.2 of the fundamental; the higher ones die fast.
    f = 1180.0 if accent else 980.0
    bright = 1.0 if accent else 0.45
    x = modes([
        (f, 1.0, 0.032),
        (f * 2.57, 0.55 * bright, 0.012),
        (f * 4.21, 0.30 * bright, 0.006),
        (f * 0.52, 0.18, 0.020),  # the body's low thump
    ])
    x += (0.8 if accent else 0.5) * transient(0.0008, 0.0003)
    return finish(x, 0.89 if accent else 0.50)


def tick(accent):
    f = 3400.0 if accent else 2900.0
    bright = 1.0 if accent else 0.5
    x = modes([
        (f, 1.0, 0.010),
        (f * 1.93, 0.60 * bright, 0.005),
        (f * 3.11, 0.35 * bright, 0.003),
        (f * 0.41, 0.25, 0.008),
    ])
    x += (1.0 if accent else 0.7) * transient(0.0005, 0.0002)
    return finish(x, 0.89 if accent else 0.52, fade_start=0.080, fade_end=0.120)


def beep(accent):
    # A5 for the click, E6 (a fifth up) for the accent; a soft 4 ms swell from 40 % avoids a hard
    # edge while the first sample stays well above silence.
    f = 1318.5 if accent else 880.0
    swell = np.minimum(1.0, 0.4 + 0.6 * t / 0.004)
    partials = [(f, 1.0, 0.060), (2.0 * f, 0.12 if accent else 0.04, 0.030)]
    if accent:
        partials.append((3.0 * f, 0.05, 0.015))
    x = modes(partials) * swell
    return finish(x, 0.80 if accent else 0.45, fade_start=0.140, fade_end=0.200)


SOUNDS = [
    ("Metronome1", woodblock),
    ("Metronome2", tick),
    ("Metronome3", beep),
]


def wav_bytes(samples):
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype("<i2").tobytes()
    fmt = struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header_bytes = 12 + len(fmt) + 8  # RIFF header, fmt chunk, data chunk header
    junk_payload = FILE_BYTES - header_bytes - len(pcm) - 8
    assert junk_payload >= 0 and junk_payload % 2 == 0
    junk = struct.pack("<4sI", b"JUNK", junk_payload) + bytes(junk_payload)
    data = struct.pack("<4sI", b"data", len(pcm)) + pcm
    body = b"WAVE" + fmt + junk + data
    out = struct.pack("<4sI", b"RIFF", len(body)) + body
    assert len(out) == FILE_BYTES
    return out


def write_all(root):
    folder = os.path.join(root, OUT_FOLDER)
    os.makedirs(folder, exist_ok=True)
    names = []
    for prefix, make in SOUNDS:
        for kind in ("click", "accent"):
            samples = make(kind == "accent")
            assert samples[0] != 0.0
            name = f"{prefix}_{kind}.wav"
            with open(os.path.join(folder, name), "wb") as f:
                f.write(wav_bytes(samples))
            names.append(name)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="regenerate elsewhere and compare bytes")
    args = parser.parse_args()

    if not args.check:
        for name in write_all(REPO):
            print(os.path.join(OUT_FOLDER, name))
        return 0

    with tempfile.TemporaryDirectory(prefix="sounds-check-") as tmp:
        bad = [n for n in write_all(tmp)
               if not os.path.exists(os.path.join(REPO, OUT_FOLDER, n))
               or not filecmp.cmp(os.path.join(tmp, OUT_FOLDER, n), os.path.join(REPO, OUT_FOLDER, n),
                                  shallow=False)]
    for n in bad:
        print("differs:", os.path.join(OUT_FOLDER, n))
    print("sounds match" if not bad else f"{len(bad)} sound(s) differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
