"""The tuner's lamps: LED lenses, the in-tune arrow and their sockets, drawn in background pixels.

A lens is painted by one function at any light level, on any grid: the background evaluates it
dark on its own grid, each film-strip frame on a grid stretched over the LED's rectangle, so a
lit frame covers its socket exactly.
"""
import math

import numpy as np

from . import style
from . import tuner_layout as lay
from .tuner_render import LIGHT, colour, mix, over, rotate, sd_polygon, sd_round_rect, smoothstep

# Lens of every LED: a rounded bar along the arc (background pixels).
LENS_HALF_LENGTH = 19.5
LENS_HALF_THICK = 7.5
LENS_CORNER = 5.0
SOCKET_GAP = 2.6           # socket recess beyond the lens
GLOW_REACH = 7.0           # the glow has faded by here (stays inside the LED's rectangle)

# Light levels of the four film-strip frames, dark to fully lit.
FRAME_LEVELS = (0.0, 0.38, 0.7, 1.0)


class Family:
    """Colours of one kind of lamp: unlit glass, lit body, hot core, halo."""

    def __init__(self, dark, lit, hot, halo):
        self.dark, self.lit, self.hot, self.halo = (colour(c) for c in (dark, lit, hot, halo))


RED = Family(0x240807, style.RED, 0xFF9E86, 0xFF3A2A)
AMBER = Family(0x261806, style.AMBER, 0xFFEBC0, 0xFF9A1A)
WHITE = Family(0x25231D, 0xF4E6BE, 0xFFFDF4, 0xFFE3A0)   # the centre: warm white


def led_family(i):
    k = abs(i - 10)
    return WHITE if k == 0 else (AMBER if k <= 3 else RED)


def _glass(d, u, v, half_len, half_thick, fam, level):
    """Colour of a lit or dark glass lens at local coordinates (u along, v across, v < 0 up)."""
    depth = np.clip(-d / half_thick, 0.0, 1.0)              # 0 at the rim, 1 along the middle
    # dark glass: deep at the rim, a little clearer inside, light refracted to the lower right
    body = fam.dark[None, None, :] * (0.55 + 0.6 * depth[..., None] ** 0.6)
    refract = np.clip(0.5 * u / half_len + 0.9 * v / half_thick, 0.0, 1.0) * (1.0 - depth) ** 0.5
    body = body + (fam.lit * 0.07)[None, None, :] * refract[..., None]
    # lit: a hot core fading to the lamp colour at the rim
    core = np.exp(-((u / (half_len * 0.75)) ** 2) * 1.3) * depth ** 0.8
    lit = mix(fam.lit[None, None, :], fam.hot[None, None, :], (core ** 1.1)[..., None])
    col = mix(body, lit, level)
    # rim: a thin darker edge where the lens meets its bezel
    col = col * (1.0 - 0.45 * np.exp(np.minimum(d, 0.0) / 0.9)[..., None] * (1.0 - level))
    # the window light: a soft streak along the upper edge, strongest towards the left
    along = smoothstep(-half_len, -half_len + 5.0, u) * smoothstep(half_len, half_len - 9.0, u)
    streak = np.exp(-(((v + 0.52 * half_thick) / (0.2 * half_thick)) ** 2)) * along
    streak = streak * (0.75 - 0.35 * u / half_len)
    spot = np.exp(-(((u + 0.62 * half_len) / (0.16 * half_len)) ** 2)
                  - (((v + 0.38 * half_thick) / (0.3 * half_thick)) ** 2))
    spec = np.clip(0.24 * streak + 0.42 * spot, 0.0, 1.0) * (1.0 - 0.55 * level)
    return col + (1.0 - col) * spec[..., None]


def _halo(g, d, fam, level, rect):
    """The glow around a lit lamp, faded to nothing before the edge of its rectangle."""
    if level <= 0:
        return None
    out = np.maximum(d, 0.0)
    a = 0.8 * np.exp(-out / 2.2) + 0.35 * np.exp(-((out / 4.6) ** 2))
    a = a * smoothstep(GLOW_REACH, GLOW_REACH * 0.45, out)
    if rect is not None:
        x, y, w, h = rect
        edge = np.minimum(np.minimum(g.X - x, x + w - g.X), np.minimum(g.Y - y, y + h - g.Y))
        a = a * smoothstep(0.0, 3.0, edge)
    return np.clip(a * level, 0.0, 1.0)


def paint_led(g, layer, i, level, rect=None):
    """LED i at light level 0..1 onto a layer of grid g (background pixels as world units).
    rect, when given, bounds the glow (the LED's own rectangle)."""
    cx, cy = lay.led_centre(i)
    ang = lay.led_angle(i)
    fam = led_family(i)
    d = sd_round_rect(g.X, g.Y, cx, cy, LENS_HALF_LENGTH, LENS_HALF_THICK, LENS_CORNER, ang)
    u, v = rotate(g.X, g.Y, cx, cy, ang)
    halo = _halo(g, d, fam, level, rect)
    if halo is not None:
        over(layer, fam.halo, halo)
    over(layer, _glass(d, u, v, LENS_HALF_LENGTH, LENS_HALF_THICK, fam, level), g.cover(d))


def led_socket_sd(g, i):
    cx, cy = lay.led_centre(i)
    return sd_round_rect(g.X, g.Y, cx, cy, LENS_HALF_LENGTH + SOCKET_GAP,
                         LENS_HALF_THICK + SOCKET_GAP, LENS_CORNER + SOCKET_GAP, lay.led_angle(i))


# -- the in-tune arrow -----------------------------------------------------------------------------

ARROW_TIP_Y = 255.0
ARROW_BASE_Y = 277.0
ARROW_HALF_W = 9.0
ARROW_ROUND = 1.6


def arrow_sd(g, grow=0.0):
    cx = lay.led_centre(10)[0]
    r = ARROW_ROUND
    pts = [(cx, ARROW_TIP_Y + 2.2 * r), (cx + ARROW_HALF_W - r * 1.2, ARROW_BASE_Y - r),
           (cx - ARROW_HALF_W + r * 1.2, ARROW_BASE_Y - r)]
    return sd_polygon(g.X, g.Y, pts, r + grow)


def paint_arrow(g, layer, level, rect=None):
    """The in-tune arrow at light level 0..1, red like the outer LEDs."""
    fam = RED
    cx = lay.led_centre(10)[0]
    d = arrow_sd(g)
    mid_y = 0.5 * (ARROW_TIP_Y + ARROW_BASE_Y)
    half = 0.5 * (ARROW_BASE_Y - ARROW_TIP_Y)
    depth = np.clip(-d / 4.0, 0.0, 1.0)
    body = fam.dark[None, None, :] * (0.55 + 0.6 * depth[..., None] ** 0.6)
    core = np.exp(-(((g.Y - mid_y - 2.5) / (half * 0.8)) ** 2) - ((g.X - cx) / 5.0) ** 2) * depth
    lit = mix(fam.lit[None, None, :], fam.hot[None, None, :], (0.8 * core ** 2)[..., None])
    col = mix(body, lit, level)
    col = col * (1.0 - 0.45 * np.exp(np.minimum(d, 0.0) / 0.9)[..., None] * (1.0 - level))
    # light on the upper-left facet
    facet = np.exp(-(((g.X - (cx - 3.2)) / 2.2) ** 2) - (((g.Y - (mid_y - 1.5)) / 6.0) ** 2))
    col = col + (1.0 - col) * (0.45 * facet * (1.0 - 0.75 * level))[..., None]
    halo = _halo(g, d, fam, level, rect)
    if halo is not None:
        over(layer, fam.halo, halo)
    over(layer, col, g.cover(d))


def recess_light(g, d, width, floor=0.35):
    """Multiplier for a face pierced by a recess of distance field d: darker floor, the upper
    left wall in shadow, the lower right wall catching the light, a bright lower-right lip."""
    nx, ny = g.normal(d)
    facing = -(nx * LIGHT[0] + ny * LIGHT[1])         # inner wall normal points inwards
    wall = smoothstep(-width, -width * 0.3, d) * smoothstep(0.6, -0.2, d)
    lip = np.exp(-((d - 0.5) / 0.7) ** 2)
    inside = smoothstep(0.5, -0.5, d)
    m = 1.0 - inside * (1.0 - floor)
    m = m * (1.0 + 1.3 * wall * np.maximum(facing, 0.0)) * (1.0 - 0.55 * wall * np.maximum(-facing, 0.0))
    m = m * (1.0 + 0.9 * lip * np.maximum(facing, 0.0)) * (1.0 - 0.35 * lip * np.maximum(-facing, 0.0))
    return m


def cast_shadow(g, d, reach, strength):
    """Soft shadow thrown onto a recess floor by its upper-left wall."""
    off = reach / math.sqrt(2.0)
    # how far inside the recess the point is, measured back towards the light
    dl = np.roll(np.roll(d, int(round(off / g.step_y)), axis=0), int(round(off / g.step_x)), axis=1)
    s = smoothstep(-reach, reach * 0.6, dl) * smoothstep(0.5, -0.5, d)
    return 1.0 - strength * s

