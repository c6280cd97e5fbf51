"""A small SVG rasteriser for previews: paths, basic shapes, groups with transforms, flat paint.

Enough for the icon drawings on the contact sheet and in the face composites. Gradients are shown
by their first stop's colour; anything it cannot read raises ValueError and the caller draws a
labelled placeholder instead.
"""
import math
import re
import xml.etree.ElementTree as ET

import cairo
import numpy as np
from PIL import Image

_NUM = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
_CMD = re.compile(r"([MmLlHhVvCcSsQqTtAaZz])([^MmLlHhVvCcSsQqTtAaZz]*)")

_NAMED = {"black": (0, 0, 0), "white": (1, 1, 1), "red": (1, 0, 0), "green": (0, 0.5, 0), "blue": (0, 0, 1),
          "grey": (0.5, 0.5, 0.5), "gray": (0.5, 0.5, 0.5), "yellow": (1, 1, 0), "orange": (1, 0.65, 0)}


def _tag(el):
    return el.tag.split("}")[-1]


def _colour(value, gradients):
    if value is None:
        return None
    v = value.strip()
    if v in ("none", "transparent", ""):
        return None
    if v.startswith("url("):
        ref = v[v.index("#") + 1:v.index(")")]
        if ref in gradients:
            return gradients[ref]
        raise ValueError("unknown paint server " + ref)
    if v.startswith("#"):
        h = v[1:]
        if len(h) == 3:
            h = "".join(c * 2 for c in h)
        return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    if v.startswith("rgb"):
        nums = [float(n) for n in _NUM.findall(v)]
        return tuple(n / 255.0 for n in nums[:3])
    if v in _NAMED:
        return _NAMED[v]
    if v == "currentColor":
        return (0, 0, 0)
    raise ValueError("unknown colour " + v)


def _style(el, inherited):
    st = {k: v for k, v in inherited.items() if k != "opacity"}  # opacity applies to the group once
    for key in ("fill", "stroke", "stroke-width", "opacity", "fill-opacity", "stroke-opacity",
                "fill-rule", "stroke-linecap", "stroke-linejoin", "display", "visibility"):
        if key in el.attrib:
            st[key] = el.attrib[key]
    for part in el.attrib.get("style", "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            st[k.strip()] = v.strip()
    return st


def _transform(cr, text):
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        a = [float(n) for n in _NUM.findall(args)]
        if name == "translate":
            cr.translate(a[0], a[1] if len(a) > 1 else 0.0)
        elif name == "scale":
            cr.scale(a[0], a[1] if len(a) > 1 else a[0])
        elif name == "rotate":
            if len(a) == 3:
                cr.translate(a[1], a[2])
            cr.rotate(math.radians(a[0]))
            if len(a) == 3:
                cr.translate(-a[1], -a[2])
        elif name == "matrix":
            cr.transform(cairo.Matrix(*a[:6]))
        else:
            raise ValueError("unknown transform " + name)


def _arc(cr, x1, y1, rx, ry, phi, large, sweep, x2, y2):
    """SVG endpoint arc -> cairo arcs (centre parameterisation)."""
    if rx == 0 or ry == 0:
        cr.line_to(x2, y2)
        return
    rx, ry = abs(rx), abs(ry)
    cp, sp = math.cos(math.radians(phi)), math.sin(math.radians(phi))
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    x1p, y1p = cp * dx + sp * dy, -sp * dx + cp * dy
    lam = (x1p / rx) ** 2 + (y1p / ry) ** 2
    if lam > 1:
        rx, ry = rx * math.sqrt(lam), ry * math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p
    den = rx * rx * y1p * y1p + ry * ry * x1p * x1p
    co = math.sqrt(max(num / den, 0)) if den else 0.0
    if large == sweep:
        co = -co
    cxp, cyp = co * rx * y1p / ry, -co * ry * x1p / rx
    cx = cp * cxp - sp * cyp + (x1 + x2) / 2
    cy = sp * cxp + cp * cyp + (y1 + y2) / 2

    def ang(ux, uy, vx, vy):
        a = math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)
        return a
    t1 = ang(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry)
    dt = ang((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(math.radians(phi))
    cr.scale(rx, ry)
    if dt > 0:
        cr.arc(0, 0, 1, t1, t1 + dt)
    else:
        cr.arc_negative(0, 0, 1, t1, t1 + dt)
    cr.restore()


def _path(cr, d):
    x = y = sx = sy = 0.0
    last_c = last_q = None
    for cmd, args in _CMD.findall(d):
        a = [float(n) for n in _NUM.findall(args)]
        rel = cmd.islower()
        c = cmd.upper()
        if c == "Z":
            cr.close_path()
            x, y = sx, sy
            last_c = last_q = None
            continue
        step = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7}[c]
        if step and len(a) % step:
            raise ValueError("bad path data")
        for i in range(0, len(a), step):
            p = a[i:i + step]
            ox, oy = (x, y) if rel else (0.0, 0.0)
            if c == "M":
                x, y = ox + p[0], oy + p[1]
                if i == 0:
                    cr.move_to(x, y)
                    sx, sy = x, y
                else:
                    cr.line_to(x, y)
                last_c = last_q = None
            elif c == "L":
                x, y = ox + p[0], oy + p[1]
                cr.line_to(x, y)
                last_c = last_q = None
            elif c == "H":
                x = (x if rel else 0.0) + p[0]
                cr.line_to(x, y)
                last_c = last_q = None
            elif c == "V":
                y = (y if rel else 0.0) + p[0]
                cr.line_to(x, y)
                last_c = last_q = None
            elif c in ("C", "S"):
                if c == "C":
                    x1, y1, x2, y2, ex, ey = ox + p[0], oy + p[1], ox + p[2], oy + p[3], ox + p[4], oy + p[5]
                else:
                    x1, y1 = (2 * x - last_c[0], 2 * y - last_c[1]) if last_c else (x, y)
                    x2, y2, ex, ey = ox + p[0], oy + p[1], ox + p[2], oy + p[3]
                cr.curve_to(x1, y1, x2, y2, ex, ey)
                last_c, last_q = (x2, y2), None
                x, y = ex, ey
            elif c in ("Q", "T"):
                if c == "Q":
                    qx, qy, ex, ey = ox + p[0], oy + p[1], ox + p[2], oy + p[3]
                else:
                    qx, qy = (2 * x - last_q[0], 2 * y - last_q[1]) if last_q else (x, y)
                    ex, ey = ox + p[0], oy + p[1]
                cr.curve_to(x + 2 / 3 * (qx - x), y + 2 / 3 * (qy - y),
                            ex + 2 / 3 * (qx - ex), ey + 2 / 3 * (qy - ey), ex, ey)
                last_q, last_c = (qx, qy), None
                x, y = ex, ey
            elif c == "A":
                ex, ey = ox + p[5], oy + p[6]
                _arc(cr, x, y, p[0], p[1], p[2], int(p[3]), int(p[4]), ex, ey)
                x, y = ex, ey
                last_c = last_q = None


def _f(el, key, default=0.0):
    v = el.attrib.get(key)
    if v is None:
        return default
    m = _NUM.match(v.strip())
    if not m:
        raise ValueError(f"bad number {v}")
    return float(m.group(0))


def _shape(cr, el):
    t = _tag(el)
    if t == "path":
        _path(cr, el.attrib.get("d", ""))
    elif t == "rect":
        x, y, w, h = _f(el, "x"), _f(el, "y"), _f(el, "width"), _f(el, "height")
        rx = _f(el, "rx", _f(el, "ry", 0.0))
        ry = _f(el, "ry", rx)
        if rx > 0:
            rx, ry = min(rx, w / 2), min(ry, h / 2)
            cr.save()
            cr.new_sub_path()
            for cx, cy, a in ((x + w - rx, y + ry, -90), (x + w - rx, y + h - ry, 0), (x + rx, y + h - ry, 90),
                              (x + rx, y + ry, 180)):
                cr.save()
                cr.translate(cx, cy)
                cr.scale(rx, ry)
                cr.arc(0, 0, 1, math.radians(a), math.radians(a + 90))
                cr.restore()
            cr.close_path()
            cr.restore()
        else:
            cr.rectangle(x, y, w, h)
    elif t == "circle":
        cr.new_sub_path()
        cr.arc(_f(el, "cx"), _f(el, "cy"), _f(el, "r"), 0, 2 * math.pi)
    elif t == "ellipse":
        cr.save()
        cr.translate(_f(el, "cx"), _f(el, "cy"))
        cr.scale(max(_f(el, "rx"), 1e-6), max(_f(el, "ry"), 1e-6))
        cr.new_sub_path()
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
    elif t == "line":
        cr.move_to(_f(el, "x1"), _f(el, "y1"))
        cr.line_to(_f(el, "x2"), _f(el, "y2"))
    elif t in ("polyline", "polygon"):
        pts = [float(n) for n in _NUM.findall(el.attrib.get("points", ""))]
        for i in range(0, len(pts) - 1, 2):
            (cr.move_to if i == 0 else cr.line_to)(pts[i], pts[i + 1])
        if t == "polygon":
            cr.close_path()
    else:
        return False
    return True


def _gradients(root):
    out = {}
    for el in root.iter():
        if _tag(el) in ("linearGradient", "radialGradient") and "id" in el.attrib:
            stops = [s for s in el if _tag(s) == "stop"]
            if stops:
                st = _style(stops[0], {})
                out[el.attrib["id"]] = _colour(stops[0].attrib.get("stop-color", st.get("stop-color", "#000")), {})
            elif "{http://www.w3.org/1999/xlink}href" in el.attrib or "href" in el.attrib:
                ref = (el.attrib.get("href") or el.attrib["{http://www.w3.org/1999/xlink}href"])[1:]
                out[el.attrib["id"]] = ("ref", ref)
    for k, v in list(out.items()):
        if isinstance(v, tuple) and len(v) == 2 and v[0] == "ref":
            out[k] = out.get(v[1], (0.5, 0.5, 0.5))
    return out


def _draw(cr, el, st, grads):
    t = _tag(el)
    if t in ("defs", "title", "desc", "metadata", "style", "linearGradient", "radialGradient", "clipPath",
             "mask", "symbol"):
        return
    st = _style(el, st)
    if st.get("display") == "none" or st.get("visibility") == "hidden":
        return
    cr.save()
    _transform(cr, el.attrib.get("transform"))
    op = float(st.get("opacity", 1.0))
    if t in ("g", "svg", "a"):
        if op < 1.0:
            cr.push_group()
        for child in el:
            _draw(cr, child, st, grads)
        if op < 1.0:
            cr.pop_group_to_source()
            cr.paint_with_alpha(op)
    elif t == "text":
        raise ValueError("text elements are not drawn here")
    elif _shape(cr, el):
        fill = _colour(st.get("fill", "#000"), grads)
        stroke = _colour(st.get("stroke"), grads)
        cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if st.get("fill-rule") == "evenodd" else cairo.FILL_RULE_WINDING)
        fo = float(st.get("fill-opacity", 1.0)) * op
        so = float(st.get("stroke-opacity", 1.0)) * op
        if fill is not None and t not in ("line", "polyline") or (t == "polyline" and fill is not None
                                                                   and "fill" in st):
            cr.set_source_rgba(*fill, fo)
            cr.fill_preserve()
        if stroke is not None:
            cr.set_source_rgba(*stroke, so)
            cr.set_line_width(float(_NUM.match(st.get("stroke-width", "1")).group(0)))
            cr.set_line_cap({"round": cairo.LINE_CAP_ROUND, "square": cairo.LINE_CAP_SQUARE}.get(
                st.get("stroke-linecap"), cairo.LINE_CAP_BUTT))
            cr.set_line_join({"round": cairo.LINE_JOIN_ROUND, "bevel": cairo.LINE_JOIN_BEVEL}.get(
                st.get("stroke-linejoin"), cairo.LINE_JOIN_MITER))
            cr.stroke_preserve()
        cr.new_path()
    cr.restore()


def rasterise(data, width, height):
    """SVG bytes -> PIL RGBA of width x height, the viewBox stretched to fit (as the editor draws it)."""
    root = ET.fromstring(data)
    if _tag(root) != "svg":
        raise ValueError("not an svg document")
    vb = [float(n) for n in _NUM.findall(root.attrib.get("viewBox", ""))]
    if len(vb) != 4:
        vb = [0.0, 0.0, _f(root, "width", 100.0), _f(root, "height", 100.0)]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, max(1, int(width)), max(1, int(height)))
    cr = cairo.Context(s)
    cr.scale(width / vb[2], height / vb[3])
    cr.translate(-vb[0], -vb[1])
    grads = _gradients(root)
    for child in root:
        _draw(cr, child, {}, grads)
    s.flush()
    buf = np.frombuffer(s.get_data(), np.uint8).reshape(s.get_height(), s.get_stride())[:, : s.get_width() * 4]
    bgra = buf.reshape(s.get_height(), s.get_width(), 4).astype(np.float32)
    a = bgra[..., 3:4]
    rgb = np.where(a > 0, bgra[..., 2::-1] * 255.0 / np.maximum(a, 1), 0)
    return Image.fromarray(np.clip(np.concatenate([rgb, a], axis=2) + 0.5, 0, 255).astype(np.uint8), "RGBA")


def aspect(data):
    root = ET.fromstring(data)
    vb = [float(n) for n in _NUM.findall(root.attrib.get("viewBox", ""))]
    return vb[2] / vb[3] if len(vb) == 4 and vb[3] else 1.0
