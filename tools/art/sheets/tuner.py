"""The chromatic tuner window: its background with the LED arc, the 21 LED film strips, the note
read-outs, the in-tune arrow, the mute switch and the reference-pitch arrows."""
import math

import numpy as np
from PIL import Image

from artlib import fonts, style
from artlib import tuner_layout as lay
from artlib import tuner_parts as parts
from artlib import tuner_controls as controls
from artlib.tuner_glyphs import FLAT_H, FLAT_W, SHARP_H, SHARP_W, flat_sd, sharp_sd
from artlib.tuner_render import (Grid, colour, over, place_text, sd_arc_band, sd_round_rect,
                                 sd_segment, smoothstep, to_image)

OUT = "art/tuner/"
SEED_OFFSET = 1300


def generate(ctx):
    for i in range(21):
        ctx.png(OUT + lay.led_file_name(i), led_strip(i))
    ctx.png(OUT + "Arrow_red_56x64.png", lit_arrow())
    for key, img in controls.notes():
        ctx.png(OUT + key + ".png", img)
    ctx.png(OUT + "Mute_button_198x77px.png", controls.mute_button())
    for name, img in controls.fine_tune_buttons():
        ctx.png(OUT + name + ".png", img)
    ctx.png(OUT + "Dropdown_arrow_24x18.png", controls.dropdown_arrow())
    ctx.png(OUT + "Updown_arrow_24x18.png", controls.updown_arrow())
    ctx.jpeg(OUT + "tuner_bg.jpg", background(), quality=92)


# -- lamps -----------------------------------------------------------------------------------------

def led_strip(i):
    """Four frames of LED i, dark to fully lit, stacked top to bottom."""
    fw, fh = lay.LED_FRAMES[i]
    rect = lay.led_rect(i)
    strip = Image.new("RGBA", (fw, 4 * fh))
    for k, level in enumerate(parts.FRAME_LEVELS):
        g = Grid.over_rect(rect, fw, fh, ss=4)
        layer = g.layer()
        parts.paint_led(g, layer, i, level, rect)
        strip.paste(to_image(g.downsample(layer)), (0, k * fh))
    return strip


def lit_arrow():
    rect = lay.arrow_rect()
    g = Grid.over_rect(rect, 56, 64, ss=4)
    layer = g.layer()
    parts.paint_arrow(g, layer, 1.0, rect)
    return to_image(g.downsample(layer))


# -- background ------------------------------------------------------------------------------------

def background():
    W, H = lay.BG_W, lay.BG_H
    tex = style.face_texture(W, H, offset=SEED_OFFSET).astype(np.float32) / 255.0
    g = Grid(W, H, ss=2)
    light = np.ones(g.X.shape, dtype=np.float32)
    ink = g.layer()

    _plate(g, light, ink)
    _led_arc(g, light, ink)
    _arrow_socket(g, light, ink)
    _note_window(g, light, ink)
    _reference_window(g, light, ink)
    _lettering(g, ink)

    light = g.downsample(light[..., None])[..., 0]
    ink = g.downsample(ink)
    face = tex * light[..., None]
    rgb = ink[..., :3] + face * (1.0 - ink[..., 3:4])
    return Image.fromarray(np.clip(rgb * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGB")


def _plate(g, light, ink):
    """The raised plate: bevelled edges, near-black beyond its rounded corners."""
    W, H = lay.BG_W, lay.BG_H
    d = sd_round_rect(g.X, g.Y, W / 2, H / 2, W / 2 - 1.0, H / 2 - 1.0, 12.0)
    nx, ny = g.normal(d)
    facing = nx * parts.LIGHT[0] + ny * parts.LIGHT[1]
    band = smoothstep(-6.0, -1.5, d)
    light *= (1.0 + 1.1 * band * np.maximum(facing, 0)) * (1.0 - 0.55 * band * np.maximum(-facing, 0))
    over(ink, colour(style.FACE_DEEP) * 0.5, g.cover(-d))


ARC_HALF_WIDTH = parts.LENS_HALF_THICK + parts.SOCKET_GAP + 8.5   # the groove the LEDs sit in
TITLE_BASELINE = 90.0


def _led_arc(g, light, ink):
    cx, cy, r = lay.arc()
    half_w = ARC_HALF_WIDTH
    reach = parts.LENS_HALF_LENGTH + parts.SOCKET_GAP + 9.0 - half_w
    half_angle = math.radians(10 * lay.LED_STEP_DEG) + (reach + half_w) / r
    w = g.window(100, 150, 1510, 340)
    d = sd_arc_band(w.X, w.Y, cx, cy, r, half_w, half_angle)
    light[w.sl] *= parts.recess_light(w, d, 3.5, floor=0.62) * parts.cast_shadow(w, d, 6.0, 0.3)
    for i in range(21):
        x, y, rw, rh = lay.led_rect(i)
        w = g.window(x - 2, y - 2, x + rw + 2, y + rh + 2)
        d = parts.led_socket_sd(w, i)
        light[w.sl] *= parts.recess_light(w, d, 2.2, floor=0.25) * parts.cast_shadow(w, d, 2.5, 0.5)
        parts.paint_led(w, ink[w.sl], i, 0.0)


def _arrow_socket(g, light, ink):
    x, y, rw, rh = lay.arrow_rect()
    w = g.window(x - 4, y - 4, x + rw + 4, y + rh + 4)
    d = parts.arrow_sd(w, grow=2.2)
    light[w.sl] *= parts.recess_light(w, d, 1.8, floor=0.25) * parts.cast_shadow(w, d, 2.0, 0.5)
    parts.paint_arrow(w, ink[w.sl], 0.0)


def _window(g, light, ink, rect, radius):
    """A recessed dark-glass window."""
    x, y, rw, rh = rect
    w = g.window(x - 8, y - 8, x + rw + 8, y + rh + 8)
    d = sd_round_rect(w.X, w.Y, x + rw / 2, y + rh / 2, rw / 2, rh / 2, radius)
    light[w.sl] *= parts.recess_light(w, d, 3.0, floor=0.3) * parts.cast_shadow(w, d, 7.0, 0.45)
    # a faint reflection across the glass, brighter to the upper left
    t = np.clip(((w.X - x) / rw + (w.Y - y) / rh) * 0.5, 0.0, 1.0)
    sheen = (0.05 * (1.0 - t) ** 2) * smoothstep(0.0, -3.0, d)
    over(ink[w.sl], colour(style.CREAM), sheen)
    return w, d


NOTE_WINDOW = (lay.led_centre(10)[0] - 92.0, 285.0, 184.0, 96.0)


def _note_window(g, light, ink):
    _window(g, light, ink, NOTE_WINDOW, 9.0)


def reference_window():
    x, y, w, h = lay.fine_tune_rect()
    return (x - 7.0, y - 6.0, w + 14.0, h + 12.0)


def _reference_window(g, light, ink):
    win = reference_window()
    _window(g, light, ink, win, 7.0)
    label, up, _ = lay.fine_tune_parts()
    x = 0.5 * (label[0] + label[2] + up[0])
    w = g.window(x - 3, win[1], x + 3, win[1] + win[3])
    d = sd_segment(w.X, w.Y, x, win[1] + 8, x, win[1] + win[3] - 8, 0.6)
    over(ink[w.sl], colour(style.WARM_GREY), w.cover(d) * 0.6)


# -- lettering -------------------------------------------------------------------------------------

def _lettering(g, ink):
    ss = g.ss
    cx, cy, r = lay.arc()
    cream, dim, grey = colour(style.CREAM), colour(style.CREAM_DIM), colour(style.WARM_GREY)

    # the cent scale: a fine line above the arc, a tick over every LED, numbers on the majors
    r0 = r + ARC_HALF_WIDTH + 6.0
    ends = [math.atan2(lay.led_centre(i)[0] - cx, cy - lay.led_centre(i)[1]) for i in (0, 20)]
    w = g.window(100, 120, 1510, 300)
    half = 0.5 * (ends[1] - ends[0])
    d = sd_arc_band(w.X, w.Y, cx, cy, r0, 0.55, half + 0.55 / r0)
    over(ink[w.sl], grey, w.cover(d) * 0.8)

    label_font = fonts.pil_font("Medium", 13 * ss)
    labels = {0: "\u221250", 5: "\u221225", 10: "0", 15: "+25", 20: "+50"}
    for i in range(21):
        px, py = lay.led_centre(i)
        a = math.atan2(px - cx, cy - py)
        major = i in labels
        r1 = r0 + (12.0 if major else 6.5)
        sx, sy = math.sin(a), -math.cos(a)
        ax, ay = cx + r0 * sx, cy + r0 * sy
        bx, by = cx + r1 * sx, cy + r1 * sy
        w = g.window(min(ax, bx) - 4, min(ay, by) - 4, max(ax, bx) + 4, max(ay, by) + 4)
        d = sd_segment(w.X, w.Y, ax, ay, bx, by, 1.1 if major else 0.75)
        over(ink[w.sl], dim if major else grey, w.cover(d) * 0.95)
        if major:
            rt = r1 + 8.0
            sl, m = place_text(ink.shape, labels[i], label_font, cx + rt * sx, cy + rt * sy, ss,
                               tracking=1.0 * ss, angle=a)
            over(ink[sl], cream if i == 10 else dim, m * 0.95)

    # flat and sharp at the ends of the arc
    for sign, left in ((-1, True), (1, False)):
        a = sign * (abs(ends[0 if left else 1]) + 58.0 / r)
        sx, sy = math.sin(a), -math.cos(a)
        mx, my = cx + r * sx, cy + r * sy
        w = g.window(mx - 30, my - 30, mx + 30, my + 30)
        if left:
            sc = 0.74
            d = flat_sd(w.X, w.Y, mx - FLAT_W * sc / 2 + 1.0, my - FLAT_H * sc * 0.6, sc)
        else:
            sc = 0.66
            d = sharp_sd(w.X, w.Y, mx - SHARP_W * sc / 2, my - SHARP_H * sc / 2, sc)
        over(ink[w.sl], dim, w.cover(d) * 0.95)

    title_font = fonts.pil_font("Medium", 21 * ss)
    sl, m = place_text(ink.shape, "TUNER", title_font, cx, TITLE_BASELINE, ss, tracking=9.0 * ss)
    over(ink[sl], cream, m * 0.95)

    cap_font = fonts.pil_font("Medium", 11 * ss)
    win = reference_window()
    sl, m = place_text(ink.shape, "REFERENCE", cap_font, win[0] + win[2] / 2, win[1] - 9.0, ss,
                       tracking=3.0 * ss)
    over(ink[sl], dim, m * 0.95)


# -- previews --------------------------------------------------------------------------------------

def _place(canvas, img, rect, opacity=1.0):
    """Draw img stretched to a fractional rectangle of the canvas, as the window's code does."""
    x, y, w, h = rect
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    x1, y1 = int(math.ceil(x + w)), int(math.ceil(y + h))
    sx, sy = img.width / w, img.height / h
    patch = img.transform((x1 - x0, y1 - y0), Image.AFFINE,
                          (sx, 0, (x0 - x) * sx, 0, sy, (y0 - y) * sy), resample=Image.BICUBIC)
    if opacity < 1.0:
        a = np.asarray(patch, dtype=np.float32)
        a[..., 3] *= opacity
        patch = Image.fromarray(np.clip(a + 0.5, 0, 255).astype(np.uint8), "RGBA")
    canvas.alpha_composite(patch, (x0, y0))


def _frame(strip, i, k):
    fw, fh = lay.LED_FRAMES[i]
    return strip.crop((0, k * fh, fw, (k + 1) * fh))


def compose(ctx, note=None, cents=None, muted=False, reference="440 Hz"):
    """The window as the code draws it: background, mute switch, read-out, arrow, note, LEDs."""
    canvas = ctx.open("tuner_bg.jpg").convert("RGBA")
    mute = ctx.open("Mute_button_198x77px.png").convert("RGBA")
    _place(canvas, mute.crop((0, 77 if muted else 0, 198, 154 if muted else 77)), lay.mute_rect())
    label, up, down = lay.fine_tune_parts()
    _place(canvas, ctx.open("finetune_up_normal.png").convert("RGBA"), up)
    _place(canvas, ctx.open("finetune_down_hover.png").convert("RGBA"), down)
    _reference_text(canvas, label, reference)
    lit = {}
    if note is not None and cents is not None:
        dev = cents / 100.0
        led = int(round(dev * 20))
        x = dev * 20 - led
        lit[led + 10] = 1 - abs(x)
        n = led + 11 if x > 0 else led + 9
        if 0 <= n <= 20:
            lit[n] = abs(x)
        if led == 0 and abs(x) <= 0.15:
            _place(canvas, ctx.open("Arrow_red_56x64.png").convert("RGBA"), lay.arrow_rect())
        if note + ".png" in ctx.records:
            _place(canvas, ctx.open(note + ".png").convert("RGBA"), lay.note_rect())
    for i in range(21):
        strip = ctx.open(lay.led_file_name(i)).convert("RGBA")
        v = lit.get(i, 0.0)
        a = min(6 * v, 3.0)
        k = int(math.floor(a))
        if v <= 0:
            _place(canvas, _frame(strip, i, 0), lay.led_rect(i))
            continue
        _place(canvas, _frame(strip, i, k), lay.led_rect(i), 1 - (a - k))
        if k < 3:
            _place(canvas, _frame(strip, i, k + 1), lay.led_rect(i), a - k)
    return canvas.convert("RGB")


def _reference_text(canvas, label, text):
    """The read-out's text, roughly as the window sets it (digital face, its colour)."""
    import os
    from PIL import ImageDraw, ImageFont
    x, y, w, h = label
    path = os.path.join(fonts.REPO, "resources", "fonts", "tuner_digital_font.ttf")
    if not os.path.exists(path):
        path = "/usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf"
    if not os.path.exists(path):
        return
    font = ImageFont.truetype(path, int(round(h * 0.72)))
    ImageDraw.Draw(canvas).text((x, y + h * 0.5), text, font=font, fill=(178, 166, 145, 255), anchor="lm")


def previews(ctx):
    return [
        ("tuner: A in tune", compose(ctx, "A", 0.2)),
        ("tuner: C# 8 cents sharp, muted", compose(ctx, "Csharp", 8.0, muted=True, reference="442 Hz")),
        ("tuner: E 32 cents flat", compose(ctx, "E", -32.0)),
        ("tuner: idle", compose(ctx)),
    ]


def report(ctx, args):
    """A picture of the window for review, beside the contact sheet."""
    import os
    shots = previews(ctx)
    sheet = Image.new("RGB", (lay.BG_W, lay.BG_H * len(shots)))
    for k, (_, img) in enumerate(shots):
        sheet.paste(img, (0, k * lay.BG_H))
    sheet.save(os.path.join(args.report_dir, "tuner_preview.png"))
