"""The tuner's small pictures: note read-outs, the mute switch, the reference arrows."""
import numpy as np
from PIL import Image, ImageDraw

from . import fonts, style
from . import tuner_layout as lay
from . import tuner_parts as parts
from .tuner_glyphs import sharp_sd
from .tuner_render import (LIGHT, Grid, blur, colour, mix, over, place_text, sd_circle,
                           sd_polygon, sd_round_rect, smoothstep, to_image)

# -- note read-outs --------------------------------------------------------------------------------

NOTE_W, NOTE_H = 160, 108
NOTE_KEYS = ("A", "Asharp", "B", "C", "Csharp", "D", "Dsharp", "E", "F", "Fsharp", "G", "Gsharp")
NOTE_CAP = 64.0           # cap height of the letter, pixels
NOTE_MIDDLE = 53.0        # the letter's cap middle, pixels from the top
NOTE_INK = 0xF3EED6       # a lit display: brighter than the printed cream
NOTE_GLOW = 0xF2C27A


def note_letter_centre():
    """Where the letter stands in the picture: under the middle LED once the window places it."""
    x, _, w, _ = lay.note_rect()
    return (lay.led_centre(10)[0] - x) / w * NOTE_W


def note(key, ss=4):
    g = Grid(NOTE_W, NOTE_H, ss)
    letter = key[0]
    size = int(round(NOTE_CAP / 0.7 * ss))
    font = fonts.pil_font("Bold", size)
    img = Image.new("L", (NOTE_W * ss, NOTE_H * ss), 0)
    draw = ImageDraw.Draw(img)
    l, t, r, b = draw.textbbox((0, 0), letter, font=font, anchor="ls")
    x = note_letter_centre() * ss - 0.5 * (l + r)
    baseline = (NOTE_MIDDLE + NOTE_CAP / 2) * ss
    draw.text((x, baseline), letter, font=font, fill=255, anchor="ls")
    mask = np.asarray(img, dtype=np.float32) / 255.0
    if key.endswith("sharp"):
        right = (x + r) / ss
        sharp = sharp_sd(g.X, g.Y, right + 5.0, NOTE_MIDDLE - NOTE_CAP / 2 - 5.0)
        mask = np.maximum(mask, g.cover(sharp))
    layer = g.layer()
    glow = blur(mask, 3.2 * ss) * 0.55 + blur(mask, 9.0 * ss) * 0.25
    over(layer, colour(NOTE_GLOW), np.clip(glow, 0.0, 1.0))
    # the lit face: a touch brighter at the top
    t = np.clip(g.Y / NOTE_H, 0.0, 1.0)[..., None]
    ink = mix(colour(NOTE_INK)[None, None, :], colour(style.CREAM)[None, None, :] * 0.92, t)
    over(layer, ink, mask)
    return to_image(g.downsample(layer))


def notes():
    return [(k, note(k)) for k in NOTE_KEYS]


# -- mute switch -----------------------------------------------------------------------------------

MUTE_W, MUTE_H = 198, 77


def _raised(g, d, width):
    """Light on a raised edge: +1 facing the light, -1 facing away, 0 on the flat."""
    nx, ny = g.normal(d)
    facing = nx * LIGHT[0] + ny * LIGHT[1]
    return facing * smoothstep(-width, -width * 0.15, d) * smoothstep(0.8, 0.0, d)


def _mute_state(on, ss=4):
    g = Grid(MUTE_W, MUTE_H, ss)
    layer = g.layer()
    cx, cy = MUTE_W / 2, MUTE_H / 2
    push = (1.0, 1.4) if on else (0.0, 0.0)

    # bezel: a raised rim round a dark well
    bezel = sd_round_rect(g.X, g.Y, cx, cy, 98.0, 37.5, 16.0)
    well = sd_round_rect(g.X, g.Y, cx, cy, 94.5, 34.0, 13.0)
    rim = mix(colour(0x2C2922)[None, None, :], colour(0x1A1814)[None, None, :],
              np.clip((g.X / MUTE_W + g.Y / MUTE_H) / 2, 0, 1)[..., None])
    lit = _raised(g, bezel, 3.2)
    rim = rim * (1.0 + 1.2 * np.maximum(lit, 0))[..., None] * (1.0 - 0.5 * np.maximum(-lit, 0))[..., None]
    over(layer, rim, g.cover(bezel))

    cap_cx, cap_cy = cx + push[0], cy + push[1]
    cap = sd_round_rect(g.X, g.Y, cap_cx, cap_cy, 89.0, 28.5, 9.0)
    shadow_off = (1.2, 1.6) if on else (3.2, 4.0)
    cap_shadow = sd_round_rect(g.X, g.Y, cap_cx + shadow_off[0], cap_cy + shadow_off[1], 89.0, 28.5, 9.0)
    floor = np.ones(g.X.shape, dtype=np.float32) * 0.6
    nx, ny = g.normal(well)
    facing = -(nx * LIGHT[0] + ny * LIGHT[1])
    wall = smoothstep(-2.5, -0.4, well)
    floor = floor * (1.0 + 1.5 * wall * np.maximum(facing, 0)) * (1.0 - 0.6 * wall * np.maximum(-facing, 0))
    floor = floor * (1.0 - 0.75 * smoothstep(2.5 if on else 4.0, -2.0, cap_shadow))
    over(layer, colour(0x15130F)[None, None, :] * floor[..., None], g.cover(well))

    # the cap: dark warm face, bevelled, a soft sheen across the top
    t = np.clip(((g.X - cap_cx) / 178.0 + (g.Y - cap_cy) / 57.0) * 0.5 + 0.5, 0, 1)
    face = mix(colour(0x3A362E)[None, None, :], colour(0x221F1A)[None, None, :], t[..., None])
    if on:
        face = face * 0.88
    sheen = np.exp(-(((g.Y - (cap_cy - 17.0)) / 7.0) ** 2)) * smoothstep(-2.0, -8.0, cap)
    face = face + (1.0 - face) * (0.06 * sheen)[..., None]
    bev = _raised(g, cap, 2.6)
    face = face * (1.0 + 1.4 * np.maximum(bev, 0))[..., None] * (1.0 - 0.55 * np.maximum(-bev, 0))[..., None]
    over(layer, face, g.cover(cap))

    # the lamp: a small red jewel in its own ring
    lx, ly = cap_cx - 64.0, cap_cy
    ring = sd_circle(g.X, g.Y, lx, ly, 9.0)
    ring_light = _raised(g, -ring - 2.0, 2.0)   # the ring's inner wall
    ring_col = colour(0x0E0C0A)[None, None, :] * (1.0 - 0.6 * np.maximum(ring_light, 0))[..., None]
    ring_col = ring_col + (1.0 - ring_col) * (0.12 * np.maximum(-ring_light, 0))[..., None]
    over(layer, ring_col, g.cover(ring))
    jewel = sd_circle(g.X, g.Y, lx, ly, 6.6)
    fam = parts.RED
    level = 1.0 if on else 0.0
    if on:
        out = np.maximum(jewel, 0.0)
        halo = (0.75 * np.exp(-out / 2.6) + 0.3 * np.exp(-((out / 7.0) ** 2))) * smoothstep(16.0, 8.0, out)
        over(layer, fam.halo, np.clip(halo, 0, 1) * g.cover(bezel))
    depth = np.clip(-jewel / 6.6, 0, 1)
    body = fam.dark[None, None, :] * (0.5 + 0.7 * depth[..., None] ** 0.6)
    hot = np.exp(-(((g.X - lx) ** 2 + (g.Y - ly) ** 2) / 18.0))
    litc = mix(fam.lit[None, None, :] * 0.85, fam.hot[None, None, :], hot[..., None])
    col = mix(body, litc, level)
    spot = np.exp(-(((g.X - (lx - 2.4)) ** 2 + (g.Y - (ly - 2.6)) ** 2) / 3.2))
    col = col + (1.0 - col) * ((0.6 - 0.3 * level) * spot)[..., None]
    over(layer, col, g.cover(jewel))

    # lettering, printed on the cap
    ink = colour(style.CREAM) if on else colour(style.CREAM_DIM) * 0.92
    font = fonts.pil_font("Bold", int(round(21 * ss)))
    sl, m = place_text(layer.shape, "MUTE", font, cap_cx + 14.0, cap_cy + 7.6, ss, tracking=4.0 * ss)
    over(layer[sl], ink, m * g.cover(cap)[sl] * 0.96)
    return to_image(g.downsample(layer))


def mute_button():
    """Off above, on below, each 198 x 77."""
    img = Image.new("RGBA", (MUTE_W, 2 * MUTE_H))
    img.paste(_mute_state(False), (0, 0))
    img.paste(_mute_state(True), (0, MUTE_H))
    return img


# -- arrows ----------------------------------------------------------------------------------------

FINE_W, FINE_H = 28, 29     # the aspect of the read-out's buttons once inset
ARROW_NORMAL = 0x8F8B74
STATE_COLOURS = {"normal": ARROW_NORMAL, "hover": style.CREAM, "down": style.AMBER}


def _triangle(w, h, pts, fill, glow=0.0, ss=4, round_=1.2):
    g = Grid(w, h, ss)
    layer = g.layer()
    d = sd_polygon(g.X, g.Y, pts, round_)
    sh = sd_polygon(g.X - 0.9, g.Y - 1.0, pts, round_)
    over(layer, np.zeros(3, np.float32), 0.55 * smoothstep(1.2, -1.0, sh))
    if glow > 0:
        out = np.maximum(d, 0.0)
        over(layer, colour(fill), glow * np.exp(-out / 1.6) * smoothstep(4.0, 1.0, out))
    t = np.clip((g.Y - min(p[1] for p in pts)) / 18.0, 0, 1)[..., None]
    face = mix(colour(fill)[None, None, :], colour(fill)[None, None, :] * 0.8, t)
    over(layer, face, g.cover(d))
    return to_image(g.downsample(layer))


def _shrink(pts, r):
    """Pull a triangle's corners towards its centre so that rounding by r keeps its size."""
    cx = sum(p[0] for p in pts) / 3
    cy = sum(p[1] for p in pts) / 3
    out = []
    for x, y in pts:
        dx, dy = x - cx, y - cy
        n = (dx * dx + dy * dy) ** 0.5
        out.append((x - dx / n * 2 * r, y - dy / n * 2 * r))
    return out


def fine_tune_buttons():
    up = [(14.0, 6.0), (24.0, 21.5), (4.0, 21.5)]
    down = [(14.0, 23.0), (24.0, 7.5), (4.0, 7.5)]
    out = []
    for name, pts in (("up", up), ("down", down)):
        for state in ("normal", "hover", "down"):
            glow = {"normal": 0.0, "hover": 0.25, "down": 0.45}[state]
            img = _triangle(FINE_W, FINE_H, _shrink(pts, 1.2), STATE_COLOURS[state], glow)
            out.append((f"finetune_{name}_{state}", img))
    return out


def dropdown_arrow():
    return _triangle(24, 18, _shrink([(4.5, 5.0), (19.5, 5.0), (12.0, 14.0)], 1.0),
                     style.CREAM_DIM, round_=1.0)


def updown_arrow():
    g_up = _shrink([(12.0, 1.5), (17.5, 7.5), (6.5, 7.5)], 0.8)
    g_dn = _shrink([(6.5, 10.5), (17.5, 10.5), (12.0, 16.5)], 0.8)
    a = np.asarray(_triangle(24, 18, g_up, style.CREAM_DIM, round_=0.8), dtype=np.float32) / 255
    b = np.asarray(_triangle(24, 18, g_dn, style.CREAM_DIM, round_=0.8), dtype=np.float32) / 255
    # b over a, straight alpha
    oa = b[..., 3:4] + a[..., 3:4] * (1 - b[..., 3:4])
    rgb = (b[..., :3] * b[..., 3:4] + a[..., :3] * a[..., 3:4] * (1 - b[..., 3:4])) / np.maximum(oa, 1e-6)
    out = np.concatenate([rgb, oa], axis=2)
    return Image.fromarray(np.clip(out * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")
