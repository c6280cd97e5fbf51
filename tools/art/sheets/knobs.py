"""The filmstrip knobs: 127 frames each of the gain knob with its printed scale (DialWithRef0NNN),
of the three small knobs of the advanced panel (dial2_0NNN delay, dial3_0NNN Vibrel amount,
dial4_0NNN Vibrel depth) and of the pan knob with its printed ring (pan_0NNN).

Every frame of a strip shares canvas, centre and light; the cap, its pointer and the fluted skirt
turn 300 degrees over the strip, pointing straight up at frame 63. Only the pan knob's ring changes
with the knob besides: its arc runs from the centre mark to the pointer.
"""
import multiprocessing

import numpy as np
from PIL import Image

from artlib import face_layout as L
from artlib import style
from artlib.knob_render import FRAMES, FrameComposer, KnobBody, KnobDesign, Mark, frame_angle, over, \
    shadow_layer
from artlib.knob_pan import PanRing, arc_layer, ring_layer
from artlib.knob_scale import ScaleDesign, scale_layer

FOLDER = "art/knobs/"
WORKERS = 4  # fixed: the bytes never depend on it, only the time

POINTER_DARK = 0x2B2720  # engraved line on a cream cap

GAIN = KnobDesign(
    width=320, height=309, cx=160.0, cy=160.0, radius=84.0,
    cap_radius=0.70, cap_dome=0.10, shadow_offset=0.08, shadow_blur=0.065,
    flutes=64, flute_sharpness=3.0, flute_depth=0.025, flute_band=0.86, scallop=0.010,
    marks=(
        Mark(0.745, 0.965, 0.050, style.CREAM),
        Mark(0.16, 0.60, 0.050, POINTER_DARK, depth=0.012),
    ),
)
GAIN_SCALE = ScaleDesign(
    cx=160.0, cy=160.0,
    major_in=94.0, major_out=108.0, minor_in=96.0, minor_out=104.0,
    major_width=2.4, minor_width=1.5,
    numeral_radius=128.0, numeral_size=19.0, minor_per_step=2,
)



def small_frame(prefix):
    """Canvas and knob placement of a small strip, as the face's layout has them."""
    k = L.SMALL_KNOBS[prefix]
    return dict(width=k["size"], height=k["size"], cx=k["cx"], cy=k["cy"], radius=k["radius"])


# The delay knobs (time, note, feedback, level): the gain knob's fine knurl, in small.
DELAY = KnobDesign(
    **small_frame("dial2_0"), shadow_offset=0.08, shadow_blur=0.065,
    cap_radius=0.68, cap_dome=0.10, flutes=44, flute_sharpness=2.5, flute_depth=0.03, flute_band=0.85,
    scallop=0.012,
    marks=(
        Mark(0.73, 0.965, 0.07, style.CREAM),
        Mark(0.18, 0.58, 0.07, POINTER_DARK, depth=0.015),
    ),
)
# The Vibrel pair shares a broad fluted skirt; amount has a domed cap with a dot, depth a dished cap with a line.
VIBREL_AMOUNT = KnobDesign(
    **small_frame("dial3_0"), shadow_offset=0.08, shadow_blur=0.065,
    cap_radius=0.66, cap_dome=0.10, flutes=20, flute_depth=0.045, flute_band=0.74, scallop=0.03,
    marks=(
        Mark(0.70, 0.96, 0.07, style.CREAM),
        Mark(0.47, 0.47, 0.14, POINTER_DARK, depth=0.015),
    ),
)
VIBREL_DEPTH = KnobDesign(
    **small_frame("dial4_0"), shadow_offset=0.08, shadow_blur=0.065,
    cap_radius=0.66, cap_dome=-0.03, flutes=20, flute_depth=0.045, flute_band=0.74, scallop=0.03,
    marks=(
        Mark(0.70, 0.96, 0.07, style.CREAM),
        Mark(0.22, 0.56, 0.07, POINTER_DARK, depth=0.015),
    ),
)

# The pan knob, in the level row: the delay knobs' cap and knurl on a smaller, fixed-size frame.
_PAN = L.PAN_KNOB
PAN = KnobDesign(
    width=_PAN["size"], height=_PAN["size"], cx=_PAN["cx"], cy=_PAN["cy"], radius=_PAN["radius"],
    shadow_offset=0.08, shadow_blur=0.065,
    cap_radius=0.66, cap_dome=0.10, flutes=28, flute_sharpness=2.5, flute_depth=0.03, flute_band=0.84,
    scallop=0.015,
    marks=(
        Mark(0.72, 0.97, 0.10, style.CREAM),
        Mark(0.18, 0.58, 0.10, POINTER_DARK, depth=0.015),
    ),
)
_R = _PAN["radius"]
PAN_RING = PanRing(
    cx=_PAN["cx"], cy=_PAN["cy"], radius=1.3 * _R, arc_width=0.14 * _R,
    mark_in=1.2 * _R, mark_out=1.42 * _R, mark_width=0.11 * _R, dot_radius=0.085 * _R,
)

# prefix, design, print around the knob (a ScaleDesign, a PanRing or None)
STRIPS = (
    ("DialWithRef0", GAIN, GAIN_SCALE),
    ("dial2_0", DELAY, None),
    ("dial3_0", VIBREL_AMOUNT, None),
    ("dial4_0", VIBREL_DEPTH, None),
    (_PAN["prefix"], PAN, PAN_RING),
)

_prepared = {}  # prefix -> (KnobBody, FrameComposer over the fixed underlay, print)


def _prepare():
    """The parts that do not turn, made once before the workers fork."""
    for prefix, design, printed in STRIPS:
        if prefix not in _prepared:
            under = shadow_layer(design)
            if isinstance(printed, ScaleDesign):
                under = over(under, scale_layer(design.width, design.height, printed))
            elif isinstance(printed, PanRing):
                under = over(under, ring_layer(design.width, design.height, printed))
            body = KnobBody(design)
            _prepared[prefix] = (body, FrameComposer(under, body.box), printed)


def render_frame(job):
    """One frame as an RGBA uint8 array; job = (prefix, frame)."""
    prefix, frame = job
    _prepare()
    body, composer, printed = _prepared[prefix]
    angle = frame_angle(frame)
    if isinstance(printed, PanRing):
        # the arc moves with the knob, so this strip's underlay differs from frame to frame
        design = body.design
        composer = FrameComposer(over(composer.under, arc_layer(design.width, design.height, printed, angle)),
                                 body.box)
    return np.asarray(composer.frame(body.render(angle)))


def frame_name(prefix, frame):
    return f"{prefix}{frame:03d}.png"


def generate(ctx):
    _prepare()
    jobs = [(prefix, f) for prefix, _, _ in STRIPS for f in range(FRAMES)]
    with multiprocessing.get_context("fork").Pool(WORKERS) as pool:
        # ordered results; saving here overlaps the workers' drawing
        for (prefix, f), pixels in zip(jobs, pool.imap(render_frame, jobs, chunksize=2)):
            ctx.png(FOLDER + frame_name(prefix, f), Image.fromarray(pixels, "RGBA"), category="strip")


PREVIEW_FRAMES = (0, 31, 63, 95, 126)


def previews(ctx):
    """One row per strip: frames 0, 31, 63, 95 and 126 side by side on the face colour."""
    face = ((style.FACE >> 16) & 255, (style.FACE >> 8) & 255, style.FACE & 255)
    out = []
    for prefix, design, _ in STRIPS:
        gap = design.width // 8
        size = (len(PREVIEW_FRAMES) * (design.width + gap) + gap, design.height + 2 * gap)
        sheet = Image.new("RGB", size, face)
        for i, f in enumerate(PREVIEW_FRAMES):
            im = ctx.open(frame_name(prefix, f)).convert("RGBA")
            sheet.paste(im, (gap + i * (design.width + gap), gap), im)
        out.append((f"{prefix}NNN frames " + ", ".join(map(str, PREVIEW_FRAMES)), sheet))
    return out
