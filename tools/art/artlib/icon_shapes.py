"""Small geometric helpers for the icon drawings."""
import math

from artlib.icon_path import Path


def rounded_polygon(points, radius, closed=True):
    """A polygon whose corners are rounded by quadratic curves through the corner points."""
    n = len(points)
    path = Path()

    def towards(a, b, dist):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        t = min(dist / length, 0.5) if length else 0
        return a[0] + dx * t, a[1] + dy * t

    if not closed:
        path.move_to(*points[0])
        for i in range(1, n - 1):
            p, prev, nxt = points[i], points[i - 1], points[i + 1]
            a, b = towards(p, prev, radius), towards(p, nxt, radius)
            path.line_to(*a)
            path.quad_to(p[0], p[1], b[0], b[1])
        path.line_to(*points[-1])
        return path

    for i in range(n):
        p, prev, nxt = points[i], points[i - 1], points[(i + 1) % n]
        a, b = towards(p, prev, radius), towards(p, nxt, radius)
        if i == 0:
            path.move_to(*a)
        else:
            path.line_to(*a)
        path.quad_to(p[0], p[1], b[0], b[1])
    return path.close()


def polar(cx, cy, r, degrees):
    """The point at an angle in degrees, 0 = right, -90 = up (screen coordinates)."""
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def gear(cx, cy, tip_r, root_r, teeth, tip_half_deg, root_half_deg, corner, start_deg=-90.0):
    """A toothed wheel outline, teeth centred on start_deg + k · 360 / teeth."""
    pts = []
    step = 360.0 / teeth
    for k in range(teeth):
        c = start_deg + k * step
        pts.append(polar(cx, cy, root_r, c - root_half_deg))
        pts.append(polar(cx, cy, tip_r, c - tip_half_deg))
        pts.append(polar(cx, cy, tip_r, c + tip_half_deg))
        pts.append(polar(cx, cy, root_r, c + root_half_deg))
    return rounded_polygon(pts, corner)
