"""The icons' shared look: one stroke weight, one palette, light from the upper left.

Lines are painted with a gentle gradient that is brightest towards the light; hover forms use the
brighter icon colour, "on" forms the amber and red accents.
"""
from artlib import fonts, style
from artlib.icon_draw import Linear, Radial, Solid, mix

WHITE = 0xFFFFFF
BLACK = 0x000000
INK = 0x121110  # lettering and marks knocked into a light badge


SHADOW_OFFSET = 0.025  # of the shorter side, down and to the right
SHADOW_ALPHA = 0.6


def stroke_width(width, height):
    """The one icon stroke, for a drawing of this viewBox."""
    return style.ICON_STROKE * min(width, height)


def _ramp(width, height, hi, lo, alpha=1.0):
    # from the upper-left corner (towards the light) to the lower right
    return Linear(0.0, 0.0, width, height, ((0.0, hi, alpha), (1.0, lo, alpha)))


def line(width, height, hover=False, alpha=1.0):
    """The paint of icon lines and marks."""
    if hover:
        return _ramp(width, height, WHITE, mix(style.ICON_HOVER, BLACK, 0.10), alpha)
    return _ramp(width, height, mix(style.ICON, WHITE, 0.30), mix(style.ICON, BLACK, 0.20), alpha)


def amber(width, height, hover=True):
    hi = mix(style.AMBER, WHITE, 0.35 if hover else 0.15)
    return _ramp(width, height, hi, mix(style.AMBER, BLACK, 0.12))


def red_jewel(cx, cy, r, lit=True):
    """A red lamp face: hot core up-left, deep rim down-right."""
    if lit:
        stops = ((0.0, mix(style.RED, WHITE, 0.55), 1.0), (0.35, style.RED, 1.0),
                 (0.8, mix(style.RED, style.RED_DARK, 0.45), 1.0), (1.0, style.RED_DARK, 1.0))
    else:
        stops = ((0.0, mix(style.RED_DARK, WHITE, 0.12), 1.0), (1.0, mix(style.RED_DARK, BLACK, 0.4), 1.0))
    return Radial(cx - 0.3 * r, cy - 0.3 * r, 1.3 * r, stops)


def glow(cx, cy, r, colour, alpha):
    return Radial(cx, cy, r, ((0.0, colour, alpha), (0.55, colour, alpha * 0.45), (1.0, colour, 0.0)))


def specular(cx, cy, r, alpha=0.65):
    return Radial(cx, cy, r, ((0.0, WHITE, alpha), (1.0, WHITE, 0.0)))


def ink(alpha=1.0):
    return Solid(INK, alpha)


def lettering_font():
    return fonts.montserrat("Bold")


def lift(drawing):
    """The drawing with its shadow, cast away from the light: line icons sit on the panel."""
    off = SHADOW_OFFSET * min(drawing.width, drawing.height)
    return drawing.cast_shadow(off, off, SHADOW_ALPHA)
