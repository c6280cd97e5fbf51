# Fits resources/cabmodel/Cab1960Vintage_best_data_2x16.json (+ tests/fixtures/cab/zelta_engine_48k.json); run: /usr/bin/python3 tools/cabmodel/fit_cab_model.py
"""Weights of the neural cabinet stage (dense 2 -> 16 tanh -> 16 tanh -> 1).

The engine feeds the network with the driven sample x and its own state s, and integrates
the network's output y into the state, once per sample at host rate R:

    y = net(x, s)
    v = s + ratio * y                 ratio = 96000 / R
    s = b0 * v + z;  z = b1 * v - a1 * s      (first-order low-pass at 0.42 R)
    out = x + amount * (s - x)

so y is the state's rate of change per 96 kHz sample.

Target behaviour. The stage is a first-order "speaker/transformer" lag with soft saturation:

    y = w * L * tanh((g(x) - s) / L)
    g(x) = S * (tanh(x / S + a) - tanh(a)) / (1 - tanh(a)^2)

- Small signals: s follows x through a one-pole low-pass with its corner near FC = 4 kHz
  (w = 2 pi FC / 96000). g has unit slope at 0, so quiet passages come out unchanged at DC.
- Level: g saturates softly towards about +S*0.91 and -S*1.11 (S = 7, a = 0.1): the small
  asymmetry adds some even harmonics, like a cone on a slightly asymmetric suspension.
- Level-dependent corner: the rate of change is limited to w * L per 96 kHz sample (L = 2.5).
  Loud, bright material is slew-limited and the effective corner falls with level; quiet
  material sees the plain 4 kHz corner.
- For |s| far outside anything reachable the target keeps pulling s back towards g(x) with
  the constant slew w * L, so the state cannot run away.

The inputs the engine sees are the cabinet's output times the 20.7 dB drive: around +-11 for
an amplifier output of +-1, with transients up to about +-20. The fit covers |x| <= 30 densely
and |x| <= 80, |s| <= 40 sparsely.

Stability. dy/ds lies in [-w, 0] for the target, so ratio * |dy/ds| stays below 0.6 at
44.1 kHz, far inside the stable range of the loop with its low-pass (0 < ratio * k < 2.25).
After the fit the script checks the network itself: the sign and slope of y over a wide grid,
and the exact update above in float32 at 44.1, 48, 88.2, 96, 176.4 and 192 kHz with loud
sines, squares, a Nyquist-rate square, noise, DC steps and a burst followed by silence. It
fails (non-zero exit) if the state is ever non-finite or out of bounds, if DC does not settle
to a constant, if periodic input does not give a state with the input's period, or if silence
does not bring the state back to 0.

Outputs:
- resources/cabmodel/Cab1960Vintage_best_data_2x16.json: the model document (keys
  "in_shape", "layers"; each layer "type", "activation", "shape", "weights"; kernels with one
  row per layer input; 4-space indentation, LF).
- tests/fixtures/cab/zelta_engine_48k.json: 480 samples of engine input, state and output
  at 48 kHz, amount 0.4, float32 with exact tanh.
- the response table printed at the end (also kept in tools/cabmodel/README.md).

Deterministic: fixed seeds, one thread; Adam in float32, L-BFGS in float64, weights rounded
to float32.
"""

import json
import os
import sys

import numpy as np
import torch

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MODEL_PATH = os.path.join(REPO, "resources", "cabmodel", "Cab1960Vintage_best_data_2x16.json")
FIXTURE_PATH = os.path.join(REPO, "tests", "fixtures", "cab", "zelta_engine_48k.json")

S = 7.0
ASYM = 0.1
FC = 4000.0
L = 2.5
W = 2.0 * np.pi * FC / 96000.0

HIDDEN = 16
RATES = (44100, 48000, 88200, 96000, 176400, 192000)
AMOUNT = np.float32(0.4)

# Largest pre-activation the polynomial tanh of the engine handles (it breaks down near 557).
SAFE_PREACTIVATION = 400.0


# ---------------------------------------------------------------------------------------------
# Target

def g_target(x):
    ta = np.tanh(ASYM)
    return S * (np.tanh(x / S + ASYM) - ta) / (1.0 - ta * ta)


def y_target(x, s):
    return W * L * np.tanh((g_target(x) - s) / L)


def training_set(rng):
    # Where the engine lives: |x| up to 30, s around g(x).
    n = 16000
    x1 = 30.0 * np.sign(rng.uniform(-1, 1, n)) * rng.uniform(0, 1, n) ** 1.5
    s1 = g_target(x1) + rng.normal(0.0, 2.0, n) * rng.uniform(0, 1, n) ** 2
    # Whole reachable square.
    m = 10000
    x2 = rng.uniform(-30.0, 30.0, m)
    s2 = rng.uniform(-10.0, 10.0, m)
    # Sparse far field: keeps the pull towards g(x) outside the reachable range.
    k = 3000
    x3 = rng.uniform(-80.0, 80.0, k)
    s3 = rng.uniform(-40.0, 40.0, k)
    # Near silence, where a constant error would become an offset.
    j = 2000
    x4 = rng.normal(0.0, 0.05, j)
    s4 = rng.normal(0.0, 0.05, j)
    x = np.concatenate([x1, x2, x3, x4])
    s = np.concatenate([s1, s2, s3, s4])
    wgt = np.concatenate([np.ones(n), np.ones(m), 0.3 * np.ones(k), 3.0 * np.ones(j)])
    return x, s, wgt


# ---------------------------------------------------------------------------------------------
# Fit

def fit():
    torch.manual_seed(1960)
    torch.set_num_threads(1)
    torch.use_deterministic_algorithms(True)
    rng = np.random.default_rng(1960)

    x, s, wgt = training_set(rng)
    inp64 = torch.tensor(np.stack([x, s], axis=1), dtype=torch.float64)
    tgt64 = torch.tensor(y_target(x, s) / (W * L), dtype=torch.float64)
    wt64 = torch.tensor(wgt / wgt.mean(), dtype=torch.float64)

    net = torch.nn.Sequential(
        torch.nn.Linear(2, HIDDEN), torch.nn.Tanh(),
        torch.nn.Linear(HIDDEN, HIDDEN), torch.nn.Tanh(),
        torch.nn.Linear(HIDDEN, 1))
    # Start the first layer on the scale of the inputs.
    with torch.no_grad():
        net[0].weight.mul_(0.3)

    # The network is fitted to y / (w L); the last layer is scaled back afterwards.
    def loss_fn(inp, tgt, wt):
        pred = net(inp)[:, 0]
        err = torch.mean(wt * (pred - tgt) ** 2)
        reg = 1e-7 * sum(torch.sum(p ** 2) for n_, p in net.named_parameters() if "weight" in n_)
        return err, reg

    # Adam in float32 for the bulk of the fit, L-BFGS in float64 to finish it.
    inp, tgt, wt = inp64.float(), tgt64.float(), wt64.float()
    opt = torch.optim.Adam(net.parameters(), lr=3e-3)
    sched = torch.optim.lr_scheduler.StepLR(opt, step_size=1500, gamma=0.4)
    for step in range(6000):
        opt.zero_grad()
        err, reg = loss_fn(inp, tgt, wt)
        (err + reg).backward()
        opt.step()
        sched.step()
        if step % 1500 == 0:
            print("  adam %5d  rms error %.2e (of w L)" % (step, float(err) ** 0.5))

    net.double()
    lbfgs = torch.optim.LBFGS(net.parameters(), lr=1.0, max_iter=1500, history_size=50,
                              tolerance_grad=1e-12, tolerance_change=1e-16,
                              line_search_fn="strong_wolfe")

    def closure():
        lbfgs.zero_grad()
        err, reg = loss_fn(inp64, tgt64, wt64)
        (err + reg).backward()
        return err + reg

    lbfgs.step(closure)
    err, _ = loss_fn(inp64, tgt64, wt64)
    print("  final rms error %.2e (of w L)" % (float(err) ** 0.5))

    w1 = net[0].weight.detach().numpy().T.copy()   # 2 x 16, rows per input
    b1 = net[0].bias.detach().numpy().copy()
    w2 = net[2].weight.detach().numpy().T.copy()   # 16 x 16
    b2 = net[2].bias.detach().numpy().copy()
    w3 = net[4].weight.detach().numpy().T.copy() * (W * L)   # 16 x 1
    b3 = net[4].bias.detach().numpy().copy() * (W * L)
    params = [p.astype(np.float32) for p in (w1, b1, w2, b2, w3, b3)]

    # Silence in, silence out: trim the output bias so net(0, 0) is as close to 0 as float32 gets.
    for _ in range(4):
        y0 = forward(params, np.zeros(1, np.float32), np.zeros(1, np.float32), np.tanh)[0]
        params[5] = (params[5] - y0).astype(np.float32)
    return params


# ---------------------------------------------------------------------------------------------
# Engine model in float32

def tanh_poly(z):
    """The engine's tanh: sinh polynomial, then s / sqrt(1 + s^2)."""
    z2 = z * z
    s = z * (np.float32(1.0) + z2 * (np.float32(0.166658878) + z2 * (
        np.float32(0.00834777299) + z2 * (np.float32(0.000192218111)
                                          + z2 * np.float32(0.00000354808617)))))
    return s / np.sqrt(np.float32(1.0) + s * s)


def forward(params, x, s, act):
    w1, b1, w2, b2, w3, b3 = params
    h = act(x[:, None] * w1[0] + s[:, None] * w1[1] + b1)
    h = act(h @ w2 + b2)
    return (h @ w3 + b3)[:, 0]


def lowpass_coefficients(rate):
    sr = np.float32(rate)
    fc = np.float32(0.42) * sr
    w = np.float32(6.2831855) * fc
    k = w / np.tan(w / (np.float32(2.0) * sr))
    r = k / w
    b0 = np.float32(1.0) / (np.float32(1.0) + r)
    a1 = (np.float32(1.0) - r) / (np.float32(1.0) + r)
    return np.float32(b0), np.float32(b0), np.float32(a1)


def simulate(params, x, rate, act=np.tanh):
    """x: (T, B) float32 engine input. Returns the state s, (T, B)."""
    x = np.asarray(x, dtype=np.float32)
    if x.ndim == 1:
        x = x[:, None]
    ratio = np.float32(96000.0 / rate)
    b0, b1, a1 = lowpass_coefficients(rate)
    s = np.zeros(x.shape[1], np.float32)
    z = np.zeros(x.shape[1], np.float32)
    out = np.empty_like(x)
    with np.errstate(over="ignore", invalid="ignore"):
        for n in range(x.shape[0]):
            y = forward(params, x[n], s, act)
            v = s + ratio * y
            s = b0 * v + z
            z = b1 * v - a1 * s
            out[n] = s
    return out


# ---------------------------------------------------------------------------------------------
# Checks

def check_static(params):
    """Sign and slope of y over a wide grid (float64 arithmetic on the float32 weights)."""
    p64 = [p.astype(np.float64) for p in params]
    xs = np.linspace(-100.0, 100.0, 801)
    ss = np.linspace(-60.0, 60.0, 2401)
    X, Sg = np.meshgrid(xs, ss, indexing="ij")
    y = forward(p64, X.ravel(), Sg.ravel(), np.tanh).reshape(X.shape)
    dyds = np.diff(y, axis=1) / (ss[1] - ss[0])
    # Exactly one zero crossing in s for every x: one equilibrium, and it attracts.
    crossings = np.sum(np.diff(np.sign(y), axis=1) != 0, axis=1)
    ok_single = bool(np.all(crossings == 1))
    ok_sign = bool(np.all(y[:, 0] > 0) and np.all(y[:, -1] < 0))
    worst = float(dyds.min()) * 96000.0 / 44100.0
    # Equilibrium against the target where the engine lives.
    xe = np.linspace(-30.0, 30.0, 241)
    eq = np.array([ss[np.argmin(np.abs(row))] for row in
                   forward(p64, np.repeat(xe, len(ss)), np.tile(ss, len(xe)), np.tanh)
                   .reshape(len(xe), len(ss))])
    eq_err = float(np.max(np.abs(eq - g_target(xe))))
    # Pre-activations for the polynomial tanh.
    w1, b1 = p64[0], p64[1]
    x_safe = float(np.min((SAFE_PREACTIVATION - np.abs(w1[1]) * 40.0 - np.abs(b1))
                          / np.maximum(np.abs(w1[0]), 1e-12)))
    h1max = np.ones(HIDDEN)
    pre2 = float(np.max(np.abs(p64[2]).T @ h1max + np.abs(p64[3])))
    print("static: y(0,0) = %.3e, dy/ds in [%.4f, %.4f] per 96 kHz sample, "
          "ratio*max|dy/ds| at 44.1 kHz = %.3f (stable below 2.25)"
          % (forward(p64, np.zeros(1), np.zeros(1), np.tanh)[0], dyds.min(), dyds.max(), -worst))
    print("static: one equilibrium for every x in [-100, 100]: %s; restoring at |s| = 60: %s; "
          "equilibrium vs g(x) on |x| <= 30 within %.3f (grid step %.3f)"
          % (ok_single, ok_sign, eq_err, ss[1] - ss[0]))
    print("static: first-layer pre-activations stay below %.0f for |x| <= %.0f (|s| <= 40); "
          "second layer below %.1f" % (SAFE_PREACTIVATION, x_safe, pre2))
    assert ok_single and ok_sign
    assert -worst < 1.5
    assert eq_err < 0.15
    assert x_safe > 100.0 and pre2 < SAFE_PREACTIVATION
    return {"dyds_min": float(dyds.min()), "dyds_max": float(dyds.max()), "x_safe": x_safe}


def stability_signals(rate, seconds):
    n = int(round(rate * seconds))
    t = np.arange(n) / rate
    sig, names = [], []

    def add(name, x):
        names.append(name)
        sig.append(x.astype(np.float32))

    for f in (100.0, 1000.0, 5000.0, 15000.0):
        add("sine %g Hz, 40" % f, 40.0 * np.sin(2 * np.pi * f * t))
    add("sine 1 kHz, 12", 12.0 * np.sin(2 * np.pi * 1000.0 * t))
    add("square 100 Hz, 30", 30.0 * np.sign(np.sin(2 * np.pi * 100.0 * t + 0.1)))
    add("square at Nyquist, 40", 40.0 * (1 - 2 * (np.arange(n) % 2)))
    rng = np.random.default_rng(rate)
    add("noise, 30", rng.uniform(-30.0, 30.0, n))
    for level in (40.0, -40.0, 12.0, -12.0, 0.5):
        add("DC %+g" % level, np.full(n, level))
    steps = np.full(n, 40.0)
    steps[n // 3:] = -40.0
    steps[2 * n // 3:] = 0.0
    add("steps +40, -40, 0", steps)
    burst = rng.uniform(-40.0, 40.0, n)
    burst[n // 2:] = 0.0
    add("burst then silence", burst)
    return names, np.stack(sig, axis=1)


def check_dynamic(params, seconds=0.6):
    bound = 1.25 * S / (1.0 - np.tanh(ASYM))
    results = []
    for rate in RATES:
        names, x = stability_signals(rate, seconds)
        s = simulate(params, x, rate)
        period = rate // 50
        tail = int(0.1 * rate)
        row = {"rate": rate, "ok": True, "max": float(np.nanmax(np.abs(s)))}
        for i, name in enumerate(names):
            si = s[:, i].astype(np.float64)
            ok = bool(np.all(np.isfinite(si))) and float(np.max(np.abs(si))) < bound
            end = si[-tail:]
            if name.startswith("DC") or name.startswith("steps"):
                ok &= float(np.ptp(end)) < 1e-5
            elif name.startswith("burst"):
                ok &= float(np.max(np.abs(end))) < 1e-5 and float(np.ptp(end)) < 1e-6
            elif not name.startswith("noise"):
                # Settled to the input's period: no limit cycle of its own.
                ok &= float(np.max(np.abs(end[period:] - end[:-period]))) < 1e-4 * bound
            if not ok:
                print("  FAILED at %d Hz: %s" % (rate, name))
            row["ok"] &= ok
        results.append(row)
        print("dynamic %6d Hz: %d signals, max |s| = %.3f (bound %.2f), %s"
              % (rate, len(names), row["max"], bound, "ok" if row["ok"] else "FAILED"))
    # The same with the engine's polynomial tanh, at the extreme rates.
    for rate in (44100, 192000):
        names, x = stability_signals(rate, 0.25)
        sp = simulate(params, x, rate, tanh_poly)
        se = simulate(params, x, rate)
        dev = float(np.max(np.abs(sp - se)))
        print("dynamic %6d Hz with polynomial tanh: finite %s, max |s| = %.3f, "
              "max deviation from exact tanh %.2e"
              % (rate, bool(np.all(np.isfinite(sp))), float(np.max(np.abs(sp))), dev))
        assert np.all(np.isfinite(sp)) and dev < 1e-3
    assert all(r["ok"] for r in results)
    return results


# ---------------------------------------------------------------------------------------------
# Reference responses

def sine_table(params):
    rows = []
    amps = (0.1, 1.0, 4.0, 10.0, 20.0)
    for rate in (44100, 48000, 96000, 192000):
        n_settle = int(0.1 * rate)
        n_meas = rate // 10                 # 100 whole periods of 1 kHz
        t = np.arange(n_settle + n_meas) / rate
        x = np.stack([a * np.sin(2 * np.pi * 1000.0 * t) for a in amps], axis=1)
        s = simulate(params, x, rate).astype(np.float64)
        xm, sm = x[n_settle:], s[n_settle:]
        ref = np.exp(-2j * np.pi * 1000.0 * t[n_settle:])
        for i, a in enumerate(amps):
            hx = np.sum(xm[:, i] * ref)
            hs = np.sum(sm[:, i] * ref)
            gain = 20.0 * np.log10(abs(hs) / abs(hx))
            phase = np.degrees(np.angle(hs / hx))
            out = xm[:, i] + float(AMOUNT) * (sm[:, i] - xm[:, i])
            rows.append((rate, a, sm[:, i].max(), sm[:, i].min(), gain, phase,
                         out.max(), out.min()))
    return rows


def dc_table(params):
    levels = (1.0, 5.0, 10.0, 20.0, -10.0)
    rows = []
    for rate in (48000, 96000):
        x = np.tile(np.array(levels, np.float32), (int(0.05 * rate), 1))
        s = simulate(params, x, rate)
        rows.append((rate, [float(v) for v in s[-1]]))
    return levels, rows


def print_tables(params):
    print("\n1 kHz sine, steady state (state s; output with amount 0.4):")
    print("| rate | amplitude | s max | s min | s gain (dB) | s phase (deg) | out max | out min |")
    print("|---|---|---|---|---|---|---|---|")
    for r in sine_table(params):
        print("| %d | %g | %.4f | %.4f | %.2f | %.1f | %.4f | %.4f |" % r)
    levels, rows = dc_table(params)
    print("\nDC input, state after 50 ms (target g(x) in the last row):")
    print("| rate | " + " | ".join("x = %g" % v for v in levels) + " |")
    print("|---|" + "---|" * len(levels))
    for rate, vals in rows:
        print("| %d | " % rate + " | ".join("%.4f" % v for v in vals) + " |")
    print("| g(x) | " + " | ".join("%.4f" % g_target(v) for v in levels) + " |")


# ---------------------------------------------------------------------------------------------
# Files

def layer(activation, n_out, kernel, bias):
    return {
        "type": "dense",
        "activation": activation,
        "shape": [None, n_out],
        "weights": [[[float(v) for v in row] for row in kernel], [float(v) for v in bias]],
    }


def write_model(params, path):
    w1, b1, w2, b2, w3, b3 = params
    doc = {
        "in_shape": [None, 2],
        "layers": [
            layer("tanh", HIDDEN, w1, b1),
            layer("tanh", HIDDEN, w2, b2),
            layer("", 1, w3, b3),
        ],
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as fh:
        json.dump(doc, fh, indent=4)
        fh.write("\n")


def read_model(path):
    with open(path) as fh:
        doc = json.load(fh)
    assert doc["in_shape"] == [None, 2] and len(doc["layers"]) == 3
    p = []
    for lay, (n_in, n_out, act) in zip(doc["layers"], ((2, 16, "tanh"), (16, 16, "tanh"),
                                                       (16, 1, ""))):
        assert list(lay.keys()) == ["type", "activation", "shape", "weights"]
        assert lay["type"] == "dense" and lay["activation"] == act
        assert lay["shape"] == [None, n_out]
        k = np.array(lay["weights"][0], np.float32)
        b = np.array(lay["weights"][1], np.float32)
        assert k.shape == (n_in, n_out) and b.shape == (n_out,)
        p += [k, b]
    return p


def fixture_input(rate=48000, n=480):
    t = np.arange(n) / rate
    x = np.zeros(n)
    x[:240] = 10.0 * np.sin(2 * np.pi * 1000.0 * t[:240])
    x[240:360] = 15.0
    return x.astype(np.float32)


def write_fixture(params, path):
    rate = 48000
    x = fixture_input(rate)
    s = simulate(params, x, rate)[:, 0]
    out = x + AMOUNT * (s - x)
    sp = simulate(params, x, rate, tanh_poly)[:, 0]
    dev = float(np.max(np.abs(sp - s)))
    def f32(values):
        # Shortest text that reads back as the same float32.
        return "[" + ", ".join(repr(float(str(np.float32(v)))) for v in values) + "]"

    lines = [
        '"description": "Neural cabinet engine alone (no drive, no output gain). Input: 1 kHz '
        'sine of amplitude 10 for 240 samples, DC 15 for 120, then 0. Float32, exact tanh."',
        '"sample_rate": %d' % rate,
        '"amount": 0.4',
        '"tolerance": 0.001',
        '"input": ' + f32(x),
        '"state": ' + f32(s),
        '"output": ' + f32(out),
    ]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as fh:
        fh.write("{\n    " + ",\n    ".join(lines) + "\n}\n")
    with open(path) as fh:
        json.load(fh)
    print("fixture: %d samples, polynomial tanh differs from exact by at most %.2e"
          % (len(x), dev))


def main():
    check_only = "--check" in sys.argv
    if check_only:
        params = read_model(MODEL_PATH)
    else:
        print("fitting")
        params = fit()
        write_model(params, MODEL_PATH)
        params = read_model(MODEL_PATH)
        print("wrote %s (%d bytes)" % (os.path.relpath(MODEL_PATH, REPO),
                                        os.path.getsize(MODEL_PATH)))
    check_static(params)
    check_dynamic(params)
    if not check_only:
        write_fixture(params, FIXTURE_PATH)
        print("wrote %s (%d bytes)" % (os.path.relpath(FIXTURE_PATH, REPO),
                                        os.path.getsize(FIXTURE_PATH)))
    print_tables(params)
    return 0


if __name__ == "__main__":
    sys.exit(main())
