"""The pan knob's printed ring: a centre mark and two end dots that never move, and a cream arc from the
centre mark to the pointer's angle, which shows how far the sound is panned and to which side.

Both are drawn supersampled as premultiplied RGBA layers under the knob; the arc is drawn once per frame.
"""
import math
from dataclasses import dataclass

import cairo
import numpy as np

from artlib import style
from artlib.knob_render import SUPERSAMPLE, SWEEP_DEG, over
from artlib.knob_scale import ink


@dataclass(frozen=True)
class PanRing:
    cx: float                 # centre, output pixels
    cy: float
    radius: float             # the arc's radius
    arc_width: float
    mark_in: float            # the centre mark, radii
    mark_out: float
    mark_width: float
    dot_radius: float         # end dots, on the arc's radius
    arc_colour: int = style.CREAM
    mark_colour: int = style.CREAM
    dot_colour: int = style.WARM_GREY


def _paint(cover, colour):
    return np.array(style.rgb(colour) + (1.0,)) * cover[..., None]


def _ink(width, height, draw):
    return ink(width * SUPERSAMPLE, height * SUPERSAMPLE, draw)


def ring_layer(width, height, ring):
    """The fixed print: the mark at the centre position and the dots at the ends of the travel."""
    def mark(cr):
        cr.set_line_width(ring.mark_width)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.move_to(ring.cx, ring.cy - ring.mark_in)
        cr.line_to(ring.cx, ring.cy - ring.mark_out)
        cr.stroke()

    def dots(cr):
        for a in (-SWEEP_DEG / 2, SWEEP_DEG / 2):
            t = math.radians(a)
            cr.arc(ring.cx + math.sin(t) * ring.radius, ring.cy - math.cos(t) * ring.radius, ring.dot_radius,
                   0, 2 * math.pi)
            cr.fill()

    return over(_paint(_ink(width, height, mark), ring.mark_colour),
                _paint(_ink(width, height, dots), ring.dot_colour))


def arc_layer(width, height, ring, angle_deg):
    """The arc from the centre position to angle_deg (clockwise from up); nothing at the centre itself."""
    def arc(cr):
        if abs(angle_deg) < 1e-6:
            return
        a0, a1 = sorted((0.0, angle_deg))
        cr.set_line_width(ring.arc_width)
        cr.set_line_cap(cairo.LINE_CAP_BUTT)
        cr.arc(ring.cx, ring.cy, ring.radius, math.radians(a0) - math.pi / 2, math.radians(a1) - math.pi / 2)
        cr.stroke()

    return _paint(_ink(width, height, arc), ring.arc_colour)
