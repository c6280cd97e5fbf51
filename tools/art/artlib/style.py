"""The house style: one palette, one light, one stroke weight for every picture.

Light comes from the upper left for everything: highlights sit up-left, shadows fall down-right.
"""
import math

import numpy as np
from PIL import Image

# Palette (0xRRGGBB). The face is near-black with a warm undertone; lettering and knob caps cream.
FACE = 0x16140F          # amp face base
FACE_DEEP = 0x0C0B08     # recesses, shadows
FACE_RIDGE = 0x26231C    # raised edges catching the light
CREAM = 0xDFDCB9         # lettering, knob caps, meter bar
CREAM_DIM = 0xA9A58A     # secondary captions
WARM_GREY = 0x666555     # accents, tick marks, meter track
CHROME_HI = 0xF4F2EC
CHROME_MID = 0xA7A6A2
CHROME_LO = 0x3E3D3A
AMBER = 0xFFAA28         # amber jewel lamp
AMBER_DARK = 0x4A2E0C
RED = 0xE43131           # red jewel lamp, record
RED_DARK = 0x3C0E0E
POPUP_PANEL = 0x27282B   # popup windows
ICON = 0xC8C8C8          # icon stroke
ICON_HOVER = 0xFAFAFA    # icon stroke, hover (brighter)

LIGHT_DIR = (-1 / math.sqrt(2), -1 / math.sqrt(2))  # towards the light, in image coordinates
ICON_STROKE = 0.075     # icon stroke width as a fraction of the icon's shorter side

SEED = 20261216         # base seed; each sheet offsets it by a fixed number


def rgb(hex_colour):
    """0xRRGGBB -> (r, g, b) floats 0..1, for cairo."""
    return (((hex_colour >> 16) & 255) / 255.0, ((hex_colour >> 8) & 255) / 255.0, (hex_colour & 255) / 255.0)


def css(hex_colour):
    """0xRRGGBB -> '#rrggbb', for SVG."""
    return "#%06x" % (hex_colour & 0xFFFFFF)


def rng(offset):
    """A numpy generator with a fixed seed per use."""
    return np.random.default_rng(SEED + offset)


def face_texture(width, height, offset=0, strength=1.0):
    """The fine, warm-toned grain of the amp face as an RGB uint8 array."""
    g = rng(offset)
    base = np.array([(FACE >> 16) & 255, (FACE >> 8) & 255, FACE & 255], dtype=np.float32)
    fine = g.normal(0.0, 2.2 * strength, (height, width)).astype(np.float32)
    # a faint vertical brushing: noise smeared down the columns
    brush = g.normal(0.0, 1.0, (1, width)).astype(np.float32) * 1.2 * strength
    img = base[None, None, :] + fine[..., None] + brush[..., None]
    # light falls off from the upper left
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float32)
    fall = 1.0 + 0.10 * (1.0 - (xx / max(width, 1) + yy / max(height, 1)) / 2.0)
    img = img * fall[..., None]
    return np.clip(img + 0.5, 0, 255).astype(np.uint8)


def cairo_to_pil(surface):
    """A cairo ARGB32 image surface -> PIL RGBA (un-premultiplied)."""
    import cairo  # local: only sheets that draw with cairo need it
    assert surface.get_format() == cairo.FORMAT_ARGB32
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    stride = surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float32)
    a = bgra[..., 3:4]
    rgb_ = np.where(a > 0, bgra[..., 2::-1] * 255.0 / np.maximum(a, 1), 0)
    out = np.concatenate([rgb_, a], axis=2)
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8), "RGBA")
