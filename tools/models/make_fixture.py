# Writes tests/fixtures/amp/<model>.f32 (model input and PyTorch output at three drives) from the exported models; run: /usr/bin/python3 tools/models/make_fixture.py
"""Reference outputs of the exported amp models for the C++ engine test.

Per model one file of little-endian float32: for each knob in KNOBS, N input samples
(clipper output times drive, i.e. what the network's first step sees) followed by the
N outputs PyTorch computes from zero state with the document's weights.
"""
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ampref  # noqa: E402
from eval_amp import run_fast  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT_DIR = os.path.join(ROOT, "tests", "fixtures", "amp")
MODELS = ("Vesper_Vovi", "Vesper_Vovi_perf")
KNOBS = (0.2, 0.67, 1.0)
N = 1536


def di_take():
    """16 ms of a picked A2 + E3 dyad, starting after a short silence, peak -4 dBFS."""
    rng = np.random.default_rng(31)
    x = np.zeros(N)
    a = ampref.ks_note(rng, 110.0, N - 40, 3.0, 0.12, 0.15, 1.0)
    e = ampref.ks_note(rng, 164.81, N - 200, 2.5, 0.15, 0.22, 0.7)
    x[40:] += a
    x[200:] += e
    return x * (ampref.db_to_gain(-4.0) / np.max(np.abs(x)))


def main():
    torch.set_num_threads(1)
    torch.use_deterministic_algorithms(True)
    os.makedirs(OUT_DIR, exist_ok=True)
    di = di_take()
    for name in MODELS:
        hidden, net = ampref.load_json(os.path.join(ROOT, "resources", "models", name + ".json"))
        u = np.stack([ampref.model_input(di, ampref.knob_to_drive(kn)) for kn in KNOBS])
        y = ampref.run_net(net, u).astype(np.float32)
        fast = run_fast(net, hidden, u, hidden == 40)
        blob = np.concatenate([np.concatenate([u[j], y[j]]) for j in range(len(KNOBS))]).astype("<f4")
        path = os.path.join(OUT_DIR, name + ".f32")
        blob.tofile(path)
        print(f"{path}: {blob.nbytes} bytes, H={hidden}, knobs {KNOBS}, N={N}; "
              f"peak |y| {np.abs(y).max():.3f}, max |fast - exact| {np.abs(fast - y).max():.2e}")


if __name__ == "__main__":
    main()
