"""The face's controls as pictures: power switch, pedal and panel toggles, lamps, fader handle, panel button.

Every picture of one control is drawn from the same geometry; only the moving part (the bat, the
jewel's light, the hover brightness) differs between its states.
"""
import math

import cairo
import numpy as np

from . import face_draw as fd
from . import face_layout as L
from . import style

# One toggle for the main face (power and pedals), a smaller one for the advanced panel.
TOGGLE_U = 50          # hex nut radius, canvas pixels
TOGGLE_LEN = 106       # pivot to ball centre
PANEL_TOGGLE_U = 40
PANEL_TOGGLE_LEN = 84

PIVOT_Y = 1172         # canvas row of the main face's toggle pivots
LAMP_ROW_Y = 987       # canvas row of the main face's jewels (lamp1 centre)
LAMP_JEWEL = 0.27      # jewel radius as a fraction of a lamp picture's side
JEWEL_R = LAMP_JEWEL * 180 * 86 / 180.0  # on the canvas: the pedal lamps' jewel, the power jewel alike

# Panel-relative pivots of the sync and ping-pong toggles: under the time knob, and a little inside the
# level knob, so that the ping-pong caption clears the plate's edge.
SYNC_PIVOT = (round(L.knob_in_panel("delayTimeKnob")[0]), 612)
PINGPONG_PIVOT = (round(L.knob_in_panel("delayLevelKnob")[0]) - 16, 612)


def _centre(rect):
    x, y, w, h = rect
    return x + w / 2.0, y + h / 2.0


def lamp_centre(name):
    return _centre(L.MAIN_FACE[name])


def power_geometry():
    """Jewel and pivot inside the power switch picture (native pixels)."""
    x, y, w, h = L.MAIN_FACE["powerButton"]
    nw, nh = L.NATIVE["PowerSwitch"]
    s = L.POWER_IMAGE_SCALE
    # drawn at the top of its rectangle, centred across
    jewel = (nw / 2.0, (LAMP_ROW_Y - y) / s)
    pivot = (jewel[0], (PIVOT_Y - y) / s)
    return jewel, pivot, 1.0 / s


def switch_pivot(name):
    """Pivot of a pedal toggle inside its picture: straight under its lamp."""
    x, y, _, _ = L.MAIN_FACE[name]
    lamp = "lamp1" if name == "switch1" else "lamp2"
    return (lamp_centre(lamp)[0] - x, PIVOT_Y - y)


def canvas_power_jewel():
    (jx, jy), _, _ = power_geometry()
    x, y, w, _ = L.MAIN_FACE["powerButton"]
    nw, _ = L.NATIVE["PowerSwitch"]
    s = L.POWER_IMAGE_SCALE
    return (x + (w - nw * s) / 2.0 + jx * s, y + jy * s)


# -- pictures -----------------------------------------------------------------------------------

def power_switch(up, lit):
    nw, nh = L.NATIVE["PowerSwitch"]
    (jx, jy), (px, py), k = power_geometry()
    layer = fd.toggle_layer(nw, nh, px, py, TOGGLE_U * k, up, TOGGLE_LEN * k, seed=1410)
    fd.over(layer, fd.jewel_layer(nw, nh, jx, jy, JEWEL_R * k, style.RED, style.RED_DARK, lit, 1411))
    return layer


def pedal_switch(name, up):
    nw, nh = L.NATIVE["Switch1" if name == "switch1" else "Switch2"]
    px, py = switch_pivot(name)
    return fd.toggle_layer(nw, nh, px, py, TOGGLE_U, up, TOGGLE_LEN, seed=1420)


def panel_toggle(kind, up):
    """Sync or ping-pong toggle, native = canvas rectangle, pivot at its place on the panel."""
    rect = L.in_panel("syncButton" if kind == "Sync" else "pingPongButton")
    pv = SYNC_PIVOT if kind == "Sync" else PINGPONG_PIVOT
    nw, nh = L.NATIVE[kind]
    return fd.toggle_layer(nw, nh, pv[0] - rect[0], pv[1] - rect[1], PANEL_TOGGLE_U, up,
                           PANEL_TOGGLE_LEN, seed=1430)


def lamp(size, lit, colour=style.AMBER, dark=style.AMBER_DARK):
    """A jewel lamp filling a square-ish picture; drawn scaled into its place by the editor."""
    w, h = size
    r = LAMP_JEWEL * min(w, h)
    return fd.jewel_layer(w, h, w / 2.0, h / 2.0, r, colour, dark, lit, 1440)


def fader_handle(hover):
    """A cream fader cap seen from above, grip ridges across, index line down the middle."""
    n = L.NATIVE["FaderHandle"][0]
    ss = 4
    layer = fd.new_layer(n, n)
    cw, ch = 0.44 * n, 0.80 * n
    x0, y0 = (n - cw) / 2, (n - ch) / 2 - 0.03 * n
    rad = 0.12 * n

    def cap(cr, dx=0.0, dy=0.0, grow=0.0):
        _round_rect(cr, x0 + dx - grow, y0 + dy - grow, cw + 2 * grow, ch + 2 * grow, rad + grow)
        cr.fill()
    sh = fd.mask_from_path(n, n, lambda cr: cap(cr, 0.05 * n, 0.07 * n, 0.01 * n), 3)
    fd.over(layer, fd.tint(fd.blur(sh, 0.045 * n), 0x000000, 0.8))
    s, cr = fd.surface(n, n, ss)
    base = style.rgb(style.CREAM)
    lift = 0.06 if hover else 0.0
    col = lambda v: tuple(min(1.0, c * v + lift) for c in base)  # noqa: E731
    _round_rect(cr, x0, y0, cw, ch, rad)
    p = cairo.LinearGradient(x0, y0, x0 + cw, y0 + ch)
    p.add_color_stop_rgb(0, *col(1.02))
    p.add_color_stop_rgb(0.5, *col(0.86))
    p.add_color_stop_rgb(1, *col(0.62))
    cr.set_source(p)
    cr.fill()
    # a dished top: darker towards the middle band where the ridges are
    ix, iy, iw, ih = x0 + 0.1 * cw, y0 + 0.07 * ch, 0.8 * cw, 0.86 * ch
    _round_rect(cr, ix, iy, iw, ih, rad * 0.6)
    p = cairo.LinearGradient(ix, iy, ix + iw, iy + ih)
    p.add_color_stop_rgb(0, *col(0.78))
    p.add_color_stop_rgb(1, *col(0.97))
    cr.set_source(p)
    cr.fill()
    for k in range(7):
        yy = iy + ih * (0.14 + 0.72 * k / 6.0)
        cr.set_line_width(0.018 * n)
        cr.set_source_rgba(1, 1, 1, 0.55)
        cr.move_to(ix + 0.08 * iw, yy - 0.012 * n)
        cr.line_to(ix + 0.92 * iw, yy - 0.012 * n)
        cr.stroke()
        cr.set_source_rgba(0.25, 0.22, 0.16, 0.45)
        cr.move_to(ix + 0.08 * iw, yy + 0.006 * n)
        cr.line_to(ix + 0.92 * iw, yy + 0.006 * n)
        cr.stroke()
    # index line
    cr.set_source_rgb(*style.rgb(style.WARM_GREY if not hover else 0x4A493D))
    cr.rectangle(n / 2 - 0.018 * n, iy, 0.036 * n, ih)
    cr.fill()
    _round_rect(cr, x0 + 0.5, y0 + 0.5, cw - 1, ch - 1, rad)
    cr.set_line_width(0.012 * n)
    rim = cairo.LinearGradient(x0, y0, x0 + cw, y0 + ch)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.7)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.45)
    cr.set_source(rim)
    cr.stroke()
    fd.over(layer, fd.from_surface(s, ss))
    if hover:
        g = fd.blur(fd.mask_from_path(n, n, lambda cr: cap(cr), 3), 0.06 * n)
        g = np.clip(g * 1.2, 0, 1) * (1 - fd.mask_from_path(n, n, lambda cr: cap(cr), 3))
        fd.over(layer, fd.tint(g, style.CREAM, 0.35))
    return fd.fade_edges(layer, 0.05 * n)


def _round_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


round_rect = _round_rect


def panel_button(open_state, hover):
    """The advanced panel's button: a graphite pill, lettered; brighter when hovered."""
    w, h = L.NATIVE["Background_change"]
    ss = 4
    layer = fd.new_layer(w, h)
    pad = 3.5
    bx, by, bw, bh = pad, pad, w - 2 * pad, h - 2 * pad - 1
    sh = fd.mask_from_path(w, h, lambda cr: (_round_rect(cr, bx + 1, by + 2, bw, bh, bh / 2), cr.fill()), 3)
    fd.over(layer, fd.tint(fd.blur(sh, 1.6), 0x000000, 0.85))
    s, cr = fd.surface(w, h, ss)
    _round_rect(cr, bx, by, bw, bh, bh / 2)
    p = cairo.LinearGradient(0, by, 0, by + bh)
    top, bot = (0x34302A, 0x191713) if not hover else (0x403B33, 0x1F1C17)
    p.add_color_stop_rgb(0, *style.rgb(top))
    p.add_color_stop_rgb(1, *style.rgb(bot))
    cr.set_source(p)
    cr.fill()
    _round_rect(cr, bx + 0.75, by + 0.75, bw - 1.5, bh - 1.5, bh / 2 - 0.75)
    rim = cairo.LinearGradient(bx, by, bx, by + bh)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.30 if not hover else 0.42)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.04)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.5)
    cr.set_source(rim)
    cr.set_line_width(1.5)
    cr.stroke()
    if open_state:
        # an inner ring of cream marks the panel as open
        _round_rect(cr, bx + 3.5, by + 3.5, bw - 7, bh - 7, bh / 2 - 3.5)
        cr.set_source_rgba(*style.rgb(style.CREAM), 0.35 if not hover else 0.55)
        cr.set_line_width(1.2)
        cr.stroke()
    fd.over(layer, fd.from_surface(s, ss))

    text = "CLOSE" if open_state else "ADVANCED"
    size = 17.0
    tw = fd.text_width(text, "Bold", size, 0.16)
    chev = 11.0
    gap = 9.0
    total = tw + gap + chev
    left = (w - total) / 2.0
    base_y = h / 2.0 + fd.cap_height("Bold", size) / 2.0 - 0.5
    colour = style.CREAM if hover else style.CREAM_DIM
    m = fd.lettering(w, h, text, "Bold", size, left, base_y, 0.16, align="left")
    fd.over(layer, fd.tint(fd.shifted(m, 0, 1), 0x000000, 0.6))
    fd.over(layer, fd.tint(m, colour))
    # chevron: down to open, up to close
    cx, cy = left + tw + gap + chev / 2, h / 2.0
    d = -1.0 if open_state else 1.0

    def chevron(cr):
        cr.set_line_width(2.2)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.move_to(cx - chev / 2, cy - d * chev / 4)
        cr.line_to(cx, cy + d * chev / 4)
        cr.line_to(cx + chev / 2, cy - d * chev / 4)
        cr.stroke()
    cm = fd.mask_from_path(w, h, chevron, 4)
    fd.over(layer, fd.tint(fd.shifted(cm, 0, 1), 0x000000, 0.6))
    fd.over(layer, fd.tint(cm, colour))
    return fd.fade_edges(layer, 2.0)


def model_switch(up):
    """The channel toggle's pictures: nothing in this product shows them, kept small."""
    w, h = L.NATIVE["Model_Switch"]
    return fd.toggle_layer(w, h, w / 2.0, h / 2.0, 24, up, 46, seed=1450, ss=3)
