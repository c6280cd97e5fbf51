"""Icons: the cabinet button and menu drawings, the technology logo, the menu, record, folder, tuner
and metronome buttons (SVG), and the bitmap icons of the popups and menus (PNG).

Every picture is kept as geometry (artlib.icon_draw): the SVG text and the PNG raster come from the
same shapes. One stroke weight (style.ICON_STROKE of the shorter side), one palette; hover forms
brighter, "on" forms in the amber and red accents; transparent ground throughout.
"""
import math
import os

from PIL import Image, ImageDraw

from artlib import fonts, style
from artlib import icon_kit as kit
from artlib.icon_draw import Drawing, Linear, Solid, mix
from artlib.icon_glyphs import text_path
from artlib.icon_path import Path
from artlib.icon_shapes import gear, polar, rounded_polygon

OUT = "art/icons/"

# viewBox sizes: the aspect of each family, in units large enough that a drawing placed without
# enlarging (the metronome icon) never shows smaller than its button
CAB_BUTTON = (107.6, 100.0)     # 1.076 : 1
CAB_MENU = (110.0, 102.5)       # 1 : 0.9318182
LOGO = (394.0, 146.0)           # 1 : 0.37055838
SETTINGS = (107.32, 100.0)      # 1.0732 : 1
REC = (270.9, 100.0)            # 2.709 : 1
SQUARE = (100.0, 100.0)
FOLDER = (130.7, 100.0)         # 1.307 : 1
METRONOME = (279.0, 300.0)      # 0.93 : 1

# the record button's lamp: a d × d square centred in the h × h square at its left end, d = 0.443 h
REC_LAMP = 0.443
# the lamp's jewel inside its own square (the rest is glow)
JEWEL = 0.78

# the metronome's beat picture is drawn 0.09 of the button's width to the right of the others, in
# a box 0.91 of the width: its body sits that much further left so that only the arm moves
METRONOME_BEAT_SHIFT = 0.09 / 0.91


# -- cabinet -----------------------------------------------------------------------------------

def _cabinet(width, height, kind, hover):
    """A 1 × 12 cabinet with a badge at its upper right: "1", "2", "IR", or a bar for no cabinet."""
    d = Drawing(width, height)
    u = height / 100.0
    ox = (width - CAB_BUTTON[0] * u) / 2 + 2.6 * u

    def t(x, y):
        return ox + x * u, y * u

    s = kit.stroke_width(width, height)
    paint = kit.line(width, height, hover)
    off = kind == "off"
    body = kit.line(width, height, hover, alpha=0.55) if off else paint

    bx, by, br = 80.0, 20.0, 16.5          # badge
    cut = br + 4.5 + 3.75                  # keep the round line ends clear of the badge
    left, top, right, bottom, r = 10.0, 17.0, 80.0, 93.0, 10.0
    top_end = bx - math.sqrt(cut * cut - (by - top) ** 2)
    outline = Path().move_to(top_end, top).line_to(left + r, top)
    outline.arc(left + r, top + r, r, -math.pi / 2, -math.pi)
    outline.line_to(left, bottom - r)
    outline.arc(left + r, bottom - r, r, math.pi, math.pi / 2)
    outline.line_to(right - r, bottom)
    outline.arc(right - r, bottom - r, r, math.pi / 2, 0)
    outline.line_to(right, by + cut)
    d.add(outline.transformed(t), stroke=body, width=s)

    cx, cy = (left + right) / 2, (top + bottom) / 2 + 2.0
    d.add(Path.circle(cx, cy, 20.5).transformed(t), stroke=body, width=s)
    d.add(Path.circle(cx, cy, 7.0).transformed(t), fill=body)

    d.add(Path.circle(bx, by, br).transformed(t), fill=paint)
    font = kit.lettering_font()
    if kind in ("1", "2"):
        glyphs, _ = text_path(font, kind, 15.0, bx, by + 7.5)
        d.add(glyphs.transformed(t), fill=kit.ink())
    elif kind == "IR":
        glyphs, _ = text_path(font, "IR", 12.5, bx, by + 6.25, tracking=0.03)
        d.add(glyphs.transformed(t), fill=kit.ink())
    else:
        bar = Path.line(bx - 6.2, by + 6.2, bx + 6.2, by - 6.2)
        d.add(bar.transformed(t), stroke=kit.ink(), width=4.4 * u, cap="round")
    return kit.lift(d)


CAB_KINDS = (("1", "CAB_1"), ("2", "CAB_2"), ("off", "CAB_off"), ("IR", "CAB_IR"))


def cab_button(kind, hover):
    return _cabinet(*CAB_BUTTON, kind, hover)


def cab_menu(kind, hover):
    return _cabinet(*CAB_MENU, kind, hover)


def cab_menu_svg_name(stem, hover):
    # the built-in cabinets name their hover drawing "<cab>_hover_menu", the others "<cab>_menu_hover"
    if not hover:
        return stem + "_menu"
    return stem + ("_hover_menu" if stem in ("CAB_1", "CAB_2") else "_menu_hover")


# -- technology logo ---------------------------------------------------------------------------

def _monoline_letter(ch, x, top, w, h):
    """One capital of the logo's word as stroked segments (lists of points)."""
    b = top + h
    if ch == "Z":
        return [[(x, top), (x + w, top), (x, b), (x + w, b)]]
    if ch == "E":
        return [[(x + w, top), (x, top), (x, b), (x + w, b)], [(x, top + h / 2), (x + 0.8 * w, top + h / 2)]]
    if ch == "L":
        return [[(x, top), (x, b), (x + w, b)]]
    if ch == "T":
        return [[(x, top), (x + w, top)], [(x + w / 2, top), (x + w / 2, b)]]
    if ch == "A":
        bar = 0.66
        return [[(x, b), (x + w / 2, top), (x + w, b)],
                [(x + w / 2 * (1 - bar), top + h * bar), (x + w - w / 2 * (1 - bar), top + h * bar)]]
    raise ValueError(ch)


def zelta_logo():
    w, h = LOGO
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h)
    letters = (("Z", 46.0), ("E", 38.0), ("L", 34.0), ("T", 46.0), ("A", 54.0))
    gap = 22.0
    total = sum(lw for _, lw in letters) + gap * (len(letters) - 1)
    x = (w - total) / 2
    top, cap = 16.0, 66.0
    for ch, lw in letters:
        for seg in _monoline_letter(ch, x, top, lw, cap):
            d.add(Path().polyline(seg), stroke=paint, width=s)
        x += lw + gap
    # the second line, between two thin rules as wide as the word above leaves room for
    words, ww = text_path(fonts.montserrat("Medium"), "TECHNOLOGY", 16.0, w / 2, 128.0, tracking=0.30)
    d.add(words, fill=Solid(style.CREAM_DIM))
    rule_y, rule_gap = 119.5, 16.0
    rule_w = (total - ww) / 2 - rule_gap
    left0 = (w - total) / 2
    if rule_w > 4:
        thin = 0.32 * s
        d.add(Path.line(left0, rule_y, left0 + rule_w, rule_y), stroke=Solid(style.WARM_GREY), width=thin)
        d.add(Path.line(w - left0 - rule_w, rule_y, w - left0, rule_y), stroke=Solid(style.WARM_GREY), width=thin)
    return kit.lift(d)


# -- menu (settings) button --------------------------------------------------------------------

def settings(hover):
    w, h = SETTINGS
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h, hover)
    cx, cy = w / 2 + 1.5, h / 2 + 1.0
    d.add(gear(cx, cy, 37.0, 28.5, 8, 8.5, 14.0, 3.0, start_deg=-90.0 + 22.5), stroke=paint, width=s)
    d.add(Path.circle(cx, cy, 11.0), stroke=paint, width=s)
    return kit.lift(d)


# -- record button and its lamp ----------------------------------------------------------------

def rec(hover):
    w, h = REC
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h, hover)
    inset = s / 2 + 0.75 + kit.SHADOW_OFFSET * h
    d.add(Path.rounded_rect(inset, inset, w - 2 * inset, h - 2 * inset, (h - 2 * inset) / 2),
          fill=Solid(0x000000, 0.28), stroke=paint, width=s)
    # the socket the lamp sits in: a dark jewel, lit by the indicator drawn over it
    lamp_r = 50.0 * REC_LAMP * JEWEL
    d.add(Path.circle(50.0, 50.0, lamp_r + 0.6 * s), fill=Solid(0x000000, 0.45))
    d.add(Path.circle(50.0, 50.0, lamp_r), fill=kit.red_jewel(50.0, 50.0, lamp_r, lit=False))
    glyphs, _ = text_path(kit.lettering_font(), "REC", 33.0, (100.0 + w - 22.0) / 2, 50.0 + 16.5, tracking=0.16)
    d.add(glyphs, fill=paint)
    return kit.lift(d)


def rec_circle():
    w, h = SQUARE
    d = Drawing(w, h)
    c, r = 50.0, 50.0 * JEWEL
    d.add(Path.circle(c, c, 50.0), fill=kit.glow(c, c, 50.0, style.RED, 0.45))
    d.add(Path.circle(c, c, r), fill=kit.red_jewel(c, c, r))
    d.add(Path.circle(c, c, r - 1.5), stroke=Solid(style.RED_DARK, 0.55), width=3.0)
    d.add(Path.ellipse(c - 0.3 * r, c - 0.42 * r, 0.42 * r, 0.26 * r), fill=kit.specular(c - 0.3 * r, c - 0.42 * r, 0.45 * r))
    d.add(Path.ellipse(c + 0.32 * r, c + 0.45 * r, 0.22 * r, 0.12 * r),
          fill=kit.specular(c + 0.32 * r, c + 0.45 * r, 0.24 * r, alpha=0.22))
    return d


# -- recordings folder -------------------------------------------------------------------------

def folder(hover):
    w, h = FOLDER
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h, hover)
    left, right, tab_top, top, bottom = 13.0, w - 13.0, 17.0, 28.0, 83.0
    outline = rounded_polygon([(left, tab_top), (left + 34.0, tab_top), (left + 44.0, top), (right, top),
                               (right, bottom), (left, bottom)], 6.0)
    d.add(outline, stroke=paint, width=s)
    d.add(Path.line(left, top + 13.0, right, top + 13.0), stroke=paint, width=s)
    return kit.lift(d)


# -- tuner button ------------------------------------------------------------------------------

def tuner(on):
    w, h = SQUARE
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h, on)
    cx, cy, r = 50.0, 67.0, 39.0
    d.add(Path().arc(cx, cy, r, math.radians(-152), math.radians(-28)), stroke=paint, width=s)
    for deg, inner in ((-125.0, 0.72), (-55.0, 0.72)):
        a, b = polar(cx, cy, r * inner, deg), polar(cx, cy, r * 0.86, deg)
        d.add(Path.line(*a, *b), stroke=paint, width=s)
    centre = kit.amber(w, h) if on else paint
    a, b = polar(cx, cy, r * 0.66, -90.0), polar(cx, cy, r * 0.86, -90.0)
    d.add(Path.line(*a, *b), stroke=centre, width=s)
    needle_deg = -90.0 if on else -68.0
    tip = polar(cx, cy, r * 0.62, needle_deg)
    needle = kit.amber(w, h) if on else paint
    d.add(Path.line(cx, cy, *tip), stroke=needle, width=s)
    d.add(Path.circle(cx, cy, 7.5), fill=needle)
    d.add(Path.line(22.0, 88.0, 78.0, 88.0), stroke=paint, width=s)
    return kit.lift(d)


# -- metronome button --------------------------------------------------------------------------

def metronome(state):
    """state: "off" (at rest), "on" (hover, and the left beat), "right" (the other beat)."""
    w, h = METRONOME
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    lit = state != "off"
    paint = kit.line(w, h, lit)
    dx = -METRONOME_BEAT_SHIFT * w if state == "right" else 0.0
    cx = w / 2 + dx
    top, base, panel = 26.0, 272.0, 212.0
    body = rounded_polygon([(cx - 34.0, top), (cx + 34.0, top), (cx + 98.0, base), (cx - 98.0, base)], 16.0)
    d.add(body, stroke=paint, width=s)
    half = 34.0 + (98.0 - 34.0) * (panel - top) / (base - top)
    d.add(Path.line(cx - half, panel, cx + half, panel), stroke=paint, width=s)
    lean = 24.0 if state == "right" else -24.0
    pivot = (cx, panel - 4.0)
    tip = polar(pivot[0], pivot[1], 196.0, -90.0 + lean)
    d.add(Path.line(*pivot, *tip), stroke=paint, width=s)
    weight = polar(pivot[0], pivot[1], 118.0, -90.0 + lean)
    bob = kit.amber(w, h) if lit else paint
    wr, wh = 26.0, 17.0
    ca, sa = math.cos(math.radians(lean)), math.sin(math.radians(lean))

    def rot(x, y):
        return weight[0] + x * ca - y * sa, weight[1] + x * sa + y * ca

    d.add(rounded_polygon([rot(-wr, -wh), rot(wr, -wh), rot(wr, wh), rot(-wr, wh)], 6.0), fill=bob)
    return kit.lift(d)


# -- bitmap icons ------------------------------------------------------------------------------

def main_menu_icon():
    """The "see our products" item: a page with an arrow leaving it."""
    w, h = 96.0, 96.0
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h)
    box = rounded_polygon([(46.0, 18.0), (18.0, 18.0), (18.0, 78.0), (78.0, 78.0), (78.0, 50.0)], 8.0, closed=False)
    d.add(box, stroke=paint, width=s)
    d.add(Path.line(44.0, 52.0, 78.0, 18.0), stroke=paint, width=s)
    d.add(Path().polyline([(56.0, 18.0), (78.0, 18.0), (78.0, 40.0)]), stroke=paint, width=s)
    return kit.lift(d)


def info_icon():
    w, h = 96.0, 96.0
    d = Drawing(w, h)
    s = kit.stroke_width(w, h)
    paint = kit.line(w, h)
    d.add(Path.circle(48.0, 48.0, 40.0), stroke=paint, width=s)
    d.add(Path.circle(48.0, 29.5, 5.6), fill=paint)
    d.add(Path.line(48.0, 44.0, 48.0, 70.0), stroke=paint, width=s)
    return kit.lift(d)


def delete_button():
    """The popups' close button: a red lamp-like disc with a light cross."""
    w, h = 51.0, 51.0
    d = Drawing(w, h)
    c, r = 25.5, 24.0
    d.add(Path.circle(c, c, r), fill=kit.red_jewel(c, c, r))
    d.add(Path.circle(c, c, r - 0.6), stroke=Solid(style.RED_DARK, 0.6), width=1.2)
    d.add(Path.ellipse(c - 0.25 * r, c - 0.5 * r, 0.5 * r, 0.28 * r),
          fill=kit.specular(c - 0.25 * r, c - 0.5 * r, 0.5 * r, alpha=0.35))
    s = kit.stroke_width(w, h)
    a, b = 0.33 * w, 0.67 * w
    cross = Solid(0xF6F4EE)
    d.add(Path.line(a, a, b, b), stroke=cross, width=s)
    d.add(Path.line(a, b, b, a), stroke=cross, width=s)
    return d


def settings_logo():
    """The maker's mark for the popups' upper-left corner: a dial emblem over the name, kept to the
    corner so that the windows' centred content stays clear of it."""
    w, h = 368.0, 400.0
    d = Drawing(w, h)
    s = kit.stroke_width(w, h) * 0.4
    cream = Linear(0, 0, 230.0, 250.0, ((0.0, mix(style.CREAM, 0xFFFFFF, 0.3), 1.0),
                                          (1.0, mix(style.CREAM, 0x000000, 0.18), 1.0)))
    cx, cy, r = 118.0, 104.0, 50.0
    d.add(Path.circle(cx, cy, r), stroke=cream, width=s)
    for k in range(11):
        deg = 135.0 + k * 27.0
        major = k in (0, 5, 10)
        a, b = polar(cx, cy, r + 13.0, deg), polar(cx, cy, r + (24.0 if major else 19.0), deg)
        d.add(Path.line(*a, *b), stroke=cream if major else Solid(style.WARM_GREY), width=0.5 * s)
    # monogram: an H whose bar is lit like the amp's lamps
    stem_h, stem_dx = 22.0, 18.0
    d.add(Path.line(cx - stem_dx, cy, cx + stem_dx, cy), stroke=kit.amber(w, h), width=s)
    d.add(Path.line(cx - stem_dx, cy - stem_h, cx - stem_dx, cy + stem_h), stroke=cream, width=s)
    d.add(Path.line(cx + stem_dx, cy - stem_h, cx + stem_dx, cy + stem_h), stroke=cream, width=s)
    name, name_w = text_path(fonts.montserrat("Medium"), "HALVANE", 21.0, cx, 212.0, tracking=0.30)
    d.add(name, fill=cream)
    # "DIGITAL" tracked out to the name's width
    _, w0 = text_path(fonts.montserrat("Regular"), "DIGITAL", 11.0, cx, 238.0)
    _, w1 = text_path(fonts.montserrat("Regular"), "DIGITAL", 11.0, cx, 238.0, tracking=1.0)
    sub, _ = text_path(fonts.montserrat("Regular"), "DIGITAL", 11.0, cx, 238.0,
                       tracking=(name_w - w0) / (w1 - w0))
    d.add(sub, fill=Solid(style.CREAM_DIM))
    return kit.lift(d)


# -- the sheet ---------------------------------------------------------------------------------

def svg_drawings():
    """(file stem, drawing, aspect) of every SVG, in writing order."""
    out = []
    for kind, stem in CAB_KINDS:
        for hover in (False, True):
            out.append((stem + ("_hover" if hover else ""), cab_button(kind, hover), CAB_BUTTON))
    for kind, stem in CAB_KINDS:
        for hover in (False, True):
            out.append((cab_menu_svg_name(stem, hover), cab_menu(kind, hover), CAB_MENU))
    out.append(("Zelta_technology_logo", zelta_logo(), LOGO))
    out.append(("SettingsOff", settings(False), SETTINGS))
    out.append(("SettingsHover", settings(True), SETTINGS))
    out.append(("rec", rec(False), REC))
    out.append(("rec_hover", rec(True), REC))
    out.append(("rec_circle", rec_circle(), SQUARE))
    out.append(("tuner_button_off", tuner(False), SQUARE))
    out.append(("tuner_button_on", tuner(True), SQUARE))
    out.append(("folder", folder(False), FOLDER))
    out.append(("folder_hover", folder(True), FOLDER))
    out.append(("metronome_button_off", metronome("off"), METRONOME))
    out.append(("metronome_button_on", metronome("on"), METRONOME))
    out.append(("metronome_active_right", metronome("right"), METRONOME))
    return out


# bitmaps: 44 × 41 is the aspect of the settings icon and of the cabinet menu drawings
MENU_PNG = (132, 123)


def png_drawings():
    """(file stem, drawing, pixel width, pixel height) of every PNG."""
    out = []
    for kind, stem in CAB_KINDS:
        out.append((stem + "_menu", cab_menu(kind, False), *MENU_PNG))
        out.append((stem + "_menu_hover", cab_menu(kind, True), *MENU_PNG))
    out.append(("SettingsOff", settings(False), *MENU_PNG))
    out.append(("SettingsHover", settings(True), *MENU_PNG))
    out.append(("Settings_Logo", settings_logo(), 368, 400))
    out.append(("MainMenu_Icon", main_menu_icon(), 96, 96))
    out.append(("info", info_icon(), 96, 96))
    out.append(("Delete_button_51x51", delete_button(), 51, 51))
    # the tuner's picture table names bitmap forms of its button too
    out.append(("tuner_button_off", tuner(False), 128, 128))
    out.append(("tuner_button_on", tuner(True), 128, 128))
    return out


def generate(ctx):
    for stem, drawing, (w, h) in svg_drawings():
        ctx.svg(OUT + stem + ".svg", drawing.svg(), w / h)
    for stem, drawing, pw, ph in png_drawings():
        ctx.png(OUT + stem + ".png", drawing.render(pw, ph))


def previews(ctx):
    """The drawings on the two grounds they are seen on: the amp face and a popup panel."""
    items = [(stem, d) for stem, d, _ in svg_drawings()] + [(stem + ".png", d) for stem, d, _, _ in png_drawings()]
    cell_h, label_h, pad = 120, 22, 14
    cols = 6
    label_font = fonts.pil_font("Regular", 13)
    sheets = []
    for title, ground in (("icons on the face", style.FACE), ("icons on a popup panel", style.POPUP_PANEL)):
        cells = []
        for name, d in items:
            scale = min(cell_h / d.height, 2.0 * cell_h / d.width)
            img = d.render(max(1, int(round(d.width * scale))), max(1, int(round(d.height * scale))))
            cells.append((name, img))
        cell_w = max(img.width for _, img in cells) + 2 * pad
        rows = (len(cells) + cols - 1) // cols
        colour = ((ground >> 16) & 255, (ground >> 8) & 255, ground & 255)
        sheet = Image.new("RGB", (cols * cell_w, rows * (cell_h + label_h + 2 * pad)), colour)
        draw = ImageDraw.Draw(sheet)
        for i, (name, img) in enumerate(cells):
            x0 = (i % cols) * cell_w
            y0 = (i // cols) * (cell_h + label_h + 2 * pad)
            sheet.paste(img, (x0 + (cell_w - img.width) // 2, y0 + pad + (cell_h - img.height) // 2), img)
            draw.text((x0 + pad, y0 + pad + cell_h + 4), name, fill=(150, 150, 140), font=label_font)
        sheets.append((title, sheet))
    return sheets


def report(ctx, args):
    """Writes the preview sheets beside the contact sheet: build/art/icons_face.png, icons_popup.png."""
    for i, (_, sheet) in enumerate(previews(ctx)):
        sheet.save(os.path.join(args.report_dir, "icons_%s.png" % ("face", "popup")[i]))
