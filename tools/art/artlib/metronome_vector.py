"""Small vector drawings that come out both as SVG text and as cairo pictures from one geometry.

Only what JUCE's SVG parser reads well is written: <path> elements with M, L, C and Z commands,
solid or linear-gradient fills and strokes (userSpaceOnUse), no transforms, no CSS, no text.
Every number is rounded once, and the cairo rendering uses the rounded numbers, so the preview
shows exactly what the SVG holds.
"""
import math

import cairo

from artlib.style import cairo_to_pil, css, rgb

_KAPPA = 0.5522847498  # bezier handle length for a quarter circle, 4/3 * (sqrt(2) - 1)


def num(v):
    """Two decimals at most, no trailing zeros, no negative zero."""
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _r(v):
    return float(num(v))


class Path:
    """Outline made of moves, lines, cubic curves and closes."""

    def __init__(self):
        self.ops = []

    def move(self, x, y):
        self.ops.append(("M", _r(x), _r(y)))
        return self

    def line(self, x, y):
        self.ops.append(("L", _r(x), _r(y)))
        return self

    def curve(self, x1, y1, x2, y2, x, y):
        self.ops.append(("C", _r(x1), _r(y1), _r(x2), _r(y2), _r(x), _r(y)))
        return self

    def close(self):
        self.ops.append(("Z",))
        return self

    # -- shapes ---------------------------------------------------------------------------------

    def arc(self, cx, cy, rx, ry, a0, a1, rotation=0.0, start=True):
        """Elliptic arc from angle a0 to a1 (degrees, y down, clockwise positive), as beziers of
        at most 90 degrees each; starts a new sub-path unless start is False."""
        rot = math.radians(rotation)
        cr, sr = math.cos(rot), math.sin(rot)

        def pt(ax, ay):
            return cx + ax * cr - ay * sr, cy + ax * sr + ay * cr

        n = max(1, int(math.ceil(abs(a1 - a0) / 90.0 - 1e-9)))
        step = math.radians(a1 - a0) / n
        k = 4.0 / 3.0 * math.tan(step / 4.0)
        t = math.radians(a0)
        p0 = pt(rx * math.cos(t), ry * math.sin(t))
        if start:
            self.move(*p0)
        else:
            self.line(*p0)
        for _ in range(n):
            t1 = t + step
            c1 = pt(rx * (math.cos(t) - k * math.sin(t)), ry * (math.sin(t) + k * math.cos(t)))
            c2 = pt(rx * (math.cos(t1) + k * math.sin(t1)), ry * (math.sin(t1) - k * math.cos(t1)))
            p1 = pt(rx * math.cos(t1), ry * math.sin(t1))
            self.curve(*c1, *c2, *p1)
            t = t1
        return self

    def ellipse(self, cx, cy, rx, ry, rotation=0.0):
        self.arc(cx, cy, rx, ry, 0.0, 360.0, rotation)
        return self.close()

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def rect(self, x, y, w, h):
        return self.move(x, y).line(x + w, y).line(x + w, y + h).line(x, y + h).close()

    def rounded_rect(self, x, y, w, h, r):
        r = min(r, w / 2.0, h / 2.0)
        k = r * (1.0 - _KAPPA)
        self.move(x + r, y).line(x + w - r, y)
        self.curve(x + w - k, y, x + w, y + k, x + w, y + r)
        self.line(x + w, y + h - r)
        self.curve(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h)
        self.line(x + r, y + h)
        self.curve(x + k, y + h, x, y + h - k, x, y + h - r)
        self.line(x, y + r)
        self.curve(x, y + k, x + k, y, x + r, y)
        return self.close()

    def polygon(self, points):
        self.move(*points[0])
        for p in points[1:]:
            self.line(*p)
        return self.close()

    def polyline(self, points):
        self.move(*points[0])
        for p in points[1:]:
            self.line(*p)
        return self

    # -- output ---------------------------------------------------------------------------------

    def svg_d(self):
        parts = []
        for op in self.ops:
            parts.append(op[0] + " ".join(num(v) for v in op[1:]))
        return "".join(parts)

    def trace(self, cr):
        for op in self.ops:
            if op[0] == "M":
                cr.move_to(op[1], op[2])
            elif op[0] == "L":
                cr.line_to(op[1], op[2])
            elif op[0] == "C":
                cr.curve_to(*op[1:])
            else:
                cr.close_path()


class Linear:
    """A linear gradient in drawing coordinates; stops are (offset, 0xRRGGBB)."""

    def __init__(self, x1, y1, x2, y2, stops):
        self.x1, self.y1, self.x2, self.y2 = _r(x1), _r(y1), _r(x2), _r(y2)
        self.stops = [(_r(o), c) for o, c in stops]

    def key(self):
        return (self.x1, self.y1, self.x2, self.y2, tuple(self.stops))


def lit(x1, y1, x2, y2, colour, spread):
    """The house light on a flat shape: brighter at the upper-left corner of the box (x1, y1),
    darker at the lower right (x2, y2), the given colour itself half way."""
    return Linear(x1, y1, x2, y2, [(0, shade(colour, spread)), (0.5, colour), (1, shade(colour, -spread))])


def shade(colour, amount):
    """Moves each channel towards white (amount > 0) or black (amount < 0) by |amount| (0..1)."""
    out = 0
    for shift in (16, 8, 0):
        c = (colour >> shift) & 255
        c = c + (255 - c) * amount if amount >= 0 else c * (1 + amount)
        out |= int(round(min(255, max(0, c)))) << shift
    return out


class Shape:
    def __init__(self, path, fill=None, stroke=None, width=0.0, cap="round", join="round",
                 evenodd=False):
        self.path, self.fill, self.stroke = path, fill, stroke
        self.width, self.cap, self.join, self.evenodd = _r(width), cap, join, evenodd


class Drawing:
    """A list of shapes on a canvas of width × height units, painted in order."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.shapes = []

    def add(self, path, **kw):
        self.shapes.append(Shape(path, **kw))
        return self

    @property
    def aspect(self):
        return self.width / self.height

    # -- SVG ------------------------------------------------------------------------------------

    def svg(self):
        gradients = []  # first use decides the id

        def paint(p):
            if p is None:
                return "none"
            if isinstance(p, Linear):
                key = p.key()
                for i, g in enumerate(gradients):
                    if g.key() == key:
                        return "url(#g%d)" % i
                gradients.append(p)
                return "url(#g%d)" % (len(gradients) - 1)
            return css(p)

        body = []
        for s in self.shapes:
            attrs = ['d="%s"' % s.path.svg_d(), 'fill="%s"' % paint(s.fill)]
            if s.evenodd:
                attrs.append('fill-rule="evenodd"')
            if s.stroke is not None:
                attrs += ['stroke="%s"' % paint(s.stroke), 'stroke-width="%s"' % num(s.width),
                          'stroke-linecap="%s"' % s.cap, 'stroke-linejoin="%s"' % s.join]
            body.append("<path %s/>" % " ".join(attrs))

        defs = []
        for i, g in enumerate(gradients):
            stops = "".join('<stop offset="%s" stop-color="%s"/>' % (num(o), css(c)) for o, c in g.stops)
            defs.append('<linearGradient id="g%d" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" '
                        'x2="%s" y2="%s">%s</linearGradient>'
                        % (i, num(g.x1), num(g.y1), num(g.x2), num(g.y2), stops))

        w, h = num(self.width), num(self.height)
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
               % (w, h, w, h)]
        if defs:
            out.append("<defs>" + "".join(defs) + "</defs>")
        # JUCE places a drawing by the bounds of its shapes, not by its viewBox: an empty shape over
        # the whole viewBox keeps every picture of a button on the same anchor.
        out.append('<path d="M0 0L%s 0L%s %sL0 %sZ" fill="none"/>' % (w, w, h, h))
        out += body
        out.append("</svg>")
        return "\n".join(out) + "\n"

    # -- cairo ----------------------------------------------------------------------------------

    def draw(self, cr):
        """Paints the shapes into a cairo context already scaled to drawing units."""
        def source(p):
            if isinstance(p, Linear):
                g = cairo.LinearGradient(p.x1, p.y1, p.x2, p.y2)
                for o, c in p.stops:
                    g.add_color_stop_rgb(o, *rgb(c))
                cr.set_source(g)
            else:
                cr.set_source_rgb(*rgb(p))

        caps = {"round": cairo.LINE_CAP_ROUND, "butt": cairo.LINE_CAP_BUTT, "square": cairo.LINE_CAP_SQUARE}
        joins = {"round": cairo.LINE_JOIN_ROUND, "miter": cairo.LINE_JOIN_MITER, "bevel": cairo.LINE_JOIN_BEVEL}
        for s in self.shapes:
            cr.new_path()
            s.path.trace(cr)
            if s.fill is not None:
                cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if s.evenodd else cairo.FILL_RULE_WINDING)
                source(s.fill)
                cr.fill_preserve()
            if s.stroke is not None:
                source(s.stroke)
                cr.set_line_width(s.width)
                cr.set_line_cap(caps[s.cap])
                cr.set_line_join(joins[s.join])
                cr.stroke_preserve()
        cr.new_path()

    def render(self, pixels_wide):
        """The drawing as a PIL RGBA image pixels_wide across (height from the aspect)."""
        scale = pixels_wide / self.width
        w, h = int(round(self.width * scale)), int(round(self.height * scale))
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        cr = cairo.Context(surface)
        cr.set_antialias(cairo.ANTIALIAS_GOOD)
        cr.scale(scale, scale)
        self.draw(cr)
        return cairo_to_pil(surface)
