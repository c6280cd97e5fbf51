"""The metronome's pictures: the window's 75 × 75 picture buttons and hover frame (SVG), the bpm
fader's thumb and the toolbar metronome (PNG), all under resources/art/metronome/.
"""
import math

from PIL import Image, ImageDraw

from artlib import fonts, style
from artlib import metronome_bitmaps as bitmaps
from artlib import metronome_buttons as buttons

FOLDER = "art/metronome/"

# The toolbar metronome's bitmaps are the editor button's own drawings, rasterised, so the two
# forms of one icon never differ. (file stem, drawing state)
TOOLBAR = (
    ("metronome_button_off", "off"),
    ("metronome_button_on", "on"),
    ("metronome_active_right", "right"),
)
TOOLBAR_PIXELS = (186, 200)  # 0.93 : 1


def toolbar_picture(state):
    from sheets import icons
    return icons.metronome(state).render(*TOOLBAR_PIXELS)


def generate(ctx):
    for stem, drawing in buttons.all_drawings():
        ctx.svg(FOLDER + stem + ".svg", drawing.svg(), drawing.aspect)
    ctx.png(FOLDER + "FaderHandle_metronome.png", bitmaps.fader_handle(hover=False))
    ctx.png(FOLDER + "FaderHandle_metronome_hover.png", bitmaps.fader_handle(hover=True))
    for stem, state in TOOLBAR:
        ctx.png(FOLDER + stem + ".png", toolbar_picture(state))


# -- previews ------------------------------------------------------------------------------------

PANEL = (*(int(v * 255 + 0.5) for v in style.rgb(style.POPUP_PANEL)), 255)  # the popup window's panel


def _label(draw, xy, text, size=15, colour=0xBEBEBE):
    draw.text(xy, text, font=fonts.pil_font("Regular", size), fill=style.css(colour))


def _buttons_sheet():
    cell, pad, top = 150, 26, 30
    items = buttons.all_drawings()
    hover = buttons.hover_frame().render(cell)
    cols = 6
    rows = int(math.ceil(len(items) / cols))
    sheet = Image.new("RGBA", (pad + cols * (2 * cell + 2 * pad), top + rows * (cell + 2 * pad + 10)),
                      PANEL)
    draw = ImageDraw.Draw(sheet)
    for i, (stem, d) in enumerate(items):
        x = pad + (i % cols) * (2 * cell + 2 * pad)
        y = top + (i // cols) * (cell + 2 * pad + 10)
        plain = d.render(cell)
        sheet.alpha_composite(plain, (x, y))
        with_hover = plain.copy()
        with_hover.alpha_composite(hover)
        sheet.alpha_composite(with_hover, (x + cell + pad // 2, y))
        _label(draw, (x, y + cell + 6), stem + ".svg  (| hover)")
    _label(draw, (pad, 6), "metronome window picture buttons, 75 x 75, each with the hover frame over it", 17)
    return sheet


def _fader(sheet, x, y, w, h, p, hover):
    """The bpm fader as the window draws it: groove, lit lower edge, thumb square."""
    s = 4
    layer = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    c = 0.065 * h * s
    t = 0.35 * h * s - c / 2
    e = 0.35 * c
    draw.rounded_rectangle((0, t + e, w * s, t + e + c), radius=c / 2, fill=(0x69, 0x69, 0x69, 255))
    draw.rounded_rectangle((e / 2, t, w * s - e / 2, t + c), radius=c / 2, fill=(0, 0, 0, 255))
    layer = layer.resize((w, h), Image.LANCZOS)
    sheet.alpha_composite(layer, (x, y))
    thumb = bitmaps.fader_handle(hover).resize((h, h), Image.LANCZOS)
    sheet.alpha_composite(thumb, (x + int(round((w - h) * p)), y))


def _in_use_sheet():
    """The fader row and the picture-button row at two window widths, plus the toolbar pictures."""
    width = 1180
    sheet = Image.new("RGBA", (width, 880), PANEL)
    draw = ImageDraw.Draw(sheet)
    y = 10
    for window_w in (1100, 560):
        hh = 0.272 * window_w
        _label(draw, (20, y), f"window {window_w} px wide: fader (thumb plain, then hover) and the button row", 15)
        y += 26
        fh = int(round(0.13 * hh))
        fw = int(round(0.71 * window_w))
        _fader(sheet, 20, y, fw, fh, 0.31, False)
        y += fh + 6
        _fader(sheet, 20, y, fw, fh, 0.74, True)
        y += fh + 12
        s = int(round(0.195 * hh))
        g = int(round(0.015 * window_w))
        row = [buttons.note_quarter(), buttons.speed_trainer_button_on(), buttons.sound_button(2),
               buttons.volume_button()]
        hover = buttons.hover_frame().render(s)
        for i, d in enumerate(row):
            im = d.render(s)
            if i == 2:
                im.alpha_composite(hover)
            sheet.alpha_composite(im, (20 + i * (s + g), y))
        y += s + 24
    _label(draw, (20, y), "toolbar metronome 186 x 200: off, on (hover / beat left), beat right; and at 50 px", 15)
    y += 26
    x = 20
    for stem, state in TOOLBAR:
        im = toolbar_picture(state)
        sheet.alpha_composite(im, (x, y))
        sheet.alpha_composite(im.resize((47, 50), Image.LANCZOS), (x + 200, y + 150))
        x += 270
    return sheet.crop((0, 0, width, y + 210))


def previews(ctx):
    """Pictures of this sheet's work for the contact sheet: (title, PIL image)."""
    return [("metronome: picture buttons", _buttons_sheet()),
            ("metronome: fader, buttons in use, toolbar", _in_use_sheet())]
