"""Where the tuner window puts each picture, in pixels of its 1600 x 436 background.

The window lays itself out in fractions of its own width W and height H (H = 0.301693 W, the
height its popup gives it) and stretches the background over its display area, so every
rectangle the code places maps onto fixed background pixels. The LED sockets, the arrow's
unlit twin and the windows behind the note and the reference read-out are drawn there, so the
pictures the code lays over them land exactly in place.
"""
import math

BG_W, BG_H = 1600, 436

CONTENT_ASPECT = 0.301693            # window height per width
DISPLAY_W = 0.9776728                # display area width, fraction of W
DISPLAY_ASPECT = 0.27228808          # display area height per its width
DISPLAY_TOP = 0.083                  # fraction of H

# LED arc: (x, y, width, height) as fractions of the LED area, left (flat) to right (sharp).
LED_RECTS = (
    (0.093, 0.614, 0.043, 0.114), (0.129, 0.58, 0.046, 0.107), (0.168, 0.55, 0.047, 0.105),
    (0.207, 0.526, 0.047, 0.101), (0.246, 0.507, 0.046, 0.098), (0.285, 0.489, 0.046, 0.097),
    (0.324, 0.477, 0.046, 0.094), (0.364, 0.468, 0.044, 0.091), (0.403, 0.462, 0.045, 0.088),
    (0.442, 0.459, 0.045, 0.086), (0.481, 0.459, 0.044, 0.083), (0.52, 0.459, 0.045, 0.086),
    (0.559, 0.462, 0.044, 0.088), (0.598, 0.468, 0.045, 0.091), (0.637, 0.477, 0.045, 0.094),
    (0.675, 0.489, 0.046, 0.097), (0.714, 0.507, 0.046, 0.098), (0.753, 0.526, 0.045, 0.101),
    (0.791, 0.55, 0.046, 0.105), (0.83, 0.58, 0.046, 0.107), (0.87, 0.611, 0.043, 0.114),
)

# Frame size of each LED's film strip (four frames stacked, dark to lit).
LED_FRAMES = (
    (100, 77), (107, 72), (110, 71), (110, 68), (108, 66), (108, 65), (108, 63), (104, 61),
    (105, 59), (105, 58), (104, 56), (105, 58), (104, 59), (105, 61), (105, 63), (108, 65),
    (108, 66), (105, 68), (109, 71), (109, 72), (100, 77),
)


def led_file_name(i):
    """Led_n10_100x77px.png ... Led_0_104x56px.png ... Led_10_100x77px.png"""
    k = i - 10
    w, h = LED_FRAMES[i]
    return f"Led_{'n' if k < 0 else ''}{abs(k)}_{w}x{h}px.png"


def _display():
    dw = DISPLAY_W
    dh = DISPLAY_ASPECT * dw
    return 0.5 - dw / 2, DISPLAY_TOP * CONTENT_ASPECT, dw, dh


def to_bg(x, y, w, h):
    """A rectangle in window fractions of W (both axes) -> background pixels."""
    dx, dy, dw, dh = _display()
    sx, sy = BG_W / dw, BG_H / dh
    return ((x - dx) * sx, (y - dy) * sy, w * sx, h * sy)


def led_rect(i):
    dx, dy, dw, dh = _display()
    hgt = CONTENT_ASPECT
    lx, ly, lw, lh = dx + 0.011, dy + 0.037 * hgt, dw - 0.022, dh - 0.074 * hgt
    X, Y, Wf, Hf = LED_RECTS[i]
    return to_bg(lx + X * lw, ly + Y * lh, Wf * lw, Hf * lh)


def led_centre(i):
    x, y, w, h = led_rect(i)
    return x + w / 2, y + h / 2


def mute_rect():
    h = 0.11 * CONTENT_ASPECT
    w = 2.57 * h
    return to_bg(0.87525 - w, 0.789 * CONTENT_ASPECT, w, h)


def fine_tune_rect():
    h = 0.078 * CONTENT_ASPECT
    return to_bg(0.13, 0.805 * CONTENT_ASPECT, 3.8 * h, h)


def fine_tune_parts():
    """The read-out's label and its up/down buttons (as drawn, after their inset), bg pixels."""
    x, y, w, h = fine_tune_rect()
    fh = 0.617 * h
    gap = 0.1 * fh
    bw, bh = 0.48889 * 0.75 * h, 0.375 * h
    label = (x + gap, y + 0.56 * h - fh / 2, w - 0.3 * h - bw - 0.3 * h - gap, fh)
    bx = x + w - 0.3 * h - bw
    inset = 0.175 * bh
    up = (bx + inset, y + 0.125 * h + inset, bw - 2 * inset, bh - 2 * inset)
    down = (bx + inset, y + 0.5 * h + inset, bw - 2 * inset, bh - 2 * inset)
    return label, up, down


def arrow_rect():
    w = 0.024
    return to_bg(0.5 - w / 2, 0.5872 * CONTENT_ASPECT, w, 1.143 * w)


def note_rect():
    h = 0.155 * CONTENT_ASPECT
    w = 1.481 * h
    return to_bg(0.5 - 0.3 * w, 0.755 * CONTENT_ASPECT - h / 2, w, h)


# The arc the LEDs sit on: centred under the middle LED, one LED every 1.25 degrees.
LED_STEP_DEG = 1.25


def arc():
    """(centre x, centre y, radius) of the circle through the LED centres (least squares, with
    the centre fixed under the middle LED)."""
    cx, _ = led_centre(10)
    pts = [led_centre(i) for i in range(21)]
    # R and cy minimise sum (|p - c| - R)^2 with cx fixed: a short Gauss-Newton from a good start.
    cy, r = pts[10][1] + 2800.0, 2800.0
    for _ in range(20):
        rows, res = [], []
        for px, py in pts:
            d = math.hypot(px - cx, py - cy)
            rows.append(((cy - py) / d, -1.0))
            res.append(d - r)
        a11 = sum(p * p for p, _ in rows)
        a12 = sum(p * q for p, q in rows)
        a22 = sum(q * q for _, q in rows)
        b1 = -sum(p * e for (p, _), e in zip(rows, res))
        b2 = -sum(q * e for (_, q), e in zip(rows, res))
        det = a11 * a22 - a12 * a12
        cy += (a22 * b1 - a12 * b2) / det
        r += (a11 * b2 - a12 * b1) / det
    return cx, cy, r


def led_angle(i):
    """Tilt of LED i in radians (clockwise positive), following the arc."""
    return math.radians((i - 10) * LED_STEP_DEG)
