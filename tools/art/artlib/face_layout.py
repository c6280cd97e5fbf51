"""Where every widget of the amp face lands: one table for the art, the account and the editor code.

The face is drawn on a canvas of 2430 x 1733 pixels. Fixed widgets have canvas rectangles; the level
row (faders, meters, their captions, the tool buttons) is placed from fractions of the editor's width
and height, so its rectangles are functions of the editor size. level_rects(CANVAS_W, CANVAS_H) gives
them on the canvas, which is what the background is drawn against.
"""

CANVAS_W = 2430
CANVAS_H = 1733
ASPECT = 0.713             # editor height / width
HEADER_H = 447             # the header band, also the lit header picture's height
POWER_IMAGE_SCALE = 1.005  # the power switch's copies are made this much larger than the rest

# Canvas rectangles (x, y, w, h) of the main face.
MAIN_FACE = {
    "powerButton": (423, 904, 330, 438),
    "lamp1": (1044, 944, 86, 86),
    "lamp2": (1424, 945, 86, 85),
    "switch1": (896, 1005, 392, 423),
    "switch2": (1314, 1012, 403, 389),
    "mainKnob": (1566, 740, 864, 834),
}

# Canvas rectangles of the advanced panel (delay and Vibrel), shown instead of the main face's controls.
ADVANCED_PANEL = {
    "delayPanelImage": (246, 684, 2184, 874),
    "speedLampButton": (332, 737, 60, 60),
    "delayLed": (949, 737, 60, 60),
    "depthKnob": (511, 1150, 228, 228),
    "amountKnob": (504, 775, 239, 239),
    "delayTimeKnob": (1140, 781, 240, 240),
    "delayNoteKnob": (1140, 781, 240, 240),
    "delayFeedbackKnob": (1544, 781, 240, 240),
    "delayLevelKnob": (1974, 781, 240, 240),
    "syncButton": (1019, 1068, 498, 486),
    "pingPongButton": (1875, 1084, 503, 462),
    "pingPongDisabledImage": (1873, 1209, 421, 265),
}

CANVAS_RECTS = {**MAIN_FACE, **ADVANCED_PANEL}

PANEL_ORIGIN = ADVANCED_PANEL["delayPanelImage"][:2]


def in_panel(name):
    """A panel part's rectangle relative to the panel picture's top-left corner."""
    x, y, w, h = ADVANCED_PANEL[name]
    return (x - PANEL_ORIGIN[0], y - PANEL_ORIGIN[1], w, h)


# The panel's picture runs from its rectangle's left edge to the canvas's right edge. The plate drawn in
# it keeps that left margin on the right as well, so the open panel sits centred on the face; the rest
# of the picture is the bare face.
PANEL_PLATE_W = CANVAS_W - 2 * PANEL_ORIGIN[0]
PANEL_PLATE_H = ADVANCED_PANEL["delayPanelImage"][3] - 14  # room below for the plate's shadow

# The small knobs' filmstrips: square frames, with the knob's centre and skirt radius in frame pixels,
# and the panel rectangles that show them (each frame is drawn scaled to fill its square rectangle).
# The delay knobs sit left of their frames' centre, which keeps the right-hand column clear of the
# plate's edge.
SMALL_KNOBS = {
    "dial2_0": dict(size=120, cx=46.0, cy=60.0, radius=42.0,
                    places=("delayTimeKnob", "delayNoteKnob", "delayFeedbackKnob", "delayLevelKnob")),
    "dial3_0": dict(size=120, cx=60.0, cy=60.0, radius=44.0, places=("amountKnob",)),
    "dial4_0": dict(size=120, cx=60.0, cy=60.0, radius=44.0, places=("depthKnob",)),
}


# The pan knob's filmstrip, drawn scaled into its square in the level row (0.032 W: 29 px in a 900 px
# editor, 51 px at 1600): sized so that the usual editors scale it little either way.
PAN_KNOB = dict(prefix="pan_0", size=48, cx=24.0, cy=24.0, radius=15.5)


def knob_in_panel(name):
    """Centre and skirt radius of a panel knob as it shows, relative to the panel picture."""
    for strip in SMALL_KNOBS.values():
        if name in strip["places"]:
            x, y, w, _ = in_panel(name)
            k = w / float(strip["size"])
            return x + strip["cx"] * k, y + strip["cy"] * k, strip["radius"] * k
    raise KeyError(name)


# Native pixel sizes of the face's pictures. The resampled ones equal their canvas rectangle.
NATIVE = {
    "background.jpg": (CANVAS_W, CANVAS_H),
    "background_LED_On.jpg": (CANVAS_W, HEADER_H),
    "delaypanel.jpg": (2184, 874),
    "PingPongDisabled.jpg": (421, 265),
    "PowerSwitch": (328, 436),        # drawn at 1.005 x scale: fills 330 x 438
    "Switch1": (392, 423),
    "Switch2": (403, 389),
    "Sync": (498, 486),
    "PingPong": (503, 462),
    "Background_change": (190, 56),
    "Background_change2": (190, 56),
    "PedalLamp": (180, 180),
    "Pedal2Lamp": (180, 178),
    "TimeLamp": (128, 128),
    "SpeedLamp": (128, 128),
    "FaderHandle": (128, 128),
    "Model_Switch": (120, 150),
}


def editor_height(width):
    return int(width * ASPECT)


def to_editor(rect, width, height):
    """Canvas rectangle -> floating-point editor rectangle."""
    x, y, w, h = rect
    sx, sy = width / CANVAS_W, height / CANVAS_H
    return (x * sx, y * sy, w * sx, h * sy)


# -- the level row ------------------------------------------------------------------------------

METER_ROW_Y = 0.97          # x H
INPUT_COLUMN_X = 0.1        # x W
OUTPUT_COLUMN_X = 0.33      # x W
TOOL_ROW_OFFSET = 0.005     # tool buttons' centre sits this much x H above the meter row
TOOLS_PLAIN_FROM = 0.65     # x W: the face is plain from here to the right (tool buttons)


def level_rects(width, height, second_input=False, second_output=True):
    """Floating-point rectangles of the level row for an editor of width x height.

    second_input / second_output: whether the right-hand meter of a pair shows (a mono guitar
    input and a stereo output is the usual case).
    """
    W, H = float(width), float(height)
    r = METER_ROW_Y * H
    c = r - TOOL_ROW_OFFSET * H
    xi, xo = INPUT_COLUMN_X * W, OUTPUT_COLUMN_X * W
    out = {}

    h1 = 0.0473 * H
    w1 = 1.076 * h1
    out["cabMenuButton"] = (0.905 * W - w1 / 2, c - h1 / 2, w1, h1)
    h2 = 0.053 * H
    w2 = 1.0732 * h2
    out["menuButton"] = (0.957 * W - w2 / 2, c - h2 / 2, w2, h2)

    m = 0.0032 * H
    mw = 0.179 * W
    d = 0.365 * m
    yp, yl = r - 2 * d - 0.465 * m, r + d + 0.165 * m
    out["inputMeterL"] = (xi, yp if second_input else r - d, mw, m)
    out["outputMeterL"] = (xo, yp if second_output else r - 0.5 * m, mw, m)
    if second_input:
        out["inputMeterR"] = (xi, yl, mw, m)
    if second_output:
        out["outputMeterR"] = (xo, yl, mw, m)

    lh = 0.0285 * H
    lw, gap = 3 * lh, 0.25 * lh
    out["inputLabel"] = (xi - gap - lw, r - lh / 2, lw, lh)
    out["outputLabel"] = (xo - gap - lw, r - lh / 2, lw, lh)

    fh = 0.035 * H
    fw = 0.92 * 1.08 * mw
    shift = 0.92 * 0.04 * mw
    out["inputFader"] = (xi - shift, r - 0.36 * fh, fw, fh)
    out["outputFader"] = (xo - shift, r - 0.36 * fh, fw, fh)

    bw = 0.078 * W
    out["panelSwitchButton"] = (0.4869 * W, 0.356 * H, bw, 0.2962963 * bw)
    pk = 0.032 * W
    out["panKnob"] = (0.556 * W, 0.947 * H, pk, pk)
    a = 0.0285 * H
    out["panLabel"] = (0.556 * W - 3 * a - 0.25 * a, r - 0.5 * a, 3 * a, a)

    # Tool row of the editor base: tuner, metronome, record (and its stop twin), recordings folder.
    s = 0.04328 * H
    out["tunerButton"] = (0.854 * W - s / 2, c - s / 2, s, s)
    mh = 0.04763 * H
    out["metronomeButton"] = (0.809 * W - 0.93 * mh / 2, c - mh / 2, 0.93 * mh, mh)
    rh = 0.0342 * H
    out["startRecordingButton"] = (0.69 * W - 2.709 * rh / 2, c + 0.005 * H - rh / 2, 2.709 * rh, rh)
    fh2 = 0.0336 * H
    out["recordingFolderButton"] = (0.762 * W - 1.307 * fh2 / 2, c + 0.005 * H - fh2 / 2,
                                    1.307 * fh2, fh2)
    return out


def fader_travel(fader_rect):
    """x of the handle's centre at the fader's two ends, and the handle's centre y."""
    x, y, w, h = fader_rect
    return x + h / 2, x + w - h / 2, y + h / 2


def meter_bar_length(meter_rect):
    """Length of a meter's bar (its track); the clip mark sits beyond it."""
    return 0.908 * meter_rect[2]


# -- which pictures the editor resamples ------------------------------------------------------
# (image names, scale factor relative to W / 2430). Knob strips and lamps are not registered:
# they are drawn scaled from their source pictures.
RESAMPLED = [
    (("PowerSwitchOn.png", "PowerSwitchOff.png", "PowerSwitchOffOn.png", "PowerSwitchOnOff.png"),
     POWER_IMAGE_SCALE),
    (("background.jpg",), 1.0),
    (("Switch1_Up.png", "Switch1_Down.png"), 1.0),
    (("Switch2_Up.png", "Switch2_Down.png"), 1.0),
    (("delaypanel.jpg",), 1.0),
    (("Background_change2.png", "Background_change2_hover.png", "Background_change.png",
      "Background_change_hover.png"), 1.0),
    (("PingPongOn.png", "PingPongOff.png"), 1.0),
    (("SyncOn.png", "SyncOff.png"), 1.0),
    (("PingPongDisabled.jpg",), 1.0),
]
