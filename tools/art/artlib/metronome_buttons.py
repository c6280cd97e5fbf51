"""The metronome window's square picture buttons: 75 × 75 drawings.

Plain form: a rounded square outline (#4E4D4B, corner radius 5) around a grey (#959595) symbol.
Switched-on form: a filled light square (#D9D9D9) with a darker (#6A6A6A) symbol. The hover frame
is the plain outline again in the light colour, drawn over either form. The light comes from the
upper left as everywhere: outlines and fills run a little brighter there and darker down-right.
"""
import math

from artlib import style
from artlib.metronome_vector import Drawing, Path, lit

SIZE = 75.0
RADIUS = 5.0
FRAME = 0x4E4D4B
SYMBOL = 0x959595
ON_FILL = 0xD9D9D9
ON_SYMBOL = 0x6A6A6A
HOVER = 0xD9D9D9

SYMBOL_BOX = 50.0                          # the symbols keep within the middle 50 × 50
STROKE = style.ICON_STROKE * SYMBOL_BOX    # the house icon weight, for outline and symbols alike
LIGHT_SPREAD = 0.10                        # how far the light lifts and drops a colour across the button

C = SIZE / 2.0


# -- frames -------------------------------------------------------------------------------------


def _outline(d, colour):
    inset = STROKE / 2.0
    d.add(Path().rounded_rect(inset, inset, SIZE - 2 * inset, SIZE - 2 * inset, RADIUS),
          stroke=lit(0, 0, SIZE, SIZE, colour, LIGHT_SPREAD), width=STROKE)


def _plain():
    d = Drawing(SIZE, SIZE)
    _outline(d, FRAME)
    return d, SYMBOL


def _switched_on():
    d = Drawing(SIZE, SIZE)
    d.add(Path().rounded_rect(0, 0, SIZE, SIZE, RADIUS), fill=lit(0, 0, SIZE, SIZE, ON_FILL, LIGHT_SPREAD))
    return d, ON_SYMBOL


def hover_frame():
    d = Drawing(SIZE, SIZE)
    _outline(d, HOVER)
    return d


# -- notes --------------------------------------------------------------------------------------

HEAD_RX, HEAD_RY, HEAD_TILT = 5.7, 4.1, -22.0
STEM = STROKE * 0.7       # stems are the one thinner line: a note at full weight reads as a blob
BEAM = STROKE * 1.25
BEAM_GAP = STROKE * 0.8


def _stem_x(cx):
    """Right edge of a note head, where the stem stands (its right side flush with the head)."""
    t = math.radians(HEAD_TILT)
    half_width = math.sqrt((HEAD_RX * math.cos(t)) ** 2 + (HEAD_RY * math.sin(t)) ** 2)
    return cx + half_width - STEM / 2.0


def _notes(d, colour, count, spacing, head_y, top, beams):
    """count notes, stems up, joined by beams at the top when there is more than one."""
    width = (count - 1) * spacing
    first = C - width / 2.0 - 0.6  # a head reaches a little further left than its stem right
    for i in range(count):
        cx = first + i * spacing
        d.add(Path().ellipse(cx, head_y, HEAD_RX, HEAD_RY, HEAD_TILT), fill=colour)
        sx = _stem_x(cx)
        d.add(Path().rect(sx - STEM / 2.0, top, STEM, head_y - 0.8 - top), fill=colour)
    if count > 1:
        x0 = _stem_x(first) - STEM / 2.0
        x1 = _stem_x(first + width) + STEM / 2.0
        for b in range(beams):
            y = top + b * (BEAM + BEAM_GAP)
            d.add(Path().rect(x0, y, x1 - x0, BEAM), fill=colour)


def _digit_three(d, colour, cx, cy, h):
    """A '3' drawn as two bowls, h units tall."""
    s = h / 12.0
    p = Path()
    p.move(cx - 3.4 * s, cy - 4.4 * s)
    p.curve(cx - 2.4 * s, cy - 6.4 * s, cx + 3.8 * s, cy - 6.6 * s, cx + 3.6 * s, cy - 3.1 * s)
    p.curve(cx + 3.5 * s, cy - 0.9 * s, cx + 1.2 * s, cy - 0.3 * s, cx - 0.6 * s, cy - 0.3 * s)
    p.curve(cx + 1.7 * s, cy - 0.3 * s, cx + 4.1 * s, cy + 0.6 * s, cx + 4.0 * s, cy + 3.2 * s)
    p.curve(cx + 3.9 * s, cy + 6.9 * s, cx - 2.6 * s, cy + 7.0 * s, cx - 4.0 * s, cy + 4.4 * s)
    d.add(p, stroke=colour, width=STEM * 0.95)


def note_quarter():
    d, c = _plain()
    _notes(d, c, 1, 0, 53.5, 17.5, 0)
    return d


def note_eight():
    d, c = _plain()
    _notes(d, c, 2, 19.0, 53.5, 19.0, 1)
    return d


def note_sixteenth():
    d, c = _plain()
    _notes(d, c, 4, 13.2, 53.5, 19.0, 2)
    return d


def note_triplet():
    d, c = _plain()
    _notes(d, c, 3, 15.0, 56.5, 27.0, 1)
    _digit_three(d, c, C + 0.5, 16.5, 12.0)
    return d


# -- speed trainer: a speed gauge with its needle high --------------------------------------------


def _gauge(d, colour):
    cx, cy, r = C, 41.0, 19.0
    d.add(Path().arc(cx, cy, r, r, 145.0, 395.0), stroke=colour, width=STROKE)
    for a in (205.0, 270.0, 335.0):  # scale marks inside the dial
        t = math.radians(a)
        d.add(Path().polyline([(cx + 11.0 * math.cos(t), cy + 11.0 * math.sin(t)),
                               (cx + 13.2 * math.cos(t), cy + 13.2 * math.sin(t))]),
              stroke=colour, width=STEM)
    t = math.radians(318.0)
    d.add(Path().polyline([(cx, cy), (cx + 14.0 * math.cos(t), cy + 14.0 * math.sin(t))]),
          stroke=colour, width=STROKE)
    d.add(Path().circle(cx, cy, 4.3), fill=colour)
    # a base line under the dial, like the foot of a meter
    d.add(Path().polyline([(cx - 10.5, 57.0), (cx + 10.5, 57.0)]), stroke=colour, width=STROKE)


def speed_trainer_button():
    d, c = _plain()
    _gauge(d, c)
    return d


def speed_trainer_button_on():
    d, c = _switched_on()
    _gauge(d, c)
    return d


# -- sounds: the waveform of each click, and which of the three it is -----------------------------

_WAVES = {  # (amplitudes of successive half-waves, half-wave length)
    1: ((14.0, -9.5, 3.5), 5.0),
    2: ((11.5, -9.5, 7.0, -4.8, 2.8), 4.4),
    3: ((8.5, -8.0, 7.2, -6.4, 5.4, -4.4, 3.4, -2.4), 3.9),
}
WAVE = STROKE * 0.8


def _sound(d, colour, which):
    amps, half = _WAVES[which]
    y = 31.5
    x0, x1 = 15.5, 59.5
    body = len(amps) * half
    x = C - body / 2.0 - 6.0 if which == 1 else C - body / 2.0
    p = Path().move(x0, y).line(x, y)
    for a in amps:
        # a cubic with handles at 4/3 of the peak traces one half of a sine wave closely
        p.curve(x + half * 0.36, y - a * 4.0 / 3.0, x + half * 0.64, y - a * 4.0 / 3.0, x + half, y)
        x += half
    p.line(x1, y)
    d.add(p, stroke=colour, width=WAVE)
    for i in range(3):  # three pips, the chosen one large
        r = 3.6 if i + 1 == which else 1.9
        d.add(Path().circle(C + (i - 1) * 9.0, 55.0, r), fill=colour)


def sound_button(which):
    d, c = _plain()
    _sound(d, c, which)
    return d


# -- volume: a loudspeaker with two waves --------------------------------------------------------


def _speaker(d, colour):
    ox = 3.0
    body = [(17.5 + ox, 31.0), (24.0 + ox, 31.0), (33.0 + ox, 22.5), (33.0 + ox, 52.5), (24.0 + ox, 44.0),
            (17.5 + ox, 44.0)]
    d.add(Path().polygon(body), fill=colour, stroke=colour, width=STEM)
    for r in (8.5, 16.0):
        d.add(Path().arc(33.0 + ox, C, r, r, -42.0, 42.0), stroke=colour, width=STROKE)


def volume_button():
    d, c = _plain()
    _speaker(d, c)
    return d


def volume_button_on():
    d, c = _switched_on()
    _speaker(d, c)
    return d


def all_drawings():
    """(file stem, drawing) for the whole set, in a fixed order."""
    return [
        ("button_hover", hover_frame()),
        ("note_quarter", note_quarter()),
        ("note_eight", note_eight()),
        ("note_sixteenth", note_sixteenth()),
        ("note_triplet", note_triplet()),
        ("speed_trainer_button", speed_trainer_button()),
        ("speed_trainer_button_on", speed_trainer_button_on()),
        ("sound_1_button", sound_button(1)),
        ("sound_2_button", sound_button(2)),
        ("sound_3_button", sound_button(3)),
        ("volume_button", volume_button()),
        ("volume_button_on", volume_button_on()),
    ]
