"""Filmstrip knobs: a knob seen from straight above, lit by the house light from the upper left.

A knob is a height field and an albedo over its own, turning, coordinates. Each frame turns them,
works out the surface normals and shades them with a light that does not turn. Whatever depends only
on the distance from the centre (the cap's dome, the cap's shadow on the skirt, the drop shadow on
the face) is therefore the same in every frame; only the flutes and the pointer marks move, and the
highlights stay where the light puts them.

All lengths of a KnobDesign are fractions of the skirt radius R, except the canvas numbers, which
are output pixels. Frames are drawn `SUPERSAMPLE` times larger and filtered down.
"""
import math
from dataclasses import dataclass

import cairo
import numpy as np
from PIL import Image

from artlib import style

SUPERSAMPLE = 4
FRAMES = 127
SWEEP_DEG = 300.0

# Towards the light, in image coordinates (x right, y down, z out of the screen): upper left, 45 degrees up.
_LIGHT = np.array([style.LIGHT_DIR[0], style.LIGHT_DIR[1], 1.0])
_LIGHT /= np.linalg.norm(_LIGHT)
_HALF = _LIGHT + np.array([0.0, 0.0, 1.0])
_HALF /= np.linalg.norm(_HALF)
_TAN_ELEVATION = _LIGHT[2] / math.hypot(_LIGHT[0], _LIGHT[1])


def frame_angle(frame):
    """Rotation of a frame in degrees, clockwise from straight up: -150 at 0, 0 at 63, +150 at 126."""
    return -SWEEP_DEG / 2 + SWEEP_DEG * frame / (FRAMES - 1)


@dataclass(frozen=True)
class Mark:
    """A painted line along the pointer's direction, from radius r0 to r1 (r0 == r1 gives a dot)."""
    r0: float
    r1: float
    width: float
    colour: int
    depth: float = 0.0      # sunk this deep into the surface (fraction of R); 0 for plain paint


@dataclass(frozen=True)
class KnobDesign:
    """One knob and where it sits on its canvas: a cream cap on a dark skirt whose outer band is fluted."""
    width: int                 # output canvas, pixels
    height: int
    cx: float                  # knob centre on the canvas, pixels
    cy: float
    radius: float              # skirt radius R, pixels
    cap_radius: float = 0.72   # cream cap
    cap_height: float = 0.30   # cap top above the face at its rim
    cap_dome: float = 0.05     # extra height at the cap's centre
    cap_fillet: float = 0.07   # rounded cap edge
    cap_colour: int = style.CREAM
    cap_exposure: float = 0.955  # the dome's highlights add about this much: the cap reads as cap_colour
    skirt_inner_height: float = 0.16
    skirt_outer_height: float = 0.10
    skirt_fillet: float = 0.06
    skirt_colour: int = 0x1A1814
    flutes: int = 40           # radial grooves on the skirt's outer band
    flute_depth: float = 0.035
    flute_band: float = 0.82   # grooves start at this radius
    flute_sharpness: float = 1.0  # 1 rounded; larger makes narrow grooves between flat lands
    scallop: float = 0.012     # how far the grooves notch the outline
    marks: tuple = ()          # Marks that turn with the knob
    shadow_offset: float = 0.10  # drop shadow, fraction of R along the light
    shadow_blur: float = 0.09
    shadow_alpha: float = 0.62
    contact_alpha: float = 0.55
    cap_spec: float = 0.22
    cap_sheen: float = 0.10    # the soft reflection of the light on the cap's dome
    skirt_spec: float = 0.30

    @property
    def scale(self):
        return self.radius * SUPERSAMPLE  # supersampled pixels per unit of R


# -- geometry ----------------------------------------------------------------------------------

def _grid(design, box):
    """Coordinates (units of R) of the supersampled pixel centres in box = (x0, y0, x1, y1) (SS px)."""
    x0, y0, x1, y1 = box
    s = design.scale
    xs = ((np.arange(x0, x1, dtype=np.float64) + 0.5) / SUPERSAMPLE - design.cx) * SUPERSAMPLE / s
    ys = ((np.arange(y0, y1, dtype=np.float64) + 0.5) / SUPERSAMPLE - design.cy) * SUPERSAMPLE / s
    return np.meshgrid(xs, ys)


def _fillet(r, edge, f):
    """Drop of a quarter-round edge of radius f ending at `edge`, and its derivative d(drop)/dr."""
    t = np.clip(r - (edge - f), 0.0, f)
    root = np.sqrt(np.maximum(f * f - t * t, 1e-12))
    drop = f - root
    slope = np.where(t > 0, t / root, 0.0)
    return drop, np.minimum(slope, 8.0)


def radial_profile(d, r):
    """Height and dh/dr of the turning-invariant body at radius r (units of R)."""
    rc = d.cap_radius
    cap = r <= rc
    h_cap = d.cap_height + d.cap_dome * (1.0 - (r / rc) ** 2)
    dh_cap = -2.0 * d.cap_dome * r / rc ** 2
    drop, ddrop = _fillet(r, rc, d.cap_fillet)
    h_cap, dh_cap = h_cap - drop, dh_cap - ddrop

    k = (d.skirt_outer_height - d.skirt_inner_height) / (1.0 - rc)
    h_sk = d.skirt_inner_height + k * (r - rc)
    dh_sk = np.full_like(r, k)
    drop, ddrop = _fillet(r, 1.0, d.skirt_fillet)
    h_sk, dh_sk = h_sk - drop, dh_sk - ddrop
    return np.where(cap, h_cap, h_sk), np.where(cap, dh_cap, dh_sk)


def _flute_field(d, r, theta):
    """Groove depth (<= 0) on the skirt's outer band, in turning coordinates."""
    if d.flutes <= 0:
        return np.zeros_like(r)
    wave = 0.5 * (1.0 + np.cos(d.flutes * theta))          # 1 on a land, 0 in a groove
    wave = wave ** (1.0 / d.flute_sharpness)
    band = np.clip((r - d.flute_band) / 0.06, 0.0, 1.0)
    band = band * band * (3 - 2 * band)
    skirt = r > d.cap_radius + 0.005
    return np.where(skirt, -(1.0 - wave) * d.flute_depth * band, 0.0)


def _outline(d, theta):
    """Outer radius of the skirt at each turning angle (grooves notch it slightly)."""
    if d.flutes <= 0 or d.scallop <= 0:
        return 1.0
    wave = 0.5 * (1.0 + np.cos(d.flutes * theta))
    wave = wave ** (1.0 / d.flute_sharpness)
    return 1.0 - d.scallop * (1.0 - wave)


# -- painted marks, drawn with cairo in turning coordinates --------------------------------------

def _draw_marks(design, box, phi_deg):
    """Coverage (0..1) and premultiplied colour of the marks turned by phi_deg, and how deep they are sunk."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    colour = np.zeros((h, w, 3))
    cover = np.zeros((h, w))
    depth = np.zeros((h, w))
    for item in design.marks:
        surf = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
        cr = cairo.Context(surf)
        cr.set_antialias(cairo.ANTIALIAS_GOOD)
        cr.translate(design.cx * SUPERSAMPLE - x0, design.cy * SUPERSAMPLE - y0)
        cr.scale(design.scale, design.scale)
        cr.rotate(math.radians(phi_deg))
        cr.set_line_width(item.width)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.move_to(0, -item.r0)
        cr.line_to(0, -item.r1)
        cr.stroke()
        surf.flush()
        stride = surf.get_stride()
        a = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w] / 255.0
        col = np.array(style.rgb(item.colour))
        colour = colour * (1 - a[..., None]) + col * a[..., None]
        cover = cover + a * (1 - cover)
        if item.depth:
            depth = np.maximum(depth, a * item.depth)
    return cover, colour, depth


def _blur3(a):
    """A small binomial blur (1 2 1 twice), so engraved edges have slopes instead of cliffs."""
    for axis in (0, 1):
        p = np.pad(a, [(1, 1) if k == axis else (0, 0) for k in range(2)], mode="edge")
        if axis == 0:
            a = 0.25 * p[:-2] + 0.5 * p[1:-1] + 0.25 * p[2:]
        else:
            a = 0.25 * p[:, :-2] + 0.5 * p[:, 1:-1] + 0.25 * p[:, 2:]
    return a


# -- the static layers --------------------------------------------------------------------------

def _erfc_profile(x):
    erf = np.vectorize(math.erf)
    table_x = np.linspace(-6, 6, 2401)
    table = 1.0 - erf(table_x)
    return np.interp(x, table_x, table)


def drop_shadow(design):
    """Alpha of the knob's shadow on the face, over the whole supersampled canvas."""
    W, H = design.width * SUPERSAMPLE, design.height * SUPERSAMPLE
    u, v = _grid(design, (0, 0, W, H))
    off = design.shadow_offset
    du, dv = -style.LIGHT_DIR[0] * off, -style.LIGHT_DIR[1] * off
    r_far = np.hypot(u - du, v - dv)
    sig = design.shadow_blur
    far = 0.5 * _erfc_profile((r_far - 1.0) / (math.sqrt(2) * sig)) * design.shadow_alpha
    far *= np.clip((1.0 + 3.2 * sig - r_far) / (0.6 * sig), 0.0, 1.0)  # a hard end, past the visible tail
    r_near = np.hypot(u - du * 0.2, v - dv * 0.2)
    sig2 = 0.02
    near = 0.5 * _erfc_profile((r_near - 1.0) / (math.sqrt(2) * sig2)) * design.contact_alpha
    near *= np.clip((1.0 + 3.2 * sig2 - r_near) / (0.6 * sig2), 0.0, 1.0)
    return 1.0 - (1.0 - far) * (1.0 - near)


def _cap_cast_shadow(design, u, v, r, h):
    """How much of the light reaches the skirt past the cap (1 lit, 0 shadowed); turning-invariant."""
    rc = design.cap_radius
    lx, ly = style.LIGHT_DIR
    # distance along the light's horizontal direction to the cap's edge
    b = u * lx + v * ly
    c = r * r - rc * rc
    disc = b * b - c
    t = -b - np.sqrt(np.maximum(disc, 0.0))
    blocker = np.where((disc > 0) & (t > 0), t, np.inf)
    top = design.cap_height - design.cap_fillet * 0.5
    need = (top - h) / _TAN_ELEVATION        # how far the cap edge may be and still cast onto this point
    finite = np.isfinite(blocker)
    near = np.where(finite, blocker, 0.0)
    soft = 0.05 + 0.35 * near
    lit = np.where(finite, np.clip((near - need) / soft + 0.5, 0.0, 1.0), 1.0)
    return np.where(r > rc, 0.45 + 0.55 * lit, 1.0)


# -- shading ------------------------------------------------------------------------------------

def knob_box(design):
    """Supersampled pixel box that holds the knob body."""
    s = SUPERSAMPLE
    rad = design.radius * 1.03 + 2
    x0 = max(0, int(math.floor((design.cx - rad) * s)))
    y0 = max(0, int(math.floor((design.cy - rad) * s)))
    x1 = min(design.width * s, int(math.ceil((design.cx + rad) * s)))
    y1 = min(design.height * s, int(math.ceil((design.cy + rad) * s)))
    return x0, y0, x1, y1


class KnobBody:
    """Renders the knob body at any rotation; keeps everything that does not turn."""

    def __init__(self, design):
        d = self.design = design
        self.box = knob_box(d)
        u, v = _grid(d, self.box)
        self.r = r = np.hypot(u, v)
        self.theta = np.arctan2(u, -v)              # clockwise from up
        h, dh = radial_profile(d, r)
        inv = 1.0 / np.maximum(r, 1e-9)
        self.gx, self.gy = dh * u * inv, dh * v * inv
        self.cap = cap = r <= d.cap_radius
        cap_rgb = np.array(style.rgb(d.cap_colour)) * d.cap_exposure
        self.base = np.where(cap[..., None], cap_rgb, np.array(style.rgb(d.skirt_colour)))
        self.shadow = _cap_cast_shadow(d, u, v, r, h)
        # a little ambient occlusion where the skirt meets the cap wall
        self.ao = 1.0 - 0.35 * np.exp(-np.maximum(r - d.cap_radius, 0.0) / 0.05) * (~cap)
        self.ambient = np.where(cap, 0.42, 0.50)
        self.sharp = np.where(cap, 90.0, 30.0)
        self.spec_strength = np.where(cap, d.cap_spec, d.skirt_spec)
        # the light's broad reflection sits up-left on the dome and never moves
        lx, ly = style.LIGHT_DIR
        off = 0.38 * d.cap_radius
        sheen = np.exp(-((u - lx * off) ** 2 + (v - ly * off) ** 2) / (2 * (0.42 * d.cap_radius) ** 2))
        self.sheen = d.cap_sheen * sheen * cap * self.shadow

    def render(self, phi_deg):
        """Premultiplied RGBA (float, supersampled) of the body inside self.box, turned by phi_deg."""
        d = self.design
        local = self.theta - math.radians(phi_deg)  # turning coordinates
        flute = _flute_field(d, self.r, local)
        cover, mark_col, engraving = _draw_marks(d, self.box, phi_deg)
        detail = flute - _blur3(_blur3(engraving))

        # gradient: the radial body analytically, the small details by differences
        ddy, ddx = np.gradient(detail)
        gx = self.gx + ddx * d.scale
        gy = self.gy + ddy * d.scale
        norm = 1.0 / np.sqrt(gx * gx + gy * gy + 1.0)
        n = (-gx * norm, -gy * norm, norm)
        ndl = np.clip(n[0] * _LIGHT[0] + n[1] * _LIGHT[1] + n[2] * _LIGHT[2], 0.0, None) / _LIGHT[2]  # 1 when flat
        ndh = np.clip(n[0] * _HALF[0] + n[1] * _HALF[1] + n[2] * _HALF[2], 0.0, None)

        albedo = self.base * (1 - cover[..., None]) + mark_col
        ao = self.ao * (1.0 + 6.0 * np.minimum(flute, 0.0))  # grooves are darker inside
        light = (self.ambient + (1 - self.ambient) * ndl * self.shadow) * ao
        rgb = albedo * light[..., None]
        painted_skirt = (cover > 0.5) & ~self.cap
        strength = self.spec_strength * np.where(painted_skirt, 0.8, 1.0)
        spec = strength * (ndh ** self.sharp + 0.25 * ndh ** (self.sharp / 8)) * self.shadow
        rgb = rgb + (spec + self.sheen)[..., None]

        alpha = (self.r <= _outline(d, local)).astype(np.float64)
        return np.concatenate([np.clip(rgb, 0.0, 1.0) * alpha[..., None], alpha[..., None]], axis=-1)


# -- composing and filtering ---------------------------------------------------------------------

def filter_down(prem):
    """Supersampled premultiplied RGBA (float) -> float RGBA at 1/SUPERSAMPLE size, Lanczos-filtered."""
    h, w = prem.shape[0] // SUPERSAMPLE, prem.shape[1] // SUPERSAMPLE
    chans = []
    for k in range(4):
        im = Image.fromarray(np.ascontiguousarray(prem[..., k], dtype=np.float32), "F")
        chans.append(np.asarray(im.resize((w, h), Image.Resampling.LANCZOS), dtype=np.float64))
    return np.stack(chans, axis=-1)


def to_image(p):
    """Filtered premultiplied RGBA (float) -> RGBA image.

    Alpha below half a level becomes exactly transparent, with black colour, so the surroundings
    compress to nothing.
    """
    # colour from the filtered values before clamping, so that ringing scales colour and alpha alike
    raw_a = p[..., 3]
    a8 = np.round(np.clip(raw_a, 0.0, 1.0) * 255.0)
    rgb = p[..., :3] / np.maximum(raw_a, 1e-6)[..., None]
    rgb8 = np.round(np.clip(rgb, 0.0, 1.0) * 255.0)
    rgb8 = np.where(a8[..., None] > 0, rgb8, 0.0)
    return Image.fromarray(np.concatenate([rgb8, a8[..., None]], axis=-1).astype(np.uint8), "RGBA")


class FrameComposer:
    """Puts a turning body over a fixed underlay and filters the result down.

    The filter is linear, so the underlay is filtered once; each frame filters only what the body
    changes, over the body's box widened by the filter's reach.
    """

    REACH = 7 * SUPERSAMPLE  # more than the Lanczos-3 support, in supersampled pixels

    def __init__(self, under, box):
        self.under = under
        self.base = filter_down(under)
        H, W = under.shape[:2]
        x0, y0, x1, y1 = box
        s = SUPERSAMPLE
        self.box = box
        self.wide = (max(0, (x0 - self.REACH) // s * s), max(0, (y0 - self.REACH) // s * s),
                     min(W, -(-(x1 + self.REACH) // s) * s), min(H, -(-(y1 + self.REACH) // s) * s))

    def frame(self, body):
        x0, y0, x1, y1 = self.box
        wx0, wy0, wx1, wy1 = self.wide
        delta = np.zeros((wy1 - wy0, wx1 - wx0, 4))
        under = self.under[y0:y1, x0:x1]
        delta[y0 - wy0:y1 - wy0, x0 - wx0:x1 - wx0] = body - under * body[..., 3:4]
        out = self.base.copy()
        s = SUPERSAMPLE
        out[wy0 // s:wy1 // s, wx0 // s:wx1 // s] += filter_down(delta)
        return to_image(out)


def shadow_layer(design):
    """Premultiplied RGBA of the drop shadow alone (black at the shadow's alpha)."""
    a = drop_shadow(design)
    out = np.zeros(a.shape + (4,))
    out[..., 3] = a
    return out


def over(top, bottom):
    """Premultiplied top over bottom, same size."""
    return top + bottom * (1.0 - top[..., 3:4])
