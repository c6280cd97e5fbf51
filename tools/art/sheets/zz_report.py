"""After every sheet: the decoded-memory account and the contact sheet (build/art/contact-sheet.png).

Runs last (name order). The account prices what an open editor decodes: the fixed pictures (JPEG at
3 bytes a pixel, PNG with alpha at 4), the gain knob's frames, the small knobs' strips, and the copies
the editor resamples at its width. It fails the run when the editor at the reference width of
1000 px would hold more than 120 MB. Any sheet may offer previews(ctx) -> [(title, PIL image)] for
the contact sheet.
"""
import importlib
import os
import pkgutil
import re

from PIL import Image, ImageDraw

from artlib import face_composite
from artlib import face_layout as L
from artlib.fonts import pil_font

BUDGET_MB = 120.0
REFERENCE_WIDTH = 1000
WIDTHS = (900, 1000, 2000)
MB = 1e6

# What the knob strips will hold when their sheet has run: 127 frames each.
FRAMES = 127
NOMINAL = {"gain": FRAMES * 320 * 309 * 4,
           "strips": FRAMES * 4 * (sum(k["size"] ** 2 for k in L.SMALL_KNOBS.values()) + L.PAN_KNOB["size"] ** 2)}

_SERIES = re.compile(r"^(.*?)(\d{4})\.png$")


def generate(ctx):
    """Nothing to draw: this sheet only reports."""


# -- the account --------------------------------------------------------------------------------

def family(name):
    if name.startswith("DialWithRef"):
        return "gain"
    if name.startswith(tuple(L.SMALL_KNOBS) + (L.PAN_KNOB["prefix"],)):
        return "strips"
    return "fixed"


def decoded_bytes(rec):
    if rec["kind"] not in ("png", "jpeg") or rec["bytes"] == 0:
        return 0
    per_pixel = 4 if rec["kind"] == "png" and rec["channels"] == 4 else 3
    return rec["width"] * rec["height"] * per_pixel


def copies_bytes(records, width):
    """The resampled copies the editor keeps at this width."""
    total = 0
    for names, factor in L.RESAMPLED:
        s = width / float(L.CANVAS_W) * factor
        for n in names:
            rec = records.get(n)
            if rec is None or rec["bytes"] == 0:
                continue
            per_pixel = 4 if rec["kind"] == "png" and rec["channels"] == 4 else 3
            total += int(rec["width"] * s) * int(rec["height"] * s) * per_pixel
    return total


def account(records):
    """Returns (lines, totals by width, whether the reference width is within budget)."""
    fam = {"fixed": 0, "gain": 0, "strips": 0}
    count = {"fixed": 0, "gain": 0, "strips": 0}
    for name, rec in records.items():
        b = decoded_bytes(rec)
        if b:
            fam[family(name)] += b
            count[family(name)] += 1
    lines = ["decoded-memory account (MB = 10^6 bytes)"]
    notes = {}
    for key, label in (("fixed", "fixed pictures"), ("gain", "gain-knob frames"), ("strips", "small knob strips")):
        if count[key] == 0 and key in NOMINAL:
            fam[key] = NOMINAL[key]
            notes[key] = " (not made in this run: nominal 127 frames)"
        lines.append(f"  {label:<20} {fam[key] / MB:7.2f} MB  {count[key]:4d} files{notes.get(key, '')}")
    base = fam["fixed"] + fam["gain"] + fam["strips"]
    totals = {}
    for w in WIDTHS:
        c = copies_bytes(records, w)
        totals[w] = base + c
        mark = "  <- budget" if w == REFERENCE_WIDTH else ""
        lines.append(f"  editor {w:4d} px: copies {c / MB:6.2f} MB, total {totals[w] / MB:7.2f} MB{mark}")
    ok = totals[REFERENCE_WIDTH] <= BUDGET_MB * MB
    lines.append(f"  budget {BUDGET_MB:.0f} MB at {REFERENCE_WIDTH} px: {'ok' if ok else 'OVER'}")
    embedded = sum(r["bytes"] for r in records.values())
    lines.append(f"  embedded art: {embedded / MB:.2f} MB in {len(records)} files")
    return lines, totals, ok


# -- the contact sheet --------------------------------------------------------------------------

BG = (34, 33, 31)
INK = (223, 220, 185)
DIM = (150, 146, 125)
SHEET_W = 2080
MARGIN = 40


def _font(weight, size):
    return pil_font(weight, size)


def _checker(w, h, step=8):
    img = Image.new("RGBA", (w, h), (58, 56, 52, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, step):
        for x in range((y // step) % 2 * step, w, 2 * step):
            d.rectangle([x, y, x + step - 1, y + step - 1], fill=(70, 68, 63, 255))
    return img


def thumbnail(ctx, pics, name, rec, box):
    """A box x box picture of one asset."""
    cell = _checker(box, box)
    d = ImageDraw.Draw(cell)
    path = os.path.join(ctx.out_root, rec["path"])
    if rec["bytes"] == 0:
        d.text((box / 2, box / 2), "empty", font=_font("Medium", max(10, box // 8)), fill=DIM, anchor="mm")
        return cell
    if rec["kind"] in ("png", "jpeg"):
        img = pics.get(name)
        if img is not None:
            img = img.copy()
            img.thumbnail((box - 8, box - 8), Image.LANCZOS)
            cell.alpha_composite(img, ((box - img.width) // 2, (box - img.height) // 2))
            return cell
    if rec["kind"] == "svg":
        a = rec["width"]
        w, h = (box - 12, (box - 12) / a) if a >= 1 else ((box - 12) * a, box - 12)
        img = pics.svg(name, w, h)
        if img is not None:
            cell.alpha_composite(img, (int((box - img.width) / 2), int((box - img.height) / 2)))
            return cell
        d.rectangle([6, 6, box - 7, box - 7], outline=DIM)
        d.text((box / 2, box / 2), "svg", font=_font("Medium", max(10, box // 8)), fill=DIM, anchor="mm")
        return cell
    if name.lower().endswith((".ttf", ".otf")):
        try:
            from PIL import ImageFont
            f = ImageFont.truetype(path, max(12, box // 5))
            d.text((box / 2, box / 2), "Aa 07", font=f, fill=INK, anchor="mm")
            return cell
        except OSError:
            pass
    d.text((box / 2, box / 2), rec["kind"], font=_font("Medium", max(10, box // 8)), fill=DIM, anchor="mm")
    return cell


def _label(rec):
    if rec["bytes"] == 0:
        return "empty"
    if rec["kind"] == "svg":
        return f"svg {rec['width']:.4g}:1"
    if rec["kind"] in ("png", "jpeg"):
        return f"{rec['width']} x {rec['height']}"
    return f"{rec['kind']}, {rec['bytes'] // 1024} KB"


def asset_grid(ctx, pics):
    """Single assets as labelled cells, numbered series (filmstrips) as rows of small frames."""
    singles, series = [], {}
    for name in sorted(ctx.records):
        m = _SERIES.match(name)
        if m:
            series.setdefault(m.group(1), []).append(name)
        else:
            singles.append(name)
    for prefix in list(series):
        if len(series[prefix]) < 8:  # a short run is not a strip
            singles.extend(series.pop(prefix))
    singles.sort()
    blocks = []
    box, label_h = 180, 40
    cols = (SHEET_W - 2 * MARGIN) // (box + 12)
    rows = (len(singles) + cols - 1) // cols
    grid = Image.new("RGBA", (SHEET_W, rows * (box + label_h + 12) + 10), BG + (255,))
    d = ImageDraw.Draw(grid)
    fs = _font("Medium", 13)
    for i, name in enumerate(singles):
        rec = ctx.records[name]
        x = MARGIN + (i % cols) * (box + 12)
        y = (i // cols) * (box + label_h + 12)
        grid.alpha_composite(thumbnail(ctx, pics, name, rec, box), (x, y))
        short = name if len(name) <= 26 else name[:24] + "…"
        d.text((x, y + box + 4), short, font=fs, fill=INK)
        d.text((x, y + box + 20), _label(rec), font=fs, fill=DIM)
    blocks.append(("Assets", grid))
    small = 60
    for prefix in sorted(series):
        names = sorted(series[prefix])
        per_row = (SHEET_W - 2 * MARGIN) // (small + 4)
        rows = (len(names) + per_row - 1) // per_row
        strip = Image.new("RGBA", (SHEET_W, rows * (small + 18)), BG + (255,))
        ds = ImageDraw.Draw(strip)
        for i, name in enumerate(names):
            x = MARGIN + (i % per_row) * (small + 4)
            y = (i // per_row) * (small + 18)
            strip.alpha_composite(thumbnail(ctx, pics, name, ctx.records[name], small), (x, y))
            ds.text((x, y + small + 1), name[len(prefix):-4], font=_font("Regular", 11), fill=DIM)
        rec = ctx.records[names[0]]
        blocks.append((f"{prefix}0000 … {len(names)} frames, {_label(rec)}", strip))
    return blocks


def previews(ctx):
    """Other sheets' previews, in sheet order."""
    import sheets
    out = []
    for info in sorted(pkgutil.iter_modules(sheets.__path__), key=lambda m: m.name):
        if info.name == __name__.split(".")[-1]:
            continue
        m = importlib.import_module("sheets." + info.name)
        if hasattr(m, "previews"):
            try:
                out.extend(m.previews(ctx))
            except Exception as e:  # a broken preview must not hide the rest of the sheet
                print(f"  preview of {info.name} failed: {e}")
    return out


def contact_sheet(ctx, account_lines):
    blocks = []
    missing = set()
    for width, kwargs, title in (
            (1000, {}, "Face at 1000 px: power on, pedals on, gain at frame 63"),
            (1000, {"outline": True}, "Face at 1000 px with every widget's rectangle"),
            (1000, {"panel_open": True}, "Advanced panel open at 1000 px"),
            (1000, {"panel_open": True, "mono_output": True}, "Advanced panel, mono output (ping-pong greyed)"),
            (2000, {}, "Face at 2000 px")):
        comp = face_composite.FaceComposer(ctx, width)
        blocks.append((title, comp.compose(**kwargs)))
        missing.update(comp.missing)
    for title, img in previews(ctx):
        blocks.append((title, img))
    pics = face_composite.Pictures(ctx)
    blocks.extend(asset_grid(ctx, pics))

    title_h = 46
    head = 60 + 22 * (len(account_lines) + 2)
    total_h = head + sum(b[1].height + title_h + 20 for b in blocks) + MARGIN
    sheet = Image.new("RGB", (SHEET_W, total_h), BG)
    d = ImageDraw.Draw(sheet)
    d.text((MARGIN, 20), "Contact sheet", font=_font("Bold", 30), fill=INK)
    y = 64
    for line in account_lines:
        d.text((MARGIN, y), line, font=_font("Regular", 17), fill=DIM)
        y += 22
    if missing:
        d.text((MARGIN, y), "placeholders for pictures not made in this run: " + ", ".join(sorted(missing))[:220],
               font=_font("Regular", 15), fill=(200, 120, 60))
    y = head
    for title, img in blocks:
        d.text((MARGIN, y + 10), title, font=_font("Bold", 22), fill=INK)
        y += title_h
        img = img.convert("RGB")
        if img.width > SHEET_W - 2 * MARGIN and img.width != SHEET_W:
            img = img.resize((SHEET_W - 2 * MARGIN, round(img.height * (SHEET_W - 2 * MARGIN) / img.width)),
                             Image.LANCZOS)
        x = 0 if img.width == SHEET_W else MARGIN
        sheet.paste(img, (x, y))
        y += img.height + 20
    return sheet.crop((0, 0, SHEET_W, y + MARGIN))


def report(ctx, args):
    lines, _, ok = account(ctx.records)
    for line in lines:
        print(line)
    os.makedirs(args.report_dir, exist_ok=True)
    path = os.path.join(args.report_dir, "contact-sheet.png")
    contact_sheet(ctx, lines).save(path, compress_level=6)
    print(f"  contact sheet: {path}")
    return 0 if ok else 1
