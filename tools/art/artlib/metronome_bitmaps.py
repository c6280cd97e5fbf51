"""The metronome's bitmap pictures: the bpm fader's thumb.

The fader draws its thumb stretched into a square as high as the fader, whose groove runs at 0.35
of that height; so the cap's centre sits at 0.35 of the picture's height, and its shadow falls
down and to the right of it, inside the square.
"""
import math

import cairo
import numpy as np
from PIL import Image

from artlib import style

HANDLE_SIZE = 128        # px, square; above the thumb's largest size on screen
GROOVE_Y = 0.35          # groove centre as a fraction of the fader's height
CAP_WIDTH, CAP_HEIGHT = 0.34, 0.60  # of the square
SUPERSAMPLE = 4


def _blur(alpha, radius):
    """Three box blurs ≈ a gaussian; alpha is a float array, edges clamp."""
    out = alpha
    for _ in range(3):
        for axis in (0, 1):
            pad = [(0, 0), (0, 0)]
            pad[axis] = (radius, radius)
            p = np.pad(out, pad, mode="edge")
            c = np.cumsum(p, axis=axis, dtype=np.float64)
            c = np.concatenate([np.zeros_like(c.take([0], axis=axis)), c], axis=axis)
            n = out.shape[axis]
            hi = c.take(range(2 * radius + 1, 2 * radius + 1 + n), axis=axis)
            lo = c.take(range(0, n), axis=axis)
            out = ((hi - lo) / (2 * radius + 1)).astype(np.float32)
    return out


def _over(top, bottom):
    """Straight-alpha 'over' of two float RGBA arrays (0..1)."""
    ta, ba = top[..., 3:4], bottom[..., 3:4]
    a = ta + ba * (1 - ta)
    rgb_ = np.where(a > 0, (top[..., :3] * ta + bottom[..., :3] * ba * (1 - ta)) / np.maximum(a, 1e-6), 0)
    return np.concatenate([rgb_, a], axis=2)


def _cap_layer(n, hover):
    """The thumb's cap on a transparent n × n canvas (cairo, RGBA floats): a fader cap seen from
    above, standing across the groove, with a light index line down its middle."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, n, n)
    cr = cairo.Context(surface)
    cx, cy = n / 2.0, n * GROOVE_Y
    w, h = n * CAP_WIDTH, n * CAP_HEIGHT
    x, y = cx - w / 2.0, cy - h / 2.0
    lift = 0.16 if hover else 0.0  # the hover form is the same cap, brighter

    def grey(v):
        v = v + (1.0 - v) * lift
        return (v, v, v)

    def rounded(x0, y0, w0, h0, r0):
        cr.new_sub_path()
        cr.arc(x0 + w0 - r0, y0 + r0, r0, -math.pi / 2, 0)
        cr.arc(x0 + w0 - r0, y0 + h0 - r0, r0, 0, math.pi / 2)
        cr.arc(x0 + r0, y0 + h0 - r0, r0, math.pi / 2, math.pi)
        cr.arc(x0 + r0, y0 + r0, r0, math.pi, 1.5 * math.pi)
        cr.close_path()

    # sides: a dark shell, lit along its upper-left edges
    r = n * 0.06
    g = cairo.LinearGradient(x, y, x + w, y + h)
    g.add_color_stop_rgb(0.0, *grey(0.58))
    g.add_color_stop_rgb(0.45, *grey(0.26))
    g.add_color_stop_rgb(1.0, *grey(0.10))
    rounded(x, y, w, h, r)
    cr.set_source(g)
    cr.fill()

    # top face: a saddle, the upper half tilted towards the light, the lower half away from it
    b = n * 0.022
    fx, fy, fw, fh = x + b, y + b, w - 2.4 * b, h - 2.6 * b
    g = cairo.LinearGradient(0, fy, 0, fy + fh)
    g.add_color_stop_rgb(0.0, *grey(0.86))
    g.add_color_stop_rgb(0.46, *grey(0.58))
    g.add_color_stop_rgb(0.54, *grey(0.40))
    g.add_color_stop_rgb(1.0, *grey(0.60))
    rounded(fx, fy, fw, fh, r * 0.7)
    cr.set_source(g)
    cr.fill()
    # a sheen falling off to the right
    g = cairo.LinearGradient(fx, 0, fx + fw, 0)
    g.add_color_stop_rgba(0.0, 1, 1, 1, 0.22)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.22)
    rounded(fx, fy, fw, fh, r * 0.7)
    cr.set_source(g)
    cr.fill()

    # index line down the middle, where the value is read
    lw = n * 0.026
    ix = fx + fw / 2.0
    cr.set_line_cap(cairo.LINE_CAP_BUTT)
    cr.set_line_width(lw * 1.8)  # its groove
    cr.move_to(ix, fy + n * 0.012)
    cr.line_to(ix, fy + fh - n * 0.012)
    cr.set_source_rgba(0, 0, 0, 0.45)
    cr.stroke()
    cr.set_line_width(lw)
    cr.move_to(ix, fy + n * 0.012)
    cr.line_to(ix, fy + fh - n * 0.012)
    cr.set_source_rgb(*grey(0.93))
    cr.stroke()

    img = np.asarray(style.cairo_to_pil(surface), dtype=np.float32) / 255.0
    return img


def fader_handle(hover):
    """The bpm fader's thumb, HANDLE_SIZE square, RGBA."""
    n = HANDLE_SIZE * SUPERSAMPLE
    cap = _cap_layer(n, hover)
    alpha = cap[..., 3]

    # shadow: down and right, away from the light
    off = int(round(n * 0.035))
    shadow_a = np.zeros_like(alpha)
    shadow_a[off:, off:] = alpha[:-off, :-off]
    shadow_a = _blur(shadow_a, int(n * 0.025)) * 0.70
    shadow = np.zeros(cap.shape, dtype=np.float32)
    shadow[..., 3] = shadow_a
    out = _over(cap, shadow)

    if hover:
        # a soft light halo round the cap
        halo = _blur(alpha, int(n * 0.03)) * 0.45
        glow = np.ones(cap.shape, dtype=np.float32)
        glow[..., 3] = halo
        out = _over(out, glow)

    img = Image.fromarray(np.clip(out * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGBA")
    return img.reduce(SUPERSAMPLE)
