"""The printed 0-10 scale around the gain knob: ticks drawn with cairo, numerals in Montserrat via PIL.

The print does not turn; it is drawn once, supersampled, as a premultiplied RGBA layer under the knob.
"""
import math
from dataclasses import dataclass

import cairo
import numpy as np
from PIL import Image, ImageDraw

from artlib import fonts, style
from artlib.knob_render import SUPERSAMPLE, SWEEP_DEG


@dataclass(frozen=True)
class ScaleDesign:
    cx: float                 # centre, output pixels
    cy: float
    major_in: float           # tick radii, output pixels
    major_out: float
    minor_in: float
    minor_out: float
    major_width: float
    minor_width: float
    numeral_radius: float     # centre of each numeral's box
    numeral_size: float       # font size, output pixels
    steps: int = 10           # numbered positions 0..steps
    minor_per_step: int = 4
    arc_radius: float = 0.0   # a thin arc joining the tick roots (0: none)
    arc_width: float = 0.0
    major_colour: int = style.CREAM
    minor_colour: int = style.WARM_GREY
    numeral_colour: int = style.CREAM
    numeral_weight: str = "Medium"


def _angle(step_fraction):
    """Clockwise from up, radians, for a position 0..1 along the sweep."""
    return math.radians(-SWEEP_DEG / 2 + SWEEP_DEG * step_fraction)


def ink(width, height, draw):
    """Coverage of whatever `draw(cr)` strokes, on a supersampled A8 surface."""
    surf = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    cr = cairo.Context(surf)
    cr.set_antialias(cairo.ANTIALIAS_GOOD)
    cr.scale(SUPERSAMPLE, SUPERSAMPLE)
    draw(cr)
    surf.flush()
    stride = surf.get_stride()
    return np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(height, stride)[:, :width] / 255.0


def scale_layer(width, height, d):
    """Premultiplied RGBA float array (supersampled) of the printed scale."""
    W, H = width * SUPERSAMPLE, height * SUPERSAMPLE
    layers = []  # (coverage, colour), painted in order

    def ticks(cr, radius_in, radius_out, line_width, which):
        cr.set_line_width(line_width)
        cr.set_line_cap(cairo.LINE_CAP_BUTT)
        total = d.steps * d.minor_per_step
        for i in range(total + 1):
            major = i % d.minor_per_step == 0
            if major != which:
                continue
            a = _angle(i / total)
            sx, sy = math.sin(a), -math.cos(a)
            cr.move_to(d.cx + sx * radius_in, d.cy + sy * radius_in)
            cr.line_to(d.cx + sx * radius_out, d.cy + sy * radius_out)
        cr.stroke()

    def minors(cr):
        ticks(cr, d.minor_in, d.minor_out, d.minor_width, False)
        if d.arc_radius > 0:
            cr.set_line_width(d.arc_width)
            cr.arc(d.cx, d.cy, d.arc_radius, _angle(0) - math.pi / 2, _angle(1) - math.pi / 2)
            cr.stroke()

    layers.append((ink(W, H, minors), d.minor_colour))
    layers.append((ink(W, H, lambda cr: ticks(cr, d.major_in, d.major_out, d.major_width, True)), d.major_colour))

    # numerals stand upright, each centred on its own ink box
    text = Image.new("L", (W, H), 0)
    pen = ImageDraw.Draw(text)
    font = fonts.pil_font(d.numeral_weight, int(round(d.numeral_size * SUPERSAMPLE)))
    for k in range(d.steps + 1):
        label = str(k)
        a = _angle(k / d.steps)
        px = (d.cx + math.sin(a) * d.numeral_radius) * SUPERSAMPLE
        py = (d.cy - math.cos(a) * d.numeral_radius) * SUPERSAMPLE
        left, top, right, bottom = font.getbbox(label, anchor="ls")
        pen.text((px - (left + right) / 2, py - (top + bottom) / 2), label, font=font, fill=255, anchor="ls")
    layers.append((np.asarray(text, dtype=np.float64) / 255.0, d.numeral_colour))

    out = np.zeros((H, W, 4))
    for cover, colour in layers:
        col = np.array(style.rgb(colour) + (1.0,))
        out = col * cover[..., None] + out * (1.0 - cover[..., None])
    return out
