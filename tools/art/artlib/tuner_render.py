"""Drawing by distance fields: shapes, bevels and glows on supersampled premultiplied layers.

Every shape is a signed distance (negative inside) evaluated on a grid of sample points, so the
same shape renders at any resolution and lands on the same place: the background's LED sockets
and the LED film strips come from one function each, evaluated on different grids.
"""
import math

import numpy as np
from PIL import Image, ImageDraw

from . import style

LIGHT = np.array(style.LIGHT_DIR, dtype=np.float32)  # towards the light (upper left)


def colour(hex_colour):
    return np.array(style.rgb(hex_colour), dtype=np.float32)


def mix(a, b, t):
    return a + (b - a) * t


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


class Grid:
    """Sample points of an image: pixel (i, j) at supersampling ss sits at world
    (x0 + (j + 0.5) / ss * step_x, y0 + (i + 0.5) / ss * step_y)."""

    def __init__(self, width, height, ss=4, x0=0.0, y0=0.0, step_x=1.0, step_y=1.0):
        self.width, self.height, self.ss = width, height, ss
        self.step_x, self.step_y = step_x / ss, step_y / ss
        xs = x0 + (np.arange(width * ss, dtype=np.float64) + 0.5) * self.step_x
        ys = y0 + (np.arange(height * ss, dtype=np.float64) + 0.5) * self.step_y
        self.X, self.Y = np.meshgrid(xs.astype(np.float32), ys.astype(np.float32))
        self.px = 0.5 * (self.step_x + self.step_y)  # one sample, in world units

    @staticmethod
    def over_rect(rect, width, height, ss=4):
        """A grid whose image of width x height pixels is stretched over rect (world units)."""
        x, y, w, h = rect
        return Grid(width, height, ss, x, y, w / width, h / height)

    def window(self, x0, y0, x1, y1):
        """The part of this grid whose samples fall inside world (x0, y0)-(x1, y1)."""
        return _Window(self, x0, y0, x1, y1)

    def layer(self):
        return np.zeros((self.height * self.ss, self.width * self.ss, 4), dtype=np.float32)

    def normal(self, d):
        """Unit gradient of a distance field (points outwards)."""
        gy, gx = np.gradient(d, self.step_y, self.step_x)
        n = np.hypot(gx, gy) + 1e-6
        return gx / n, gy / n

    def cover(self, d, soft=1.0):
        """Antialiased inside-coverage of a distance field."""
        return np.clip(0.5 - d / (self.px * soft), 0.0, 1.0)

    def downsample(self, layer):
        s = self.ss
        h, w = layer.shape[0] // s, layer.shape[1] // s
        return layer.reshape(h, s, w, s, layer.shape[2]).mean(axis=(1, 3))


class _Window:
    """A rectangular slice of a grid: same steps, its own sample arrays; .sl indexes layers."""

    def __init__(self, g, x0, y0, x1, y1):
        xs, ys = g.X[0], g.Y[:, 0]
        j0, j1 = np.searchsorted(xs, x0), np.searchsorted(xs, x1)
        i0, i1 = np.searchsorted(ys, y0), np.searchsorted(ys, y1)
        self.sl = (slice(i0, i1), slice(j0, j1))
        self.X, self.Y = g.X[self.sl], g.Y[self.sl]
        self.step_x, self.step_y, self.px, self.ss = g.step_x, g.step_y, g.px, g.ss

    normal = Grid.normal
    cover = Grid.cover

    def layer(self):
        return np.zeros(self.X.shape + (4,), dtype=np.float32)


# -- distance fields -------------------------------------------------------------------------------

def rotate(X, Y, cx, cy, angle):
    """World -> local coordinates of a shape centred at (cx, cy) turned clockwise by angle."""
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = X - cx, Y - cy
    return dx * c + dy * s, -dx * s + dy * c


def sd_round_rect(X, Y, cx, cy, hw, hh, r, angle=0.0):
    u, v = rotate(X, Y, cx, cy, angle)
    qx = np.abs(u) - hw + r
    qy = np.abs(v) - hh + r
    out = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return out + np.minimum(np.maximum(qx, qy), 0) - r


def sd_circle(X, Y, cx, cy, r):
    return np.hypot(X - cx, Y - cy) - r


def sd_segment(X, Y, ax, ay, bx, by, r):
    """A capsule: the segment a-b thickened by r."""
    pax, pay = X - ax, Y - ay
    bax, bay = bx - ax, by - ay
    h = np.clip((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0, 1.0)
    return np.hypot(pax - bax * h, pay - bay * h) - r


def sd_polygon(X, Y, pts, r=0.0):
    """A convex or concave polygon (list of points), corners rounded by r (grows it by r)."""
    d = None
    inside = np.zeros(X.shape, dtype=bool)
    n = len(pts)
    for k in range(n):
        ax, ay = pts[k]
        bx, by = pts[(k + 1) % n]
        seg = sd_segment(X, Y, ax, ay, bx, by, 0.0)
        d = seg if d is None else np.minimum(d, seg)
        crosses = ((ay > Y) != (by > Y)) & (X < (bx - ax) * (Y - ay) / (by - ay + 1e-12) + ax)
        inside ^= crosses
    return np.where(inside, -d, d) - r


def sd_arc_band(X, Y, cx, cy, radius, half_width, half_angle):
    """A band along a circle of the given radius, from -half_angle to +half_angle (measured from
    straight up, clockwise), with round ends."""
    dx, dy = X - cx, Y - cy
    rr = np.hypot(dx, dy)
    ang = np.arctan2(dx, -dy)
    along = (np.abs(ang) - half_angle) * radius  # beyond the end, measured along the arc
    across = np.abs(rr - radius)
    qx = along + half_width
    qy = across
    out = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return out + np.minimum(np.maximum(qx, qy), 0) - half_width


# -- compositing -----------------------------------------------------------------------------------

def over(layer, rgb, alpha):
    """Paint straight colour rgb (3-vector or h x w x 3) with coverage alpha over a premultiplied
    layer."""
    a = alpha[..., None]
    rgb = np.asarray(rgb, dtype=np.float32)
    layer[..., :3] = rgb * a + layer[..., :3] * (1.0 - a)
    layer[..., 3:4] = a + layer[..., 3:4] * (1.0 - a)


def shade(layer, amount, mask):
    """Lighten (amount > 0, towards white) or darken (amount < 0, towards black) what is painted,
    where mask says."""
    m = (amount * mask)[..., None]
    lighter = np.maximum(m, 0.0)
    darker = np.maximum(-m, 0.0)
    a = layer[..., 3:4]
    layer[..., :3] = layer[..., :3] * (1.0 - darker)
    layer[..., :3] = layer[..., :3] + (a - layer[..., :3]) * lighter


def to_image(premul, mode="RGBA"):
    """Premultiplied float layer (0..1) -> PIL image, un-premultiplied."""
    a = premul[..., 3:4]
    rgb = np.where(a > 1e-6, premul[..., :3] / np.maximum(a, 1e-6), 0.0)
    if mode == "RGB":
        out = np.clip(premul[..., :3] * 255.0 + 0.5, 0, 255).astype(np.uint8)
        return Image.fromarray(out, "RGB")
    out = np.concatenate([np.clip(rgb, 0.0, 1.0), np.clip(a, 0.0, 1.0)], axis=2)
    return Image.fromarray(np.clip(out * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def blur(a, sigma):
    """Gaussian-like blur of a 2-D float array: three box passes each way (edges clamp)."""
    if sigma <= 0:
        return a
    # three boxes of width w have the variance of a gaussian of sigma when w^2 = 4 sigma^2 + 1
    rad = max(1, int(round((math.sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)))
    for axis in (0, 1):
        for _ in range(3):
            a = _box(a, rad, axis)
    return a


def _box(a, rad, axis):
    pad = [(0, 0), (0, 0)]
    pad[axis] = (rad + 1, rad)
    p = np.pad(a, pad, mode="edge").astype(np.float64)
    c = np.cumsum(p, axis=axis)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * rad + 1, 2 * rad + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * rad + 1)).astype(np.float32)


# -- lettering -------------------------------------------------------------------------------------

def text_mask(text, font, tracking=0.0):
    """Coverage of a line of text set in a PIL font, letters spaced by tracking (in pixels), as a
    float array with its ink origin: (mask, left, baseline)."""
    widths = [font.getlength(ch) for ch in text]
    total = sum(widths) + tracking * (len(text) - 1)
    ascent, descent = font.getmetrics()
    pad = int(ascent * 0.3) + 4
    w = int(math.ceil(total)) + 2 * pad
    h = ascent + descent + 2 * pad
    img = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(img)
    x = float(pad)
    for ch, cw in zip(text, widths):
        draw.text((x, pad + ascent), ch, font=font, fill=255, anchor="ls")
        x += cw + tracking
    return np.asarray(img, dtype=np.float32) / 255.0, pad, pad + ascent, total


def place_text(shape, text, font, cx, baseline, ss, tracking=0.0, angle=0.0):
    """Coverage of text centred on cx with its baseline at baseline (world units of a grid with
    step 1 / ss), turned clockwise by angle about that point, on a layer of the given shape:
    returns (slices into the layer, coverage there)."""
    mask, left, base, total = text_mask(text, font, tracking)
    img = Image.fromarray(np.clip(mask * 255 + 0.5, 0, 255).astype(np.uint8), "L")
    ox, oy = left + total / 2.0, float(base)  # pivot inside the mask
    if angle:
        img = img.rotate(-math.degrees(angle), resample=Image.BICUBIC, center=(ox, oy))
    mask = np.asarray(img, dtype=np.float32) / 255.0
    tx = int(round(cx * ss - ox))
    ty = int(round(baseline * ss - oy))
    h, w = mask.shape
    y0, x0 = max(ty, 0), max(tx, 0)
    y1, x1 = min(ty + h, shape[0]), min(tx + w, shape[1])
    return (slice(y0, y1), slice(x0, x1)), mask[y0 - ty:y1 - ty, x0 - tx:x1 - tx]
