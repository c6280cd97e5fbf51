"""Vector paths for the icon drawings: one geometry, written as SVG path data and drawn with cairo.

Coordinates are rounded to 1/100 of a unit as they are added, so the SVG text and the cairo
rendering use exactly the same numbers. Arcs become cubic Béziers (at most 90° each): JUCE's SVG
parser and cairo then draw the same curves.
"""
import math

_PLACES = 2


def _r(v):
    v = round(float(v), _PLACES)
    return 0.0 if v == 0 else v  # no "-0"


def fmt(v):
    """Shortest text of a rounded number: 12.5, 3, -0.25."""
    s = "%.*f" % (_PLACES, _r(v))
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


class Path:
    def __init__(self):
        self.ops = []  # ("M", x, y) ("L", x, y) ("Q", x1, y1, x, y) ("C", x1, y1, x2, y2, x, y) ("Z",)
        self._current = None
        self._start = None

    # -- building ------------------------------------------------------------------------------

    def move_to(self, x, y):
        self.ops.append(("M", _r(x), _r(y)))
        self._current = self._start = (x, y)
        return self

    def line_to(self, x, y):
        self.ops.append(("L", _r(x), _r(y)))
        self._current = (x, y)
        return self

    def quad_to(self, x1, y1, x, y):
        self.ops.append(("Q", _r(x1), _r(y1), _r(x), _r(y)))
        self._current = (x, y)
        return self

    def curve_to(self, x1, y1, x2, y2, x, y):
        self.ops.append(("C", _r(x1), _r(y1), _r(x2), _r(y2), _r(x), _r(y)))
        self._current = (x, y)
        return self

    def close(self):
        self.ops.append(("Z",))
        self._current = self._start
        return self

    def arc(self, cx, cy, r, a0, a1, ry=None):
        """An elliptical arc from angle a0 to a1 (radians, y down: positive turns clockwise on
        screen); joins with a line from the current point, or starts the path there."""
        ry = r if ry is None else ry
        x0, y0 = cx + r * math.cos(a0), cy + ry * math.sin(a0)
        if self._current is None:
            self.move_to(x0, y0)
        elif (_r(x0), _r(y0)) != (_r(self._current[0]), _r(self._current[1])):
            self.line_to(x0, y0)
        n = max(1, int(math.ceil(abs(a1 - a0) / (math.pi / 2) - 1e-9)))
        step = (a1 - a0) / n
        k = 4.0 / 3.0 * math.tan(step / 4.0)
        a = a0
        for _ in range(n):
            b = a + step
            ca, sa, cb, sb = math.cos(a), math.sin(a), math.cos(b), math.sin(b)
            self.curve_to(cx + r * (ca - k * sa), cy + ry * (sa + k * ca),
                          cx + r * (cb + k * sb), cy + ry * (sb - k * cb),
                          cx + r * cb, cy + ry * sb)
            a = b
        return self

    def polyline(self, points, closed=False):
        for i, (x, y) in enumerate(points):
            if i == 0:
                self.move_to(x, y)
            else:
                self.line_to(x, y)
        if closed:
            self.close()
        return self

    def extend(self, other):
        self.ops.extend(other.ops)
        self._current, self._start = other._current, other._start
        return self

    # -- shapes --------------------------------------------------------------------------------

    @staticmethod
    def circle(cx, cy, r, clockwise=True):
        p = Path()
        if clockwise:
            p.arc(cx, cy, r, -math.pi / 2, 1.5 * math.pi)
        else:
            p.arc(cx, cy, r, -math.pi / 2, -2.5 * math.pi)
        return p.close()

    @staticmethod
    def ellipse(cx, cy, rx, ry):
        return Path().arc(cx, cy, rx, -math.pi / 2, 1.5 * math.pi, ry).close()

    @staticmethod
    def rounded_rect(x, y, w, h, r):
        r = min(r, w / 2, h / 2)
        p = Path()
        p.move_to(x + r, y)
        p.line_to(x + w - r, y)
        p.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        p.line_to(x + w, y + h - r)
        p.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        p.line_to(x + r, y + h)
        p.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        p.line_to(x, y + r)
        p.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
        return p.close()

    @staticmethod
    def line(x0, y0, x1, y1):
        return Path().move_to(x0, y0).line_to(x1, y1)

    # -- use -----------------------------------------------------------------------------------

    def transformed(self, fn):
        """A copy with every point mapped through fn(x, y) -> (x, y)."""
        out = Path()
        for op in self.ops:
            if op[0] == "Z":
                out.close()
                continue
            pts = [fn(op[i], op[i + 1]) for i in range(1, len(op), 2)]
            flat = [c for p in pts for c in p]
            {"M": out.move_to, "L": out.line_to, "Q": out.quad_to, "C": out.curve_to}[op[0]](*flat)
        return out

    def translated(self, dx, dy):
        return self.transformed(lambda x, y: (x + dx, y + dy))

    def bounds(self):
        """(x0, y0, x1, y1) of the points (control points included: a safe outer box)."""
        xs = [op[i] for op in self.ops for i in range(1, len(op), 2)]
        ys = [op[i] for op in self.ops for i in range(2, len(op), 2)]
        return min(xs), min(ys), max(xs), max(ys)

    def svg_d(self):
        parts = []
        for op in self.ops:
            parts.append(op[0] + " ".join(fmt(v) for v in op[1:]))
        return "".join(parts)

    def to_cairo(self, cr):
        cr.new_path()
        cur = (0.0, 0.0)
        for op in self.ops:
            c = op[0]
            if c == "M":
                cr.move_to(op[1], op[2])
                cur = (op[1], op[2])
            elif c == "L":
                cr.line_to(op[1], op[2])
                cur = (op[1], op[2])
            elif c == "Q":
                x1, y1, x, y = op[1:]
                cr.curve_to(cur[0] + 2 / 3 * (x1 - cur[0]), cur[1] + 2 / 3 * (y1 - cur[1]),
                            x + 2 / 3 * (x1 - x), y + 2 / 3 * (y1 - y), x, y)
                cur = (x, y)
            elif c == "C":
                cr.curve_to(*op[1:])
                cur = (op[5], op[6])
            else:
                cr.close_path()
                x, y = cr.get_current_point()
                cur = (x, y)
