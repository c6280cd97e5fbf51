"""Music signs drawn as shapes (the lettering fonts have none): the sharp and the flat."""
import math

import numpy as np

from .tuner_render import sd_polygon, sd_segment

SHARP_W, SHARP_H = 30.0, 48.0


def sharp_sd(X, Y, left, top, scale=1.0):
    """Distance to a sharp sign of SHARP_W x SHARP_H (times scale) with its upper-left corner at
    (left, top): two upright stems, the right one higher, crossed by two thick rising bars."""
    X = (X - left) / scale
    Y = (Y - top) / scale
    stems = np.minimum(sd_segment(X, Y, 10.5, 5.0, 10.5, 48.0, 1.7),
                       sd_segment(X, Y, 20.0, 0.0, 20.0, 43.0, 1.7))
    bars = None
    for yc in (17.0, 32.0):
        pts = [(1.5, yc + 6.2), (28.5, yc - 0.8), (28.5, yc - 6.6), (1.5, yc + 0.4)]
        b = sd_polygon(X, Y, pts, 0.7)
        bars = b if bars is None else np.minimum(bars, b)
    return np.minimum(stems, bars) * scale


FLAT_W, FLAT_H = 16.0, 46.0


def flat_sd(X, Y, left, top, scale=1.0):
    """Distance to a flat sign of FLAT_W x FLAT_H (times scale), upper-left corner at (left, top):
    a tall stem and a bowl leaning to the right that closes into a point at the stem's foot."""
    X = (X - left) / scale
    Y = (Y - top) / scale
    stem = sd_segment(X, Y, 2.2, 1.7, 2.2, 44.5, 1.7)
    # the bowl: an ellipse ring, thick on the right, clipped to the right of the stem
    cx, cy = 7.0, 34.0
    ang = math.radians(-28.0)
    c, s = math.cos(ang), math.sin(ang)
    u = (X - cx) * c + (Y - cy) * s
    v = -(X - cx) * s + (Y - cy) * c
    outer = (np.hypot(u / 8.6, v / 6.0) - 1.0) * 6.0
    inner = (np.hypot((u + 1.6) / 5.6, (v + 0.6) / 3.2) - 1.0) * 3.2
    bowl = np.maximum(outer, -inner)
    bowl = np.maximum(bowl, 2.2 - X)
    return np.minimum(stem, bowl) * scale
