#!/usr/bin/python3
"""Makes every picture and font the product embeds, into resources/art and resources/fonts.

    /usr/bin/python3 tools/art/generate.py            # write the art, print the memory account
    /usr/bin/python3 tools/art/generate.py --check    # regenerate elsewhere, compare with the committed bytes
    /usr/bin/python3 tools/art/generate.py --only knobs  # one sheet (for work on it; no account)

Needs what tools/art/install-deps.sh installs. Deterministic: fixed seeds, no metadata, so the same
machine set-up gives the same bytes. Each module in sheets/ draws one family of assets through
generate(ctx); a module may also define report(ctx, args), run once every sheet is done (memory
account, contact sheet).
"""
import argparse
import filecmp
import importlib
import os
import pkgutil
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from artlib.context import ArtContext  # noqa: E402

OWNED_FOLDERS = ("art", "fonts")  # under resources/: everything in them comes from here


def sheet_modules(only=None):
    import sheets
    names = sorted(m.name for m in pkgutil.iter_modules(sheets.__path__))
    if only:
        names = [n for n in names if n in only]
    return [importlib.import_module("sheets." + n) for n in names]


def generate(out_root, args):
    ctx = ArtContext(out_root)
    modules = sheet_modules(args.only)
    for m in modules:
        t0 = time.time()
        m.generate(ctx)
        print(f"  {m.__name__[7:]:<16} {time.time() - t0:6.1f} s", flush=True)
    return ctx, modules


def check(args):
    with tempfile.TemporaryDirectory(prefix="art-check-") as tmp:
        ctx, _ = generate(tmp, args)
        committed = os.path.join(REPO, "resources")
        bad = []
        for name, rec in sorted(ctx.records.items()):
            mine = os.path.join(tmp, rec["path"])
            theirs = os.path.join(committed, rec["path"])
            if not os.path.exists(theirs) or not filecmp.cmp(mine, theirs, shallow=False):
                bad.append(rec["path"])
        produced = {rec["path"] for rec in ctx.records.values()}
        stale = []
        if not args.only:
            for folder in OWNED_FOLDERS:
                for root, _, files in os.walk(os.path.join(committed, folder)):
                    for f in files:
                        rel = os.path.relpath(os.path.join(root, f), committed)
                        if rel not in produced:
                            stale.append(rel)
        for p in bad:
            print("differs:", p)
        for p in stale:
            print("not made by the generator:", p)
        print(f"{len(ctx.records)} files compared, {len(bad)} differ, {len(stale)} stale")
        return 0 if not bad and not stale else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="regenerate in a temporary folder and compare")
    ap.add_argument("--only", nargs="*", help="sheets to run (module names)")
    ap.add_argument("--out", default=os.path.join(REPO, "resources"), help="output root")
    ap.add_argument("--report-dir", default=os.path.join(REPO, "build", "art"),
                    help="where the contact sheet goes")
    args = ap.parse_args()

    t0 = time.time()
    if args.check:
        rc = check(args)
        print(f"check took {time.time() - t0:.1f} s")
        return rc

    if not args.only:
        for folder in OWNED_FOLDERS:
            shutil.rmtree(os.path.join(args.out, folder), ignore_errors=True)
    ctx, modules = generate(args.out, args)
    print(f"{len(ctx.records)} files, {sum(r['bytes'] for r in ctx.records.values()) / 1e6:.2f} MB, "
          f"generated in {time.time() - t0:.1f} s")
    rc = 0
    if not args.only:
        os.makedirs(args.report_dir, exist_ok=True)
        for m in modules:
            if hasattr(m, "report"):
                rc |= m.report(ctx, args) or 0
    return rc


if __name__ == "__main__":
    sys.exit(main())
