"""Glyph outlines from a TrueType font, as vector paths for lettering inside SVG drawings.

A small reader of the 'glyf' outlines (simple and composite glyphs), the 'cmap' table (formats 4 and
12) and the advance widths; enough to set a short word in Montserrat as paths. No hinting, no
kerning: icon lettering is capitals set with explicit tracking.
"""
import struct

from artlib.icon_path import Path


class TrueTypeOutlines:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        num_tables = struct.unpack_from(">H", d, 4)[0]
        self.tables = {}
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack_from(">4sIII", d, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", d, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", d, head + 50)[0] == 1
        self.num_glyphs = struct.unpack_from(">H", d, self.tables["maxp"][0] + 4)[0]
        self.num_hmetrics = struct.unpack_from(">H", d, self.tables["hhea"][0] + 34)[0]
        os2 = self.tables["OS/2"][0]
        self.cap_height = struct.unpack_from(">h", d, os2 + 88)[0]
        self.cmap = self._read_cmap()

    # -- tables --------------------------------------------------------------------------------

    def _read_cmap(self):
        d = self.data
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", d, base + 2)[0]
        chosen = None
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", d, base + 4 + 8 * i)
            fmt = struct.unpack_from(">H", d, base + offset)[0]
            if platform == 3 and encoding == 10 and fmt == 12:
                chosen = (fmt, base + offset)
                break
            if platform == 3 and encoding == 1 and fmt == 4 and chosen is None:
                chosen = (fmt, base + offset)
        if chosen is None:
            raise ValueError("font has no Unicode cmap")
        fmt, at = chosen
        table = {}
        if fmt == 4:
            seg_x2 = struct.unpack_from(">H", d, at + 6)[0]
            segs = seg_x2 // 2
            ends = struct.unpack_from(">%dH" % segs, d, at + 14)
            starts = struct.unpack_from(">%dH" % segs, d, at + 16 + seg_x2)
            deltas = struct.unpack_from(">%dh" % segs, d, at + 16 + 2 * seg_x2)
            range_at = at + 16 + 3 * seg_x2
            offsets = struct.unpack_from(">%dH" % segs, d, range_at)
            for s in range(segs):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if offsets[s] == 0:
                        g = (c + deltas[s]) & 0xFFFF
                    else:
                        p = range_at + 2 * s + offsets[s] + 2 * (c - starts[s])
                        g = struct.unpack_from(">H", d, p)[0]
                        if g:
                            g = (g + deltas[s]) & 0xFFFF
                    table[c] = g
        else:
            groups = struct.unpack_from(">I", d, at + 12)[0]
            for i in range(groups):
                start, end, gid = struct.unpack_from(">III", d, at + 16 + 12 * i)
                for c in range(start, end + 1):
                    table[c] = gid + c - start
        return table

    def _glyph_range(self, gid):
        loca = self.tables["loca"][0]
        if self.long_loca:
            a, b = struct.unpack_from(">II", self.data, loca + 4 * gid)
        else:
            a, b = struct.unpack_from(">HH", self.data, loca + 2 * gid)
            a, b = 2 * a, 2 * b
        glyf = self.tables["glyf"][0]
        return glyf + a, b - a

    # -- glyphs --------------------------------------------------------------------------------

    def glyph_id(self, ch):
        return self.cmap.get(ord(ch), 0)

    def advance(self, gid):
        hmtx = self.tables["hmtx"][0]
        i = min(gid, self.num_hmetrics - 1)
        return struct.unpack_from(">H", self.data, hmtx + 4 * i)[0]

    def contours(self, gid, depth=0):
        """Contours of a glyph in font units (y up): lists of (x, y, on_curve)."""
        at, length = self._glyph_range(gid)
        if length == 0:
            return []
        d = self.data
        n = struct.unpack_from(">h", d, at)[0]
        if n >= 0:
            return self._simple(at, n)
        if depth > 8:
            raise ValueError("composite glyph nested too deeply")
        out = []
        p = at + 10
        while True:
            flags, child = struct.unpack_from(">HH", d, p)
            p += 4
            if flags & 0x0001:
                a1, a2 = struct.unpack_from(">hh", d, p)
                p += 4
            else:
                a1, a2 = struct.unpack_from(">bb", d, p)
                p += 2
            xx, xy, yx, yy = 1.0, 0.0, 0.0, 1.0
            if flags & 0x0008:
                xx = yy = struct.unpack_from(">h", d, p)[0] / 16384.0
                p += 2
            elif flags & 0x0040:
                xx, yy = (v / 16384.0 for v in struct.unpack_from(">hh", d, p))
                p += 4
            elif flags & 0x0080:
                xx, xy, yx, yy = (v / 16384.0 for v in struct.unpack_from(">hhhh", d, p))
                p += 8
            if not flags & 0x0002:
                raise ValueError("point-matched composite glyphs are not supported")
            for contour in self.contours(child, depth + 1):
                out.append([(xx * x + yx * y + a1, xy * x + yy * y + a2, on) for x, y, on in contour])
            if not flags & 0x0020:
                break
        return out

    def _simple(self, at, n):
        d = self.data
        ends = struct.unpack_from(">%dH" % n, d, at + 10)
        p = at + 10 + 2 * n
        instructions = struct.unpack_from(">H", d, p)[0]
        p += 2 + instructions
        count = ends[-1] + 1 if n else 0
        flags = []
        while len(flags) < count:
            f = d[p]
            p += 1
            flags.append(f)
            if f & 0x08:
                repeat = d[p]
                p += 1
                flags.extend([f] * repeat)
        xs, ys = [], []
        for coords, short_bit, same_bit in ((xs, 0x02, 0x10), (ys, 0x04, 0x20)):
            v = 0
            for f in flags:
                if f & short_bit:
                    delta = d[p]
                    p += 1
                    v += delta if f & same_bit else -delta
                elif not f & same_bit:
                    v += struct.unpack_from(">h", d, p)[0]
                    p += 2
                coords.append(v)
        out, start = [], 0
        for end in ends:
            out.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(start, end + 1)])
            start = end + 1
        return out


def _contour_to_path(path, contour, tx):
    """Appends one quadratic TrueType contour; tx maps font units to drawing units."""
    pts = [(tx(x, y), on) for x, y, on in contour]
    if not pts:
        return
    # start on an on-curve point (or the midpoint of two off-curve points)
    first = next((i for i, (_, on) in enumerate(pts) if on), None)
    if first is None:
        (a, _), (b, _) = pts[0], pts[1]
        start = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        seq = pts
    else:
        start = pts[first][0]
        seq = pts[first + 1:] + pts[:first]
    path.move_to(*start)
    ctrl = None
    for p, on in seq:
        if on:
            if ctrl is None:
                path.line_to(*p)
            else:
                path.quad_to(ctrl[0], ctrl[1], p[0], p[1])
                ctrl = None
        else:
            if ctrl is not None:
                mid = ((ctrl[0] + p[0]) / 2, (ctrl[1] + p[1]) / 2)
                path.quad_to(ctrl[0], ctrl[1], mid[0], mid[1])
            ctrl = p
    if ctrl is not None:
        path.quad_to(ctrl[0], ctrl[1], start[0], start[1])
    path.close()


_FONTS = {}


def outlines(font_path):
    if font_path not in _FONTS:
        _FONTS[font_path] = TrueTypeOutlines(font_path)
    return _FONTS[font_path]


def text_path(font_path, text, cap_height, x, baseline, anchor="middle", tracking=0.0):
    """A word as one path: capitals cap_height tall, baseline at y, extra tracking in em.

    anchor says where x lies on the ink: "start", "middle" or "end". Returns the path and its ink
    width.
    """
    font = outlines(font_path)
    scale = cap_height / font.cap_height
    track = tracking * font.units_per_em * scale
    path = Path()
    pen = 0.0
    for ch in text:
        g = font.glyph_id(ch)
        ox = pen
        for contour in font.contours(g):
            _contour_to_path(path, contour, lambda fx, fy, ox=ox: (ox + fx * scale, -fy * scale))
        pen += font.advance(g) * scale + track
    x0, _, x1, _ = path.bounds()
    width = x1 - x0
    left = x - {"start": 0.0, "middle": width / 2, "end": width}[anchor]
    return path.translated(left - x0, baseline), width
