# Prints the ESR of the exported amp models against the reference amp per drive range on held-out audio; run: /usr/bin/python3 tools/models/eval_amp.py [model.json ...]
"""ESR = sum((y - yhat)^2) / sum(y^2), over whole takes from zero state.

Two columns per range: the network with exact activations (PyTorch) and with the
engine's fast sigmoid/tanh approximations (float32 emulation in numpy).
"""
import argparse
import os
import sys

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np  # noqa: E402
import torch  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ampref  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_MODELS = [os.path.join(ROOT, "resources", "models", "Vesper_Vovi.json"),
                  os.path.join(ROOT, "resources", "models", "Vesper_Vovi_perf.json")]
TARGET = {40: 0.05, 32: 0.08}

F = np.float32


def fast_sigmoid(z, full):
    a = np.maximum(F(-126.0), -z * F(1.44269502)).astype(F)
    n = np.trunc(a)
    n = n - (a < 0)
    f = (a - n).astype(F)
    if full:
        p = F(1) + f * (F(0.693147004) + f * (F(0.240229785) + f * (F(0.0554833114) + f * (
            F(0.00967911724) + f * (F(0.00124359387) + f * F(0.000217187815))))))
    else:
        p = F(1) + f * (F(0.693032146) + f * (F(0.241379753) + f * (F(0.0520323999) + f * F(0.0135557242))))
    with np.errstate(over="ignore"):
        e = np.ldexp(p.astype(F), n.astype(np.int32)).astype(F)
    return (F(1) / (F(1) + e)).astype(F)


def fast_tanh(z, full):
    z2 = z * z
    if full:
        s = z * (F(1) + z2 * (F(0.166658878) + z2 * (F(0.00834777299) + z2 * (F(0.000192218111)
                                                                              + z2 * F(0.00000354808617)))))
    else:
        s = z * (F(1) + z2 * (F(0.165326983) + z2 * F(0.00970240217)))
    s = s.astype(F)
    t = (F(1) + s * s).astype(F)
    r = (F(1) / np.sqrt(t)).astype(F)   # the engine: rsqrt estimate + one Newton step
    return (s * r).astype(F)


def run_fast(net, hidden, x, full):
    """The engine's step in float32 with the approximated activations; x is (batch, time)."""
    sd = {k: v.detach().numpy().astype(F) for k, v in net.state_dict().items()}
    H = hidden
    W = sd["rec.weight_ih_l0"][:, 0]
    U = sd["rec.weight_hh_l0"].T.copy()                  # (H, 4H)
    b = (sd["rec.bias_ih_l0"] + sd["rec.bias_hh_l0"]).astype(F)
    w = sd["lin.weight"][0]
    bo = sd["lin.bias"][0]
    x = np.atleast_2d(x).astype(F)
    B, T = x.shape
    h = np.zeros((B, H), F)
    c = np.zeros((B, H), F)
    out = np.empty((T, B), F)
    xt = np.ascontiguousarray(x.T)
    zmax = cmax = 0.0
    for t in range(T):
        g = (xt[t][:, None] * W + h @ U + b).astype(F)
        zmax = max(zmax, float(np.abs(g).max()))
        i = fast_sigmoid(g[:, :H], full)
        f = fast_sigmoid(g[:, H:2 * H], full)
        gg = fast_tanh(g[:, 2 * H:3 * H], full)
        o = fast_sigmoid(g[:, 3 * H:], full)
        c = (f * c + i * gg).astype(F)
        h = (o * fast_tanh(c, full)).astype(F)
        cmax = max(cmax, float(np.abs(c).max()))
        out[t] = h @ w + bo
    run_fast.peaks = (zmax, cmax)
    return out.T.copy()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("models", nargs="*", default=DEFAULT_MODELS)
    ap.add_argument("--per-range", type=int, default=12)
    ap.add_argument("--seconds", type=float, default=2.0)
    ap.add_argument("--no-fast", action="store_true", help="skip the approximated-activation column")
    args = ap.parse_args()

    torch.set_num_threads(1)
    torch.use_deterministic_algorithms(True)
    knobs = ampref.eval_knobs(args.per_range)
    x, y, k = ampref.cached_set("test", 21, len(knobs), args.seconds, knobs=knobs)
    print(f"held-out set: {len(knobs)} takes of {args.seconds:g} s at 96 kHz, "
          f"{args.per_range} knobs per range (data seed 21)")
    ok = True
    for path in args.models:
        hidden, net = ampref.load_json(path)
        full = hidden == 40
        yhat = ampref.run_net(net, x)
        yfast = None if args.no_fast else run_fast(net, hidden, x, full)
        target = TARGET.get(hidden, 0.05)
        print(f"\n{os.path.basename(path)} (H={hidden}, target ESR <= {target})")
        print("  knob range     ESR exact   ESR fast-activations")
        for a, bnd in ampref.RANGES:
            m = (k >= a) & (k < bnd) if bnd < 1 else (k >= a)
            e = ampref.esr(y[m], yhat[m])
            ef = ampref.esr(y[m], yfast[m]) if yfast is not None else float("nan")
            ok &= e <= target
            print(f"  {a:.2f}-{bnd:.2f}      {e:.4f}      {ef:.4f}   {'ok' if e <= target else 'MISS'}")
        settled = ampref.run_net(net, np.full((1, 9600), 1e-6, np.float32))[0, -1]
        e_all = ampref.esr(y, yhat)
        worst = max(ampref.esr(y[j], yhat[j]) for j in range(len(k)))
        print(f"  all            {e_all:.4f}   (worst single take {worst:.4f})")
        print(f"  output after the engine's warm-up (0.1 s of 1e-6): {settled:.5f}")
        if yfast is not None:
            d = np.abs(yfast - yhat).max()
            print(f"  max |fast - exact| = {d:.2e}; largest |gate pre-activation| {run_fast.peaks[0]:.1f}, "
                  f"largest |c| {run_fast.peaks[1]:.1f}")
    print("\nall targets met" if ok else "\nsome targets missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
