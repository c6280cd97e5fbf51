"""Drawing helpers of the amp face: layers, blur, lettering, chrome toggles, jewel lamps.

Pictures are built as premultiplied float layers (h x w x 4, 0..1). Shapes are drawn with cairo,
supersampled where it helps, and reduced by exact area averaging; lettering comes from the Montserrat
files through PIL. Light comes from the upper left for everything (artlib.style).
"""
import math

import cairo
import numpy as np
from PIL import Image, ImageDraw

from . import style
from .fonts import pil_font

LIGHT = style.LIGHT_DIR  # towards the light, image coordinates


# -- layers -------------------------------------------------------------------------------------

def new_layer(w, h):
    return np.zeros((h, w, 4), np.float32)


def solid(w, h, colour):
    out = np.ones((h, w, 4), np.float32)
    out[..., :3] = style.rgb(colour)
    return out


def surface(w, h, ss=1):
    """A cleared cairo surface of w x h pixels drawn at ss x, and its context in pixel units."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * ss, h * ss)
    cr = cairo.Context(s)
    cr.scale(ss, ss)
    return s, cr


def from_surface(s, ss=1):
    """cairo surface -> premultiplied float layer, reduced by area averaging when supersampled."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    buf = np.frombuffer(s.get_data(), np.uint8).reshape(h, s.get_stride())[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float32) / 255.0
    out = np.stack([bgra[..., 2], bgra[..., 1], bgra[..., 0], bgra[..., 3]], axis=2)
    if ss > 1:
        out = out.reshape(h // ss, ss, w // ss, ss, 4).mean(axis=(1, 3))
    return np.ascontiguousarray(out)


def over(dst, src, x=0, y=0, opacity=1.0):
    """Composite premultiplied src over dst at (x, y), in place; the parts outside dst are cut."""
    h, w = src.shape[:2]
    H, W = dst.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, W), min(y + h, H)
    if x1 <= x0 or y1 <= y0:
        return dst
    s = src[y0 - y:y1 - y, x0 - x:x1 - x]
    if opacity != 1.0:
        s = s * opacity
    d = dst[y0:y1, x0:x1]
    d *= (1.0 - s[..., 3:4])
    d += s
    return dst


def tint(mask, colour, alpha=1.0):
    """A coverage mask (h x w, 0..1) -> premultiplied layer of one colour."""
    r, g, b = style.rgb(colour) if isinstance(colour, int) else colour
    a = np.clip(mask, 0.0, 1.0).astype(np.float32) * alpha
    return np.stack([a * r, a * g, a * b, a], axis=2)


def shifted(mask, dx, dy):
    """A mask moved by whole pixels, edges filled with 0."""
    out = np.zeros_like(mask)
    h, w = mask.shape
    xs, xd = (0, dx) if dx >= 0 else (-dx, 0)
    ys, yd = (0, dy) if dy >= 0 else (-dy, 0)
    out[yd:h - ys if ys else h, xd:w - xs if xs else w] = mask[ys:h - yd if yd else h, xs:w - xd if xd else w]
    return out


def blur(a, sigma):
    """Gaussian-like blur (three box passes per axis) of a 2-D or 3-D float array; edges clamp."""
    if sigma <= 0:
        return a
    r = max(1, int(round(math.sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)))
    out = a.astype(np.float32)
    for axis in (0, 1):
        for _ in range(3):
            out = _box(out, r, axis)
    return out


def _box(a, r, axis):
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def smooth_noise(w, h, cell, g, amplitude=1.0):
    """Low-frequency noise: a coarse random grid enlarged smoothly to w x h."""
    gw, gh = max(2, int(math.ceil(w / cell)) + 3), max(2, int(math.ceil(h / cell)) + 3)
    grid = g.normal(0.0, 1.0, (gh, gw)).astype(np.float32)
    big = Image.fromarray(grid, "F").resize((gw * cell, gh * cell), Image.BICUBIC)
    arr = np.asarray(big, np.float32)[cell: cell + h, cell: cell + w]
    return arr * (amplitude / max(float(arr.std()), 1e-6))


def fade_edges(layer, margin):
    """Let soft shadows and glows die out before the picture's edge instead of being cut by it."""
    h, w = layer.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    edge = np.minimum(np.minimum(xx + 0.5, w - 0.5 - xx), np.minimum(yy + 0.5, h - 0.5 - yy))
    k = np.clip(edge / float(margin), 0, 1)
    layer *= (k * k * (3 - 2 * k))[..., None]
    return layer


def to_rgba_image(layer):
    """Premultiplied float layer -> PIL RGBA (straight alpha)."""
    a = layer[..., 3:4]
    rgb = np.where(a > 1e-6, layer[..., :3] / np.maximum(a, 1e-6), 0.0)
    out = np.concatenate([rgb, a], axis=2)
    return Image.fromarray(np.clip(out * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def to_rgb_image(layer, dither_seed=None):
    """An opaque layer -> PIL RGB; optional fixed-seed dither breaks banding in soft gradients."""
    rgb = layer[..., :3] * 255.0
    if dither_seed is not None:
        rgb = rgb + style.rng(dither_seed).uniform(-0.5, 0.5, rgb.shape).astype(np.float32)
    return Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8), "RGB")


def mask_from_path(w, h, draw, ss=2):
    """Coverage mask of whatever draw(cr) fills, supersampled."""
    s, cr = surface(w, h, ss)
    cr.set_source_rgba(1, 1, 1, 1)
    draw(cr)
    return from_surface(s, ss)[..., 3]


def view(layer, x0, y0, x1, y1):
    """A writable window of a layer around a feature, and its origin: work locally, not on the
    whole canvas."""
    h, w = layer.shape[:2]
    x0, y0 = max(int(math.floor(x0)), 0), max(int(math.floor(y0)), 0)
    x1, y1 = min(int(math.ceil(x1)), w), min(int(math.ceil(y1)), h)
    return layer[y0:y1, x0:x1], x0, y0


# -- lettering ----------------------------------------------------------------------------------

def text_mask(text, weight, size, tracking=0.0, ss=2):
    """Coverage mask of one line of Montserrat, tracked by `tracking` x size between letters.

    Returns (mask, x_offset, baseline): the mask's pixel (x_offset, baseline) is the pen's start
    on the baseline, in target pixels.
    """
    font = pil_font(weight, int(round(size * ss)))
    track = tracking * size * ss
    xs = [font.getlength(text[:i]) + i * track for i in range(len(text))]  # kerned pen positions
    ascent, descent = font.getmetrics()
    width = int(math.ceil(font.getlength(text) + max(len(text) - 1, 0) * track)) + 4 * ss
    pad = 2 * ss
    img = Image.new("L", (width + 2 * pad, ascent + descent + 2 * pad), 0)
    d = ImageDraw.Draw(img)
    for ch, cx in zip(text, xs):
        d.text((pad + cx, pad + ascent), ch, font=font, fill=255, anchor="ls")
    # crop to whole target pixels with the baseline on a pixel row
    W = int(math.ceil(img.width / ss)) * ss
    Hh = int(math.ceil(img.height / ss)) * ss
    canvas = Image.new("L", (W, Hh), 0)
    canvas.paste(img, (0, 0))
    m = np.asarray(canvas, np.float32).reshape(Hh // ss, ss, W // ss, ss).mean(axis=(1, 3)) / 255.0
    return m, pad / ss, (pad + ascent) / ss


def text_width(text, weight, size, tracking=0.0):
    font = pil_font(weight, int(round(size * 4)))
    return (font.getlength(text) + max(len(text) - 1, 0) * tracking * size * 4) / 4.0


def cap_height(weight, size):
    font = pil_font(weight, int(round(size * 4)))
    box = font.getbbox("H", anchor="ls")
    return -box[1] / 4.0


def place_mask(dst_shape, mask, x, y):
    """Put a small mask into a full-size mask at integer (x, y)."""
    H, W = dst_shape
    out = np.zeros((H, W), np.float32)
    h, w = mask.shape
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, W), min(y + h, H)
    if x1 > x0 and y1 > y0:
        out[y0:y1, x0:x1] = mask[y0 - y:y1 - y, x0 - x:x1 - x]
    return out


def lettering(w, h, text, weight, size, cx, baseline, tracking=0.0, align="centre"):
    """A full-size mask (h x w) of a line of text whose centre (or left/right end) is at cx."""
    m, ox, by = text_mask(text, weight, size, tracking)
    tw = text_width(text, weight, size, tracking)
    if align == "centre":
        left = cx - tw / 2
    elif align == "right":
        left = cx - tw
    else:
        left = cx
    x = int(round(left - ox))
    y = int(round(baseline - by))
    return place_mask((h, w), m, x, y)


def print_on(dst, mask, colour, relief=1.0, alpha=1.0):
    """Silkscreened lettering: paint, a faint shadow below-right and a hairline of light above-left."""
    sh = blur(shifted(mask, 1, 2), 1.2) * 0.55 * relief
    over(dst, tint(sh, 0x000000))
    over(dst, tint(mask, colour, alpha))
    hi = np.clip(mask - shifted(mask, 1, 1), 0, 1) * 0.18 * relief
    over(dst, tint(hi, 0xFFFFFF))
    return dst


# -- chrome -------------------------------------------------------------------------------------

def _grey(v):
    return (v, v * 0.995, v * 0.985)


def chrome_linear(x0, y0, x1, y1, stops):
    """A linear gradient of chrome greys; stops are (offset, value 0..1)."""
    p = cairo.LinearGradient(x0, y0, x1, y1)
    for off, v in stops:
        p.add_color_stop_rgb(off, *_grey(v))
    return p


def facet_shade(nx, ny, base=0.52, k=0.38):
    """Brightness of a flat facet whose outward normal (image coordinates) is (nx, ny)."""
    return base + k * (nx * LIGHT[0] + ny * LIGHT[1])


def draw_washer(cr, cx, cy, r, g):
    """A round chrome washer with fine concentric turning marks."""
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(chrome_linear(cx - r, cy - r, cx + r, cy + r,
                                [(0, 0.86), (0.35, 0.62), (0.65, 0.38), (1, 0.2)]))
    cr.fill()
    for i in range(int(r * 0.9)):
        rr = r * (0.35 + 0.63 * i / max(r * 0.9 - 1, 1))
        v = 1.0 if g.random() < 0.5 else 0.0
        cr.set_source_rgba(v, v, v, 0.035 + 0.03 * g.random())
        cr.set_line_width(0.7)
        cr.arc(cx, cy, rr, 0, 2 * math.pi)
        cr.stroke()
    # rim: light on the upper left edge, dark on the lower right
    cr.set_line_width(max(1.0, r * 0.05))
    rim = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.75)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.05)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.6)
    cr.set_source(rim)
    cr.arc(cx, cy, r - r * 0.025, 0, 2 * math.pi)
    cr.stroke()


def draw_hex_nut(cr, cx, cy, u):
    """A hex nut seen from above: six bevels around a flat top, lit from the upper left."""
    outer = [(cx + u * math.cos(math.radians(30 + 60 * k)), cy + u * math.sin(math.radians(30 + 60 * k)))
             for k in range(6)]
    ri = 0.80
    inner = [(cx + (px - cx) * ri, cy + (py - cy) * ri) for px, py in outer]
    for k in range(6):
        a, b = outer[k], outer[(k + 1) % 6]
        c, d = inner[(k + 1) % 6], inner[k]
        mx, my = (a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy
        n = math.hypot(mx, my)
        v = facet_shade(mx / n, my / n, 0.5, 0.42)
        cr.move_to(*a)
        cr.line_to(*b)
        cr.line_to(*c)
        cr.line_to(*d)
        cr.close_path()
        cr.set_source_rgb(*_grey(min(max(v, 0.08), 0.98)))
        cr.fill()
    cr.move_to(*inner[0])
    for p in inner[1:]:
        cr.line_to(*p)
    cr.close_path()
    cr.set_source(chrome_linear(cx - u, cy - u, cx + u, cy + u,
                                [(0, 0.9), (0.4, 0.66), (0.55, 0.52), (1, 0.3)]))
    cr.fill()
    # edges
    cr.set_line_width(max(0.8, u * 0.02))
    cr.set_source_rgba(0, 0, 0, 0.45)
    cr.move_to(*outer[0])
    for p in outer[1:]:
        cr.line_to(*p)
    cr.close_path()
    cr.stroke()
    # chamfer ring on the flat top
    cr.arc(cx, cy, u * 0.72, 0, 2 * math.pi)
    rim = cairo.LinearGradient(cx - u, cy - u, cx + u, cy + u)
    rim.add_color_stop_rgba(0, 0, 0, 0, 0.35)
    rim.add_color_stop_rgba(1, 1, 1, 1, 0.45)
    cr.set_source(rim)
    cr.set_line_width(max(1.0, u * 0.04))
    cr.stroke()


def _lever_outline(cr, cx, cy, tx, ty, wb, wt):
    """Tapered bat from (cx, cy) to (tx, ty), base half-width wb, tip half-width wt."""
    dx, dy = tx - cx, ty - cy
    L = math.hypot(dx, dy)
    nx, ny = -dy / L, dx / L
    cr.move_to(cx + nx * wb, cy + ny * wb)
    cr.line_to(tx + nx * wt, ty + ny * wt)
    cr.line_to(tx - nx * wt, ty - ny * wt)
    cr.line_to(cx - nx * wb, cy - ny * wb)
    cr.close_path()


def toggle_shadow_mask(w, h, cx, cy, u, up, length, ss=2):
    """Soft shadow of the nut, washer and bat on the face (coverage before blur and alpha)."""
    d = 1.0 if not up else -1.0
    tip = (cx, cy + d * length)
    rt = 0.42 * u

    def contact(cr):
        cr.arc(cx + 0.10 * u, cy + 0.14 * u, 1.5 * u, 0, 2 * math.pi)
        cr.fill()

    def bat(cr):
        # the bat stands off the face: its shadow moves further down-right towards its tip
        off_base = (0.25 * u, 0.32 * u)
        off_tip = (0.95 * u, 1.2 * u) if up else (0.42 * u, 0.5 * u)
        bx, by = cx + off_base[0], cy + off_base[1]
        tx, ty = tip[0] + off_tip[0], tip[1] + off_tip[1]
        _lever_outline(cr, bx, by, tx, ty, 0.36 * u, 0.5 * u)
        cr.fill()
        cr.arc(tx, ty, rt * 1.05, 0, 2 * math.pi)
        cr.fill()

    return mask_from_path(w, h, contact, ss), mask_from_path(w, h, bat, ss)


def draw_bat(cr, cx, cy, u, up, length):
    """The chrome bat of a toggle, pointing up or down, lit from the upper left."""
    d = -1.0 if up else 1.0
    tx, ty = cx, cy + d * length
    wb, wt, rt = 0.3 * u, 0.4 * u, 0.44 * u
    _lever_outline(cr, cx, cy, tx, ty, wb, wt)
    cr.set_source(chrome_linear(cx - wt, 0, cx + wt, 0,
                                [(0, 0.16), (0.12, 0.5), (0.27, 0.98), (0.38, 0.86), (0.5, 0.36),
                                 (0.68, 0.2), (0.86, 0.5), (1, 0.14)]))
    cr.fill_preserve()
    # the end nearest the bushing sits in its shade
    sh = cairo.LinearGradient(cx, cy, tx, ty)
    sh.add_color_stop_rgba(0, 0, 0, 0, 0.55)
    sh.add_color_stop_rgba(0.35, 0, 0, 0, 0.0)
    sh.add_color_stop_rgba(1, 0, 0, 0, 0.12 if up else 0.2)
    cr.set_source(sh)
    cr.fill()
    # ball tip
    hx, hy = tx - 0.3 * rt, ty - 0.35 * rt
    p = cairo.RadialGradient(hx, hy, 0.05 * rt, tx, ty, rt)
    p.add_color_stop_rgb(0, 1, 1, 1)
    p.add_color_stop_rgb(0.25, *_grey(0.85))
    p.add_color_stop_rgb(0.7, *_grey(0.42))
    p.add_color_stop_rgb(1, *_grey(0.16))
    cr.arc(tx, ty, rt, 0, 2 * math.pi)
    cr.set_source(p)
    cr.fill()
    # reflected rim light on the lower right of the ball
    cr.arc(tx, ty, rt * 0.86, math.radians(10), math.radians(80))
    cr.set_source_rgba(1, 1, 1, 0.25)
    cr.set_line_width(rt * 0.12)
    cr.stroke()


def draw_bushing(cr, cx, cy, u):
    r = 0.5 * u
    p = cairo.RadialGradient(cx - 0.2 * r, cy - 0.25 * r, 0.1 * r, cx, cy, r)
    p.add_color_stop_rgb(0, *_grey(0.8))
    p.add_color_stop_rgb(0.6, *_grey(0.45))
    p.add_color_stop_rgb(1, *_grey(0.18))
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(p)
    cr.fill()
    cr.arc(cx, cy, 0.58 * r, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.7)
    cr.fill()


def toggle_layer(w, h, cx, cy, u, up, length, seed, ss=3, shadow=0.72, washer=True):
    """A complete chrome bat toggle on a transparent layer: shadow, washer, nut, bushing, bat."""
    layer = new_layer(w, h)
    contact, bat_sh = toggle_shadow_mask(w, h, cx, cy, u, up, length)
    over(layer, tint(blur(contact, 0.22 * u), 0x000000, shadow * 0.9))
    s, cr = surface(w, h, ss)
    g = style.rng(seed)
    if washer:
        draw_washer(cr, cx, cy, 1.42 * u, g)
    draw_hex_nut(cr, cx, cy, u)
    draw_bushing(cr, cx, cy, u)
    parts = from_surface(s, ss)
    over(layer, parts)
    over(layer, tint(blur(bat_sh, 0.16 * u), 0x000000, shadow))
    s, cr = surface(w, h, ss)
    draw_bat(cr, cx, cy, u, up, length)
    over(layer, from_surface(s, ss))
    return fade_edges(layer, 0.3 * u)


def screw_layer(size, seed, ss=4):
    """A small chrome panel screw with a cross head, square picture of `size` pixels."""
    layer = new_layer(size, size)
    c = size / 2.0
    r = 0.36 * size

    def disc(cr, dx=0.0, dy=0.0):
        cr.arc(c + dx, c + dy, r, 0, 2 * math.pi)
        cr.fill()
    over(layer, tint(blur(mask_from_path(size, size, lambda cr: disc(cr, 0.08 * size, 0.1 * size)), 0.05 * size),
                     0x000000, 0.8))
    s, cr = surface(size, size, ss)
    p = cairo.RadialGradient(c - 0.35 * r, c - 0.4 * r, 0.05 * r, c, c, r)
    p.add_color_stop_rgb(0, *_grey(0.95))
    p.add_color_stop_rgb(0.5, *_grey(0.6))
    p.add_color_stop_rgb(1, *_grey(0.25))
    cr.arc(c, c, r, 0, 2 * math.pi)
    cr.set_source(p)
    cr.fill()
    a = math.radians(20 + 40 * style.rng(seed).random())  # each screw turned its own way
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for k in range(2):
        t = a + k * math.pi / 2
        dx, dy = math.cos(t) * 0.62 * r, math.sin(t) * 0.62 * r
        cr.set_line_width(0.2 * r)
        cr.set_source_rgba(0, 0, 0, 0.75)
        cr.move_to(c - dx, c - dy)
        cr.line_to(c + dx, c + dy)
        cr.stroke()
        cr.set_line_width(0.06 * r)
        cr.set_source_rgba(1, 1, 1, 0.35)
        cr.move_to(c - dx + 0.08 * r, c - dy + 0.1 * r)
        cr.line_to(c + dx + 0.08 * r, c + dy + 0.1 * r)
        cr.stroke()
    over(layer, from_surface(s, ss))
    return layer


# -- jewel lamps --------------------------------------------------------------------------------

def _mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def jewel_layer(w, h, cx, cy, r, colour, dark, lit, seed, ss=3, bezel=True, halo=1.0):
    """A faceted jewel lamp in a chrome bezel; lit adds the hot core and a halo on the face."""
    layer = new_layer(w, h)
    rb = 1.36 * r  # bezel outer radius
    if bezel:
        def seat(cr):
            cr.arc(cx + 0.06 * r, cy + 0.09 * r, rb * 1.02, 0, 2 * math.pi)
            cr.fill()
        over(layer, tint(blur(mask_from_path(w, h, seat), 0.12 * r), 0x000000, 0.75))
    s, cr = surface(w, h, ss)
    col, dk = style.rgb(colour), style.rgb(dark)
    if bezel:
        cr.arc(cx, cy, rb, 0, 2 * math.pi)
        cr.set_source(chrome_linear(cx - rb, cy - rb, cx + rb, cy + rb,
                                    [(0, 0.92), (0.3, 0.7), (0.55, 0.42), (0.8, 0.28), (1, 0.5)]))
        cr.fill()
        # knurled edge: fine radial ridges
        n = 72
        for k in range(n):
            a = 2 * math.pi * k / n
            v = facet_shade(math.cos(a), math.sin(a), 0.5, 0.4)
            cr.set_source_rgba(*_grey(min(max(v + (0.12 if k % 2 else -0.12), 0.05), 1.0)), 0.55)
            cr.set_line_width(max(0.6, rb * 0.022))
            cr.move_to(cx + math.cos(a) * rb * 0.9, cy + math.sin(a) * rb * 0.9)
            cr.line_to(cx + math.cos(a) * rb * 0.995, cy + math.sin(a) * rb * 0.995)
            cr.stroke()
        # inner lip, in shade on the upper left (the jewel sits below the rim)
        cr.arc(cx, cy, r * 1.07, 0, 2 * math.pi)
        lip = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
        lip.add_color_stop_rgb(0, *_grey(0.12))
        lip.add_color_stop_rgb(1, *_grey(0.75))
        cr.set_source(lip)
        cr.fill()
    # jewel body
    if lit:
        core = _mix(col, (1.0, 1.0, 0.92), 0.75)
        p = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
        p.add_color_stop_rgb(0, *core)
        p.add_color_stop_rgb(0.35, *_mix(col, (1, 1, 1), 0.3))
        p.add_color_stop_rgb(0.75, *col)
        p.add_color_stop_rgb(1, *_mix(col, dk, 0.6))
    else:
        p = cairo.RadialGradient(cx - 0.2 * r, cy - 0.25 * r, 0, cx, cy, r)
        p.add_color_stop_rgb(0, *_mix(dk, col, 0.35))
        p.add_color_stop_rgb(0.6, *dk)
        p.add_color_stop_rgb(1, *_mix(dk, (0, 0, 0), 0.6))
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(p)
    cr.fill()
    # facets: a diamond lattice over the dome; each facet tilts towards or away from the light
    cr.save()
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.clip()
    step = r / 3.2
    n = int(math.ceil(r / step)) + 2
    for i in range(-n, n + 1):
        for j in range(-n, n + 1):
            fx, fy = cx + (i + j) * step / 2.0, cy + (i - j) * step / 2.0
            dxr, dyr = (fx - cx) / r, (fy - cy) / r
            if dxr * dxr + dyr * dyr > 1.3:
                continue
            dome = dxr * LIGHT[0] + dyr * LIGHT[1]
            tilt = 0.55 if (i + j) % 2 == 0 else -0.55
            v = 0.6 * dome + tilt * 0.5
            cr.move_to(fx, fy - step / 2.0)
            cr.line_to(fx + step / 2.0, fy)
            cr.line_to(fx, fy + step / 2.0)
            cr.line_to(fx - step / 2.0, fy)
            cr.close_path()
            if v > 0:
                cr.set_source_rgba(1, 1, 1, min(v, 1.0) * (0.16 if lit else 0.14))
            else:
                cr.set_source_rgba(0, 0, 0, min(-v, 1.0) * (0.16 if lit else 0.35))
            cr.fill_preserve()
            cr.set_source_rgba(1, 1, 1, 0.07 if lit else 0.05)
            cr.set_line_width(max(0.5, r * 0.015))
            cr.stroke()
    cr.restore()
    # the dome: darker towards its rim, away from the light
    rim = cairo.RadialGradient(cx - 0.15 * r, cy - 0.2 * r, 0.2 * r, cx, cy, r)
    rim.add_color_stop_rgba(0, 0, 0, 0, 0)
    rim.add_color_stop_rgba(0.75, 0, 0, 0, 0.05)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.45 if not lit else 0.25)
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source(rim)
    cr.fill()
    # specular highlight up-left and a smaller one lower right
    for (hx, hy, rx, ry, a) in ((-0.36, -0.4, 0.34, 0.2, 0.85), (0.42, 0.38, 0.12, 0.07, 0.35)):
        cr.save()
        cr.translate(cx + hx * r, cy + hy * r)
        cr.rotate(math.radians(-45))
        cr.scale(rx * r, ry * r)
        g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
        g.add_color_stop_rgba(0, 1, 1, 1, a)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.set_source(g)
        cr.fill()
        cr.restore()
    over(layer, from_surface(s, ss))
    if lit and halo > 0:
        yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
        d = np.hypot(xx + 0.5 - cx, yy + 0.5 - cy) / r
        glow = np.exp(-np.maximum(d - 1.0, 0) ** 2 / 0.5) * 0.75 * halo
        glow *= 0.25 + 0.75 * np.clip((d - 1.3) / 0.15, 0, 1)  # the bezel catches a little of it
        glow *= np.clip((d - 0.6) / 0.5, 0, 1)  # keep the jewel itself as drawn
        reach = min(cx, cy, w - cx, h - cy) / r  # a round halo that ends inside the picture
        k = np.clip((reach - d) / 0.45, 0, 1)
        glow *= k * k * (3 - 2 * k)
        over(layer, tint(glow, _mix(col, (1, 1, 1), 0.15)))
    return fade_edges(layer, 0.25 * r)
