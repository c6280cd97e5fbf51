"""The amp face: background, lit header, advanced panel and every bitmap control drawn on it.

Output under resources/art/face/. Placement comes from artlib.face_layout; the controls' pictures
from artlib.face_parts.
"""
import math

import numpy as np

from artlib import face_draw as fd
from artlib import face_layout as L
from artlib import face_parts as P
from artlib import style

OUT = "art/face/"
SEED = 1300

PRODUCT = "VESPER VOVI"
MAKER = "TONEDIAL"

HEADER_BASELINE = 318     # product name
MAKER_BASELINE = 150
CAPTION_BASELINE = 905    # POWER, VIBREL, DELAY
CAPTION_SIZE = 36
CAPTION_TRACK = 0.3
GAIN_BASELINE = 722
STRIP_TOP = 1604          # the bottom strip under the meters and tool buttons


# -- textures -----------------------------------------------------------------------------------

def grain(w, h, offset, strength=1.0):
    """The face's fine grain with a faint mottling, as an opaque float layer."""
    base = style.face_texture(w, h, SEED + offset, strength).astype(np.float32) / 255.0
    mott = fd.smooth_noise(w, h, 64, style.rng(SEED + offset + 1), 1.0) * (0.7 / 255.0)
    out = np.ones((h, w, 4), np.float32)
    out[..., :3] = base + mott[..., None] * np.array([1.0, 0.95, 0.85], np.float32)
    return out


def tolex(w, h, offset):
    """A fine pebbled covering for the header band, embossed by the one light."""
    g = style.rng(SEED + offset)
    n = fd.smooth_noise(w, h, 3, g) + 0.7 * fd.smooth_noise(w, h, 5, g)
    n = -np.abs(n) + 0.25 * fd.smooth_noise(w, h, 11, g)  # creases between pebbles
    gy, gx = np.gradient(n)
    shade = -(gx * style.LIGHT_DIR[0] + gy * style.LIGHT_DIR[1])
    shade = np.tanh(shade * 1.6)
    base = np.array(style.rgb(0x15130F), np.float32)
    v = 1.0 + 0.16 * shade + 0.05 * np.tanh(n)
    fine = g.normal(0.0, 0.9 / 255.0, (h, w)).astype(np.float32)
    out = np.ones((h, w, 4), np.float32)
    out[..., :3] = base[None, None, :] * v[..., None] + fine[..., None]
    return out


def shade_rows(layer, y0, y1, top, bottom):
    """Multiply rows y0..y1 by a vertical ramp from `top` to `bottom`."""
    t = np.linspace(0.0, 1.0, y1 - y0, dtype=np.float32)
    f = top + (bottom - top) * t
    layer[y0:y1, :, :3] *= f[:, None, None]


def vignette(layer, strength):
    h, w = layer.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    dx = np.minimum(xx, w - 1 - xx) / (0.08 * w)
    dy = np.minimum(yy, h - 1 - yy) / (0.08 * h)
    f = 1.0 - strength * (1.0 - np.clip(np.minimum(dx, dy), 0, 1)) ** 2
    layer[..., :3] *= f[..., None]


# -- relief -------------------------------------------------------------------------------------

def groove_h(layer, y, x0, x1, depth=1.0):
    """A horizontal groove: a dark line with light on its lower lip."""
    layer[y:y + 2, x0:x1, :3] *= 1.0 - 0.55 * depth
    layer[y + 2:y + 3, x0:x1, :3] = layer[y + 2:y + 3, x0:x1, :3] * (1 - 0.25 * depth) + 0.10 * depth


def recess(layer, rect, radius, depth=1.0, floor=0x0B0A08):
    """A rounded recess: a darker floor, shade on its upper-left wall, light on the lower-right lip."""
    x, y, rw, rh = rect
    sub, ox, oy = fd.view(layer, x - 16, y - 16, x + rw + 16, y + rh + 16)
    h, w = sub.shape[:2]

    def path(cr):
        P.round_rect(cr, x - ox, y - oy, rw, rh, radius)
        cr.fill()
    m = fd.mask_from_path(w, h, path, 3)
    fd.over(sub, fd.tint(m, floor, 0.82 * depth))
    # the wall's shadow falls from the upper left edge into the floor
    inner = m * (1.0 - fd.blur(fd.shifted(m, 5, 7), 4.0))
    fd.over(sub, fd.tint(np.clip(inner, 0, 1), 0x000000, 0.85 * depth))
    lip = np.clip(fd.shifted(m, 2, 2) - m, 0, 1)
    fd.over(sub, fd.tint(fd.blur(lip, 0.7), 0xFFFFFF, 0.16 * depth))
    dark = np.clip(fd.shifted(m, -2, -2) - m, 0, 1)
    fd.over(sub, fd.tint(fd.blur(dark, 0.7), 0x000000, 0.55 * depth))


def seat(layer, cx, cy, r, depth=1.0):
    """A round countersink for a lamp bezel."""
    sub, ox, oy = fd.view(layer, cx - r - 16, cy - r - 16, cx + r + 16, cy + r + 16)
    h, w = sub.shape[:2]
    lx, ly = cx - ox, cy - oy
    m = fd.mask_from_path(w, h, lambda cr: (cr.arc(lx, ly, r, 0, 2 * math.pi), cr.fill()), 3)
    fd.over(sub, fd.tint(m, 0x070605, 0.7 * depth))
    inner = m * (1.0 - fd.blur(fd.shifted(m, 3, 4), 2.5))
    fd.over(sub, fd.tint(np.clip(inner, 0, 1), 0x000000, 0.8 * depth))
    lip = np.clip(fd.shifted(m, 2, 2) - m, 0, 1)
    fd.over(sub, fd.tint(fd.blur(lip, 0.6), 0xFFFFFF, 0.18 * depth))


def caption(layer, text, x, baseline, size=CAPTION_SIZE, weight="Bold", colour=style.CREAM,
            tracking=CAPTION_TRACK, align="centre"):
    """Cream lettering printed on the face; x is the centre, or the left end with align="left".

    Letter spacing is put between letters only, so a centred word is centred on its ink."""
    tw = fd.text_width(text, weight, size, tracking)
    left = x - tw / 2.0 if align == "centre" else (x - tw if align == "right" else x)
    sub, ox, oy = fd.view(layer, left - 12, baseline - 1.3 * size, left + tw + 12, baseline + 0.5 * size)
    h, w = sub.shape[:2]
    m = fd.lettering(w, h, text, weight, size, left - ox, baseline - oy, tracking, "left")
    fd.print_on(sub, m, colour)


def hairline(layer, x0, x1, y, colour=style.WARM_GREY, alpha=0.9, width=2.0):
    sub, ox, oy = fd.view(layer, x0 - 4, y - width - 4, x1 + 4, y + width + 4)
    h, w = sub.shape[:2]
    m = fd.mask_from_path(w, h, lambda cr: (cr.rectangle(x0 - ox, y - oy - width / 2, x1 - x0, width),
                                            cr.fill()), 3)
    fd.over(sub, fd.tint(fd.shifted(m, 1, 1), 0x000000, 0.6))
    fd.over(sub, fd.tint(m, colour, alpha))


# -- the header band ---------------------------------------------------------------------------

def header_parts(width):
    """Masks of the header's lettering and rules (for printing and for the lit form's glow)."""
    H = L.HEADER_H
    name = fd.lettering(width, H, PRODUCT, "Light", 148, width / 2.0, HEADER_BASELINE, 0.24)
    maker = fd.lettering(width, H, MAKER, "Bold", 40, width / 2.0, MAKER_BASELINE, 0.62)
    mw = fd.text_width(MAKER, "Bold", 40, 0.62)
    nw = fd.text_width(PRODUCT, "Light", 148, 0.24)
    y = MAKER_BASELINE - fd.cap_height("Bold", 40) / 2.0
    rules = np.zeros((H, width), np.float32)
    for x0, x1 in ((width / 2.0 - nw / 2.0, width / 2.0 - mw / 2.0 - 44),
                   (width / 2.0 + mw / 2.0 + 44, width / 2.0 + nw / 2.0)):
        rules += fd.mask_from_path(width, H, lambda cr, a=x0, b=x1: (cr.rectangle(a, y - 1.25, b - a, 2.5),
                                                                       cr.fill()), 3)
    return name, maker, np.clip(rules, 0, 1)


def piping(layer, y0, y1):
    """A cord of cream piping along the header's lower edge, round and lit from above."""
    h, w = layer.shape[:2]
    t = (np.arange(y0, y1, dtype=np.float32) + 0.5 - y0) / (y1 - y0)
    prof = np.sqrt(np.clip(1 - (2 * t - 1) ** 2, 0, 1))       # cylinder
    light = 0.55 + 0.45 * np.clip(1.0 - 2.2 * np.abs(t - 0.32), 0, 1) ** 1.5
    xx = np.arange(w, dtype=np.float32)
    twist = 0.92 + 0.08 * np.sin((xx[None, :] + 2.4 * (np.arange(y0, y1)[:, None])) * (2 * math.pi / 9.0))
    col = np.array(style.rgb(0x9C9478), np.float32)
    v = (light * (0.35 + 0.65 * prof))[:, None] * twist
    a = np.clip(prof * 1.6, 0, 1)[:, None] * np.ones((1, w), np.float32)
    piece = np.zeros((y1 - y0, w, 4), np.float32)
    piece[..., :3] = col[None, None, :] * v[..., None] * a[..., None]
    piece[..., 3] = a
    fd.over(layer, piece, 0, y0)
    # its shadow on the face below
    sh = np.zeros((h, w), np.float32)
    sh[y1:y1 + 14, :] = np.linspace(0.7, 0.0, 14, dtype=np.float32)[:, None]
    fd.over(layer, fd.tint(sh, 0x000000, 0.7))


def draw_header(layer):
    H = L.HEADER_H
    w = layer.shape[1]
    head = tolex(w, H, 10)
    layer[:H] = head
    shade_rows(layer, 0, H, 1.06, 0.94)
    name, maker, rules = header_parts(w)
    top = layer[:H]
    fd.print_on(top, name, style.CREAM, relief=1.4)
    fd.print_on(top, maker, style.CREAM_DIM, relief=1.2)
    fd.over(top, fd.tint(rules, style.WARM_GREY, 0.9))
    piping(layer, H - 12, H)
    return name, maker, rules


def lit_header(background):
    """The header band with its lamp on: the lettering glows and lights the covering around it."""
    H = L.HEADER_H
    w = background.shape[1]
    out = background[:H].copy()
    name, maker, rules = header_parts(w)
    letters = np.clip(name + maker, 0, 1)
    warm = (1.0, 0.72, 0.32)
    wide = fd.blur(letters, 26.0)
    near = fd.blur(letters, 7.0)
    glow = np.clip(wide * 1.6 + near * 0.9, 0, 1)
    out[..., :3] += glow[..., None] * np.array(warm, np.float32) * 0.42
    fd.over(out, fd.tint(letters, 0xFFF6DA, 0.92))
    # the piping catches the light below the letters
    xs = np.arange(w, dtype=np.float32)
    nw = fd.text_width(PRODUCT, "Light", 148, 0.24)
    lit = np.exp(-((xs - w / 2.0) / (0.55 * nw)) ** 2)
    out[H - 12:H, :, :3] *= (1.0 + 0.45 * lit)[None, :, None]
    return np.clip(out, 0, 1)


# -- the background ----------------------------------------------------------------------------

def draw_background(main_face=True):
    """The whole face; without main_face, only the ground the controls' marks are printed on (the
    panel's picture shows it beside the plate)."""
    W, H = L.CANVAS_W, L.CANVAS_H
    layer = grain(W, H, 0)
    draw_header(layer)
    shade_rows(layer, L.HEADER_H, STRIP_TOP, 1.0, 0.97)
    if main_face:
        draw_main_face_marks(layer)

    # the panel button's slot
    bx, by, bw, bh = L.level_rects(W, H)["panelSwitchButton"]
    recess(layer, (bx - 3, by - 3, bw + 6, bh + 5), (bh + 6) / 2.0, depth=0.7)

    draw_strip(layer)
    vignette(layer, 0.22)
    return layer


def draw_main_face_marks(layer):
    """Lamp seats and captions, and the gain knob's dish: what the open panel covers."""
    jx, jy = P.canvas_power_jewel()
    places = [("POWER", jx, jy), ("VIBREL",) + P.lamp_centre("lamp1"), ("DELAY",) + P.lamp_centre("lamp2")]
    bezel = P.JEWEL_R * 1.36
    for text, cx, cy in places:
        seat(layer, cx, cy, bezel + 4.0)
        caption(layer, text, cx, CAPTION_BASELINE)

    # the gain knob sits on a faint dish; its strip carries its own scale
    kx, ky, kw, kh = L.MAIN_FACE["mainKnob"]
    cx, cy = kx + kw / 2.0, ky + kh / 2.0
    rd = 0.47 * kh
    sub, ox, oy = fd.view(layer, cx - rd, cy - rd, cx + rd, cy + rd)
    yy, xx = np.mgrid[0:sub.shape[0], 0:sub.shape[1]].astype(np.float32)
    d = np.hypot(xx + ox - cx, yy + oy - cy) / rd
    sub[..., :3] *= (1.0 - np.clip(1.0 - d, 0, 1) ** 0.7 * 0.10)[..., None]
    caption(layer, "GAIN", cx, GAIN_BASELINE)


def draw_strip(layer):
    """The bottom strip: recesses under the meters and faders, dB marks, plain right of the tools."""
    W, H = L.CANVAS_W, L.CANVAS_H
    groove_h(layer, STRIP_TOP, 0, W, 1.0)
    shade_rows(layer, STRIP_TOP + 3, H, 0.9, 0.8)
    rects = L.level_rects(W, H)
    for side in ("input", "output"):
        fx, fy, fw, fh = rects[side + "Fader"]
        mx, my, mw, mh = rects[side + "MeterL"]
        x0 = fx - 0.12 * fh
        x1 = mx + mw + 0.14 * fh
        recess(layer, (x0, fy - 0.06 * fh, x1 - x0, fh * 1.12), 0.26 * fh)
        # dB marks under the bar: -48, -36, -24, -12 and 0 dB along the bar's length
        length = L.meter_bar_length((mx, my, mw, mh))
        ymark = fy + fh * 0.80
        for db in (-48, -36, -24, -12, 0):
            x = mx + length * (db + 60) * 0.016
            hh = 7.0 if db else 10.0
            colour = style.WARM_GREY if db else style.CREAM_DIM
            sub, ox, oy = fd.view(layer, x - 4, ymark - 2, x + 4, ymark + hh + 2)
            m = fd.mask_from_path(sub.shape[1], sub.shape[0],
                                  lambda cr, x=x - ox, y=ymark - oy, hh=hh: (cr.rectangle(x - 1.2, y, 2.4, hh),
                                                                              cr.fill()), 3)
            fd.over(sub, fd.tint(m, colour, 0.85))


# -- the advanced panel ------------------------------------------------------------------------

PANEL_W, PANEL_H = L.NATIVE["delaypanel.jpg"]
PLATE_W, PLATE_H = L.PANEL_PLATE_W, L.PANEL_PLATE_H
PLATE_TINT = 0x070604     # the plate is a shade lighter and warmer than the face
PLATE_BEVEL = 6
INLAY_INSET = 10          # the cream pinstripe's distance from the plate's edge
DIVIDER_X = 624
TITLE_SIZE = 30
KNOB_CAPTION_SIZE = 28
SWITCH_CAPTION_BASELINE = 768
SWITCH_CAPTION_TRACK = 0.2  # tighter than the knobs' captions: "PING PONG" must clear the plate's edge
WELL = 1.16               # a knob's well, in skirt radii


def knob_place(layer, cx, cy, radius):
    """A shallow well for a small knob, with dots at the two ends of its 300 degree travel."""
    r = WELL * radius
    seat(layer, cx, cy, r, depth=0.45)
    reach = r + 24
    sub, ox, oy = fd.view(layer, cx - reach, cy - reach, cx + reach, cy + reach)
    h, w = sub.shape[:2]
    lx, ly = cx - ox, cy - oy

    def dots(cr):
        for a in (-150, 150):
            t = math.radians(a)
            rr = r + 13
            cr.arc(lx + math.sin(t) * rr, ly - math.cos(t) * rr, 4.2, 0, 2 * math.pi)
            cr.fill()
    m = fd.mask_from_path(w, h, dots, 3)
    fd.over(sub, fd.tint(fd.shifted(m, 1, 1), 0x000000, 0.6))
    fd.over(sub, fd.tint(m, style.CREAM_DIM, 0.95))


def panel_ground():
    """The face as the panel's picture covers it, without the main face's marks."""
    x, y, _, _ = L.ADVANCED_PANEL["delayPanelImage"]
    return draw_background(main_face=False)[y:y + PANEL_H, x:x + PANEL_W].copy()


def panel_base(ground):
    """The bare plate on the face: bevelled, inlaid with a cream pinstripe, held by four screws."""
    layer = ground.copy()
    w, h = PLATE_W, PLATE_H
    # its shadow falls right and down, away from the light
    shadow = np.zeros(layer.shape[:2], np.float32)
    shadow[7:h + 7, 5:w + 5] = 1.0
    fd.over(layer, fd.tint(fd.blur(shadow, 5.0), 0x000000, 0.6))

    plate = grain(w, h, 40, strength=0.9)
    plate[..., :3] += np.array(style.rgb(PLATE_TINT), np.float32)
    # bevel: lit upper and left edges, shaded lower and right
    for i in range(PLATE_BEVEL):
        a = (PLATE_BEVEL - i) / float(PLATE_BEVEL)
        plate[i, i:w - i, :3] += 0.09 * a
        plate[i:h - i, i, :3] += 0.06 * a
        plate[h - 1 - i, i:w - i, :3] *= 1.0 - 0.45 * a
        plate[i:h - i, w - 1 - i, :3] *= 1.0 - 0.35 * a
    plate[..., :3] = np.clip(plate[..., :3], 0, 1)
    fd.over(layer, plate)

    k = INLAY_INSET
    stripe = fd.mask_from_path(w, h, lambda cr: (P.round_rect(cr, k, k, w - 2 * k, h - 2 * k, 10),
                                                 P.round_rect(cr, k + 1.5, k + 1.5, w - 2 * k - 3, h - 2 * k - 3, 8.5),
                                                 cr.set_fill_rule(1), cr.fill()), 3)
    sub = layer[:h, :w]
    fd.over(sub, fd.tint(fd.shifted(stripe, 1, 1), 0x000000, 0.5))
    fd.over(sub, fd.tint(stripe, style.CREAM_DIM, 0.75))

    # divider between the Vibrel and delay sections
    sub[40:h - 40, DIVIDER_X:DIVIDER_X + 2, :3] *= 0.45
    sub[40:h - 40, DIVIDER_X + 2:DIVIDER_X + 3, :3] += 0.06
    # four screws hold the plate, in the corners inside the inlay
    size, c = 30, INLAY_INSET + 24
    for i, (x, y) in enumerate(((c, c), (w - c, c), (c, h - c), (w - c, h - c))):
        fd.over(layer, fd.screw_layer(size, SEED + 50 + i), x - size // 2, y - size // 2)
    return layer


def panel_captions(layer, with_pingpong_caption=True):
    bezel = P.LAMP_JEWEL * 1.36 * 60  # the panel lamps' bezel on the canvas
    for lamp, title, x_end in (("speedLampButton", "VIBREL", DIVIDER_X - 40),
                               ("delayLed", "DELAY", PLATE_W - 60)):
        x, y, s, _ = L.in_panel(lamp)
        cx, cy = x + s / 2.0, y + s / 2.0
        seat(layer, cx, cy, bezel + 3.0)
        left = cx + s / 2.0 + 22
        base = cy + fd.cap_height("Bold", TITLE_SIZE) / 2.0
        caption(layer, title, left, base, TITLE_SIZE, "Bold", style.CREAM, 0.3, align="left")
        tw = fd.text_width(title, "Bold", TITLE_SIZE, 0.3)
        hairline(layer, left + tw + 28, x_end, cy, style.WARM_GREY, 0.8, 2.0)
    for knob, text in (("amountKnob", "AMOUNT"), ("depthKnob", "DEPTH"), ("delayTimeKnob", "TIME"),
                       ("delayFeedbackKnob", "FEEDBACK"), ("delayLevelKnob", "LEVEL")):
        cx, cy, r = L.knob_in_panel(knob)
        knob_place(layer, cx, cy, r)
        caption(layer, text, cx, cy + (WELL + 0.5) * r + KNOB_CAPTION_SIZE * 0.7, KNOB_CAPTION_SIZE, "Bold",
                style.CREAM, 0.26)
    caption(layer, "SYNC", P.SYNC_PIVOT[0], SWITCH_CAPTION_BASELINE, KNOB_CAPTION_SIZE, "Bold",
            style.CREAM, SWITCH_CAPTION_TRACK)
    if with_pingpong_caption:
        caption(layer, "PING PONG", P.PINGPONG_PIVOT[0], SWITCH_CAPTION_BASELINE, KNOB_CAPTION_SIZE,
                "Bold", style.CREAM, SWITCH_CAPTION_TRACK)


def draw_panel(ground):
    layer = panel_base(ground)
    panel_captions(layer)
    return layer


def pingpong_disabled(panel, ground):
    """The ping-pong place greyed out: the switch at rest, faded into the panel, edges untouched."""
    x, y, w, h = L.in_panel("pingPongDisabledImage")
    bare = panel_base(ground)
    panel_captions(bare, with_pingpong_caption=False)
    bare = bare[y:y + h, x:x + w].copy()
    full = panel[y:y + h, x:x + w].copy()
    px, py, _, _ = L.in_panel("pingPongButton")
    fd.over(full, P.panel_toggle("PingPong", False), px - x, py - y)
    lum = lambda a: (a[..., 0] * 0.3 + a[..., 1] * 0.59 + a[..., 2] * 0.11)[..., None]  # noqa: E731
    faded = bare[..., :3] + 0.32 * (lum(full) - lum(bare))
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    edge = np.minimum(np.minimum(xx, w - 1 - xx), np.minimum(yy, h - 1 - yy))
    k = np.clip((edge - 10.0) / 14.0, 0, 1)[..., None]
    out = bare.copy()
    out[..., :3] = bare[..., :3] + k * (faded - bare[..., :3])
    return out


# -- the sheet ---------------------------------------------------------------------------------

JPEG_QUALITY = 90  # the lettering stays clean on the dark face


def generate(ctx):
    bg = draw_background()
    ctx.jpeg(OUT + "background.jpg", fd.to_rgb_image(bg, SEED + 90), JPEG_QUALITY)
    ctx.jpeg(OUT + "background_LED_On.jpg", fd.to_rgb_image(lit_header(bg), SEED + 91), JPEG_QUALITY)

    ground = panel_ground()
    panel = draw_panel(ground)
    ctx.jpeg(OUT + "delaypanel.jpg", fd.to_rgb_image(panel, SEED + 92), JPEG_QUALITY)
    ctx.jpeg(OUT + "PingPongDisabled.jpg", fd.to_rgb_image(pingpong_disabled(panel, ground), SEED + 93),
             JPEG_QUALITY)

    for name, up, lit in (("On", True, True), ("Off", False, False), ("OnOff", True, False),
                          ("OffOn", False, True)):
        ctx.png(OUT + f"PowerSwitch{name}.png", fd.to_rgba_image(P.power_switch(up, lit)))
    for n, sw in (("1", "switch1"), ("2", "switch2")):
        for state, up in (("Up", True), ("Down", False)):
            ctx.png(OUT + f"Switch{n}_{state}.png", fd.to_rgba_image(P.pedal_switch(sw, up)))
    for kind in ("Sync", "PingPong"):
        for state, up in (("On", True), ("Off", False)):
            ctx.png(OUT + f"{kind}{state}.png", fd.to_rgba_image(P.panel_toggle(kind, up)))
    for name, open_state in (("Background_change", True), ("Background_change2", False)):
        ctx.png(OUT + f"{name}.png", fd.to_rgba_image(P.panel_button(open_state, False)))
        ctx.png(OUT + f"{name}_hover.png", fd.to_rgba_image(P.panel_button(open_state, True)))

    for name in ("PedalLamp", "Pedal2Lamp", "TimeLamp", "SpeedLamp"):
        for state, lit in (("On", True), ("Off", False)):
            ctx.png(OUT + f"{name}{state}.png", fd.to_rgba_image(P.lamp(L.NATIVE[name], lit)))
    ctx.png(OUT + "FaderHandle.png", fd.to_rgba_image(P.fader_handle(False)))
    ctx.png(OUT + "FaderHandle_hover.png", fd.to_rgba_image(P.fader_handle(True)))
    ctx.png(OUT + "Model_SwitchUp.png", fd.to_rgba_image(P.model_switch(True)))
    ctx.png(OUT + "Model_SwitchDown.png", fd.to_rgba_image(P.model_switch(False)))
    for i in range(3):
        ctx.raw(OUT + f"Lamp_000{i}.png", b"", "empty")
