"""Icon drawings kept as geometry, written as SVG that JUCE's parser reads and rendered with cairo.

A Drawing is a list of shapes (a path with a fill and/or a stroke) in viewBox units. Paints are
solid colours or linear/radial gradients in user space. Only what JUCE 7's SVG parser handles
well is written: <path> elements with fill, stroke and opacity attributes and gradients with stops;
no CSS, no filters, no text.
"""
from dataclasses import dataclass, field

import cairo

from artlib import style
from artlib.icon_path import Path, fmt


@dataclass(frozen=True)
class Solid:
    colour: int
    alpha: float = 1.0


@dataclass(frozen=True)
class Linear:
    x1: float
    y1: float
    x2: float
    y2: float
    stops: tuple  # ((offset, colour, alpha), ...)


@dataclass(frozen=True)
class Radial:
    cx: float
    cy: float
    r: float
    stops: tuple


@dataclass
class Shape:
    path: Path
    fill: object = None
    stroke: object = None
    width: float = 0.0
    evenodd: bool = False
    cap: str = "round"   # round, butt, square
    join: str = "round"  # round, miter, bevel


@dataclass
class Drawing:
    width: float
    height: float
    shapes: list = field(default_factory=list)

    def add(self, path, fill=None, stroke=None, width=0.0, **kw):
        self.shapes.append(Shape(path, fill, stroke, width, **kw))
        return self

    def cast_shadow(self, dx, dy, alpha):
        """Puts a dark copy of every shape under the drawing, offset away from the light."""
        shadow = []
        for s in self.shapes:
            fill = Solid(0x000000, alpha * _alpha(s.fill)) if s.fill is not None else None
            stroke = Solid(0x000000, alpha * _alpha(s.stroke)) if s.stroke is not None else None
            shadow.append(Shape(s.path.translated(dx, dy), fill, stroke, s.width, s.evenodd, s.cap, s.join))
        self.shapes = shadow + self.shapes
        return self

    # -- SVG -----------------------------------------------------------------------------------

    def svg(self):
        defs, body, ids = [], [], {}

        def paint_ref(paint):
            if isinstance(paint, Solid):
                return style.css(paint.colour), paint.alpha
            if paint not in ids:
                gid = "g%d" % len(ids)
                ids[paint] = gid
                stops = "".join(
                    '<stop offset="%s" stop-color="%s"%s/>'
                    % (fmt(o), style.css(c), "" if a >= 1 else ' stop-opacity="%s"' % fmt(a))
                    for o, c, a in paint.stops)
                if isinstance(paint, Linear):
                    defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" '
                                'x2="%s" y2="%s">%s</linearGradient>'
                                % (gid, fmt(paint.x1), fmt(paint.y1), fmt(paint.x2), fmt(paint.y2), stops))
                else:
                    defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" '
                                'r="%s">%s</radialGradient>'
                                % (gid, fmt(paint.cx), fmt(paint.cy), fmt(paint.r), stops))
            return "url(#%s)" % ids[paint], 1.0

        for s in self.shapes:
            attrs = ['d="%s"' % s.path.svg_d()]
            if s.fill is None:
                attrs.append('fill="none"')
            else:
                ref, alpha = paint_ref(s.fill)
                attrs.append('fill="%s"' % ref)
                if alpha < 1:
                    attrs.append('fill-opacity="%s"' % fmt(alpha))
                if s.evenodd:
                    attrs.append('fill-rule="evenodd"')
            if s.stroke is not None:
                ref, alpha = paint_ref(s.stroke)
                attrs.append('stroke="%s" stroke-width="%s"' % (ref, fmt(s.width)))
                if alpha < 1:
                    attrs.append('stroke-opacity="%s"' % fmt(alpha))
                attrs.append('stroke-linecap="%s" stroke-linejoin="%s"' % (s.cap, s.join))
            body.append("<path %s/>" % " ".join(attrs))

        w, h = fmt(self.width), fmt(self.height)
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
                % (w, h, w, h))
        lines = [head]
        if defs:
            lines.append("<defs>" + "".join(defs) + "</defs>")
        # JUCE places a drawing by the bounds of its shapes, not by its viewBox: an empty shape
        # over the whole viewBox makes the two the same, so every state of a control keeps its
        # anchor and proportions.
        lines.append('<path d="M0 0L%s 0L%s %sL0 %sZ" fill="none"/>' % (w, w, h, h))
        lines.extend(body)
        lines.append("</svg>")
        return "\n".join(lines) + "\n"

    # -- raster --------------------------------------------------------------------------------

    def render(self, px_width, px_height=None, background=None):
        """The drawing stretched to px_width × px_height, as a PIL RGBA image."""
        if px_height is None:
            px_height = int(round(px_width * self.height / self.width))
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, px_width, px_height)
        cr = cairo.Context(surface)
        if background is not None:
            cr.set_source_rgb(*style.rgb(background))
            cr.paint()
        cr.scale(px_width / self.width, px_height / self.height)
        self.draw(cr)
        return style.cairo_to_pil(surface)

    def draw(self, cr):
        caps = {"round": cairo.LINE_CAP_ROUND, "butt": cairo.LINE_CAP_BUTT, "square": cairo.LINE_CAP_SQUARE}
        joins = {"round": cairo.LINE_JOIN_ROUND, "miter": cairo.LINE_JOIN_MITER, "bevel": cairo.LINE_JOIN_BEVEL}
        for s in self.shapes:
            if s.fill is not None:
                s.path.to_cairo(cr)
                cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if s.evenodd else cairo.FILL_RULE_WINDING)
                cr.set_source(_pattern(s.fill))
                cr.fill()
            if s.stroke is not None:
                s.path.to_cairo(cr)
                cr.set_line_width(s.width)
                cr.set_line_cap(caps[s.cap])
                cr.set_line_join(joins[s.join])
                cr.set_source(_pattern(s.stroke))
                cr.stroke()


def _alpha(paint):
    if isinstance(paint, Solid):
        return paint.alpha
    return max(a for _, _, a in paint.stops)


def _pattern(paint):
    if isinstance(paint, Solid):
        return cairo.SolidPattern(*style.rgb(paint.colour), paint.alpha)
    if isinstance(paint, Linear):
        p = cairo.LinearGradient(paint.x1, paint.y1, paint.x2, paint.y2)
    else:
        p = cairo.RadialGradient(paint.cx, paint.cy, 0.0, paint.cx, paint.cy, paint.r)
    for o, c, a in paint.stops:
        p.add_color_stop_rgba(o, *style.rgb(c), a)
    return p


# -- colour helpers ------------------------------------------------------------------------------

def mix(a, b, t):
    """Colour a moved towards b by t (0..1)."""
    out = 0
    for shift in (16, 8, 0):
        ca, cb = (a >> shift) & 255, (b >> shift) & 255
        out |= int(round(ca + (cb - ca) * t)) << shift
    return out
