# Trains one LSTM amp model against the reference amp and writes resources/models/<name>.json; run: /usr/bin/python3 tools/models/train_amp.py --hidden 40 --out resources/models/Vesper_Vovi.json
"""Stateful truncated-BPTT training of LSTM(1 -> H) + Linear(H -> 1) at 96 kHz.

Each batch takes whole segments, warms the state up without gradients, then walks
the segment in chunks, carrying the state and updating after every chunk. The loss
is the error-to-signal ratio with each segment normalised by its own energy, so
quiet low-drive takes weigh as much as loud high-drive ones.
"""
import argparse
import ctypes
import math
import os
import sys
import time

os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np  # noqa: E402
import torch  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ampref  # noqa: E402


def keep_heap():
    """Keep freed memory in the heap: fresh pages are expensive here and the graph is rebuilt per chunk."""
    try:
        libc = ctypes.CDLL("libc.so.6")
        libc.mallopt(-1, 1 << 34)  # M_TRIM_THRESHOLD
        libc.mallopt(-2, 1 << 28)  # M_TOP_PAD
        libc.mallopt(-3, 1 << 30)  # M_MMAP_THRESHOLD
    except OSError:
        pass


U_MAX = 5.02      # largest model input: clipper ceiling 10^(4/20) times drive 10^(10/20)
ROW_BOUND = 60.0  # bound on |gate pre-activation|; the engine's fast sigmoid needs it above about -88


def bound_rows(net, H):
    """Scale down any gate row whose pre-activation could leave +-ROW_BOUND for |u| <= U_MAX, |h| <= 1."""
    with torch.no_grad():
        r = net.rec
        reach = (r.weight_ih_l0[:, 0].abs() * U_MAX + r.weight_hh_l0.abs().sum(1)
                 + (r.bias_ih_l0 + r.bias_hh_l0).abs())
        scale = torch.clamp(ROW_BOUND / reach, max=1.0)
        if bool((scale < 1.0).any()):
            r.weight_ih_l0.mul_(scale.unsqueeze(1))
            r.weight_hh_l0.mul_(scale.unsqueeze(1))
            r.bias_ih_l0.mul_(scale)
            r.bias_hh_l0.mul_(scale)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hidden", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=1, help="one thread is fastest for this step size")
    ap.add_argument("--segments", type=int, default=1024)
    ap.add_argument("--seconds", type=float, default=1.0)
    ap.add_argument("--batch", type=int, default=64)
    ap.add_argument("--warmup", type=int, default=2048)
    ap.add_argument("--chunk", type=int, default=1024)
    ap.add_argument("--updates", type=int, default=8000)
    ap.add_argument("--lr", type=float, default=5e-3)
    ap.add_argument("--lr-end", type=float, default=2e-5)
    ap.add_argument("--preemph", type=float, default=0.0, help="weight of a pre-emphasised ESR term")
    ap.add_argument("--in-max", type=float, default=12.0, help="largest input weight at init (log-spread)")
    ap.add_argument("--lr-in", type=float, default=3.0, help="learning-rate factor of the input weights")
    ap.add_argument("--valid-every", type=int, default=500)
    args = ap.parse_args()

    keep_heap()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    torch.use_deterministic_algorithms(True)
    rng = np.random.default_rng(args.seed + 1000)

    t0 = time.time()
    x, y, _ = ampref.cached_set("train", 11, args.segments, args.seconds, ramps=0.1)
    vx, vy, vk = ampref.cached_set("valid", 12, 24, 1.0, knobs=ampref.eval_knobs(8))
    print(f"data ready in {time.time() - t0:.0f} s: train {x.shape}, valid {vx.shape}", flush=True)

    energy = np.mean(y.astype(np.float64) ** 2, axis=1) + 1e-8
    weight = torch.from_numpy((1.0 / energy).astype(np.float32))

    net = ampref.make_net(args.hidden)
    H = args.hidden
    with torch.no_grad():
        # The input spans -70..+14 dBFS across the knob: spread the input weights over
        # decades so some units are sensitive at every drive.
        mag = torch.exp(torch.empty(4 * H).uniform_(math.log(0.3), math.log(args.in_max)))
        sign = torch.where(torch.rand(4 * H) < 0.5, -1.0, 1.0)
        net.rec.weight_ih_l0.copy_((mag * sign).unsqueeze(1))
        net.rec.bias_ih_l0[H:2 * H].fill_(1.0)   # forget gates start open: long memory
    rest = [p for n, p in net.named_parameters() if n != "rec.weight_ih_l0"]
    groups = [{"params": [net.rec.weight_ih_l0], "mult": args.lr_in}, {"params": rest, "mult": 1.0}]
    opt = torch.optim.Adam(groups, lr=args.lr)

    S, L = x.shape
    n_chunks = (L - args.warmup) // args.chunk
    per_epoch = (S // args.batch) * n_chunks
    total = args.updates
    epochs = math.ceil(total / per_epoch)
    ramp_up = 100

    def lr_at(step):
        if step < ramp_up:
            return args.lr * (step + 1) / ramp_up
        p = (step - ramp_up) / max(1, total - ramp_up)
        return args.lr_end + 0.5 * (args.lr - args.lr_end) * (1.0 + math.cos(math.pi * p))

    def loss_fn(pred, target, w):
        e = pred - target
        loss = torch.mean(torch.mean(e * e, dim=0) * w)
        if args.preemph > 0:
            ep = e[1:] - 0.85 * e[:-1]
            tp = target[1:] - 0.85 * target[:-1]
            wp = 1.0 / (torch.mean(tp * tp, dim=0).detach() + 1e-8)
            loss = loss + args.preemph * torch.mean(torch.mean(ep * ep, dim=0) * wp)
        return loss

    def validate():
        out = ampref.run_net(net, vx)
        res = []
        for a, b in ampref.RANGES:
            m = (vk >= a) & (vk < b) if b < 1 else (vk >= a)
            res.append(ampref.esr(vy[m], out[m]))
        return res

    print(f"H={args.hidden} updates={total} ({per_epoch}/epoch) threads={args.threads}", flush=True)
    step = 0
    t_train = time.time()
    for epoch in range(epochs):
        order = rng.permutation(S)
        run_loss, run_n = 0.0, 0
        for bi in range(S // args.batch):
            if step >= total:
                break
            idx = np.sort(order[bi * args.batch:(bi + 1) * args.batch])
            xb = torch.from_numpy(np.ascontiguousarray(x[idx].T)).unsqueeze(-1)   # (time, batch, 1)
            yb = torch.from_numpy(np.ascontiguousarray(y[idx].T)).unsqueeze(-1)
            wb = weight[idx].unsqueeze(-1)
            with torch.no_grad():
                _, state = net(xb[:args.warmup])
            for c in range(n_chunks):
                if step >= total:
                    break
                s = args.warmup + c * args.chunk
                for g in opt.param_groups:
                    g["lr"] = lr_at(step) * g["mult"]
                pred, state = net(xb[s:s + args.chunk], state)
                loss = loss_fn(pred, yb[s:s + args.chunk], wb)
                opt.zero_grad(set_to_none=True)
                loss.backward()
                torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
                opt.step()
                bound_rows(net, H)
                state = (state[0].detach(), state[1].detach())
                run_loss += float(loss)
                run_n += 1
                step += 1
                if step % 50 == 0:
                    el = time.time() - t_train
                    print(f"step {step}/{total} loss {run_loss / run_n:.4f} lr {lr_at(step):.2e} "
                          f"{el / step:.2f} s/step, eta {(total - step) * el / step / 60:.1f} min", flush=True)
                    run_loss, run_n = 0.0, 0
                if step % args.valid_every == 0:
                    v = validate()
                    print(f"  valid ESR by drive range at step {step}: " + " ".join(f"{e:.4f}" for e in v),
                          flush=True)
        v = validate()
        print(f"epoch {epoch + 1}/{epochs} valid ESR by drive range: "
              + " ".join(f"{e:.4f}" for e in v) + f"  ({(time.time() - t_train) / 60:.1f} min)", flush=True)
        ampref.save_json(net, args.hidden, args.out)

    print(f"training wall time {(time.time() - t_train) / 60:.1f} min, total {(time.time() - t0) / 60:.1f} min",
          flush=True)
    ampref.save_json(net, args.hidden, args.out)
    print(f"wrote {args.out}", flush=True)


if __name__ == "__main__":
    main()
