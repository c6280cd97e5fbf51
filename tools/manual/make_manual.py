#!/usr/bin/python3
# Makes "docs/Tonedial - Vesper Vovi - User Manual.pdf" from tools/manual/manual.txt, the pictures in
# tools/manual/pictures and the committed art. Run: /usr/bin/python3 tools/manual/make_manual.py
# (after tools/manual/install-deps.sh); --check compares a fresh build with the committed file.
"""The user manual's generator.

The text source is a small line-based markup (see tools/manual/README.md): headings, paragraphs,
lists, tables, figures and notes. Pictures are either screenshots of the product kept in
tools/manual/pictures (refreshed from a test run with --pictures-from) or the interface's own art
under resources/art. The PDF is built with ReportLab in its invariant mode, so the same inputs give
the same bytes: no dates, no random identifiers.
"""

import argparse
import filecmp
import logging
import os
import re
import shutil
import subprocess
import sys
import tempfile

from reportlab import rl_config

rl_config.invariant = 1  # fixed creation date and document identifier

from reportlab.lib import colors  # noqa: E402
from reportlab.lib.enums import TA_CENTER, TA_LEFT  # noqa: E402
from reportlab.lib.pagesizes import A4  # noqa: E402
from reportlab.lib.styles import ParagraphStyle  # noqa: E402
from reportlab.lib.units import mm  # noqa: E402
from reportlab.pdfbase import pdfmetrics  # noqa: E402
from reportlab.pdfbase.ttfonts import TTFont  # noqa: E402
from reportlab.platypus import (  # noqa: E402
    BaseDocTemplate,
    CondPageBreak,
    Flowable,
    Frame,
    Image,
    KeepTogether,
    NextPageTemplate,
    PageBreak,
    PageTemplate,
    Paragraph,
    Spacer,
    Table,
    TableStyle,
)
from reportlab.platypus.tableofcontents import TableOfContents  # noqa: E402
from svglib.svglib import svg2rlg  # noqa: E402

# svglib draws gradients in their first stop's colour and says so for every drawing: enough for icons.
logging.getLogger("svglib.svglib").setLevel(logging.ERROR)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SOURCE = os.path.join(HERE, "manual.txt")
PICTURES = os.path.join(HERE, "pictures")
FONTS = os.path.join(ROOT, "resources", "fonts")
PRODUCT = "Tonedial - Vesper Vovi"
MAKER = "Halvane Digital"
OUTPUT = os.path.join(ROOT, "docs", PRODUCT + " - User Manual.pdf")
PREVIEW = os.path.join(ROOT, "build", "manual")

# Screenshots taken from a test run's artefacts (build/test-artefacts): name there, name here, the
# crop box as fractions of the picture (left, top, right, bottom) and the width kept in pixels.
PICTURE_SOURCES = [
    ("inprocess_face_1600_closed.png", "face_closed.jpg", (0, 0, 1, 1), 1400),
    ("inprocess_face_1600_open.png", "face_open.jpg", (0, 0, 1, 1), 1200),
    # The application's window without its title bar and muted-input bar: the whole face.
    ("standalone_first_start.png", "face_standalone.jpg", (4 / 1008, 58 / 775, 1004 / 1008, 771 / 775), 1000),
    ("standalone_first_start.png", "standalone_first_start.jpg", (0, 0, 1, 1), 1008),
    ("standalone_options_menu.png", "options_menu.jpg", (0, 0, 0.5, 1), 504),
    ("editor-burger.png", "burger_menu.jpg", (0.76, 0.6, 1, 1), 240),
    ("cabinet_list_open.png", "cabinet_list.jpg", (0.54, 0.63, 1, 1), 414),
    ("gate-window-on.png", "gate_window.jpg", (0, 0, 1, 1), 1194),
    # Without the "Save to" row, whose folder is the test's temporary one.
    ("settings-tab-settings.png", "settings_page.jpg", (0.035, 0.08, 0.945, 0.553), 1000),
    ("editor-preferences.png", "preferences_window.jpg", (0.09, 0.25, 0.93, 0.73), 840),
    ("standalone_input_output_page.png", "input_output_page.jpg", (0.10, 0.16, 0.89, 0.91), 800),
    ("tuner_editor_open.png", "tuner.jpg", (0.02, 0.3, 1, 0.71), 1180),
    ("metronome-window.png", "metronome.jpg", (0, 0, 1, 1), 1180),
    ("metronome-in-editor.png", "speed_trainer.jpg", (0.03, 0.32, 0.97, 0.68), 1130),
    ("recorder_tool_row_recording.png", "recorder_tool_row.jpg", (0, 0, 1, 1), 744),
    ("recorder_save_window.png", "recorder_save_window.jpg", (0.16, 0.22, 0.84, 0.78), 816),
]

# The face's colours: the panel's near-black, the captions' cream, the knob markings' grey.
INK = colors.HexColor("#1E1F1C")
CREAM = colors.HexColor("#DFDCB9")
PANEL = colors.HexColor("#1A1A17")
RULE = colors.HexColor("#8C8A74")
NOTE_BACK = colors.HexColor("#F1EFE2")
TABLE_HEAD = colors.HexColor("#2B2C28")
TABLE_LINE = colors.HexColor("#C9C6AE")


class SourceError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Fonts


def register_fonts():
    faces = {
        "Montserrat": "Montserrat_Regular.ttf",
        "Montserrat-Medium": "Montserrat_Medium.ttf",
        "Montserrat-Bold": "Montserrat_Bold.ttf",
        "Montserrat-Light": "Montserrat_Light.ttf",
    }
    for name, file_name in faces.items():
        pdfmetrics.registerFont(TTFont(name, os.path.join(FONTS, file_name)))
    # <b> inside text uses the bold face; italic text uses the light face (the family has no italic
    # in the product's set).
    pdfmetrics.registerFontFamily(
        "Montserrat",
        normal="Montserrat",
        bold="Montserrat-Bold",
        italic="Montserrat-Light",
        boldItalic="Montserrat-Bold",
    )
    return TTFont("check", os.path.join(FONTS, "Montserrat_Regular.ttf")).face.charToGlyph


def check_glyphs(text, cmap, where):
    missing = sorted({c for c in text if c not in "\n\t" and ord(c) not in cmap})
    if missing:
        raise SourceError(f"{where}: the font has no glyph for {' '.join(repr(c) for c in missing)}")


# ---------------------------------------------------------------------------------------------
# Styles

BODY = ParagraphStyle("body", fontName="Montserrat", fontSize=9.4, leading=13.6, textColor=INK, spaceAfter=5)
STYLES = {
    "body": BODY,
    "cell": ParagraphStyle("cell", parent=BODY, fontSize=8.6, leading=11.6, spaceAfter=0),
    "head": ParagraphStyle(
        "head", parent=BODY, fontName="Montserrat-Bold", fontSize=8.4, leading=11, textColor=CREAM, spaceAfter=0
    ),
    "bullet": ParagraphStyle("bullet", parent=BODY, leftIndent=12, bulletIndent=2, spaceAfter=2.5),
    "h1": ParagraphStyle(
        "h1", parent=BODY, fontName="Montserrat-Medium", fontSize=19, leading=24, spaceBefore=0, spaceAfter=10
    ),
    "h2": ParagraphStyle(
        "h2", parent=BODY, fontName="Montserrat-Bold", fontSize=11.5, leading=15, spaceBefore=9, spaceAfter=4
    ),
    "h3": ParagraphStyle(
        "h3", parent=BODY, fontName="Montserrat-Bold", fontSize=9.6, leading=13, spaceBefore=6, spaceAfter=2
    ),
    "caption": ParagraphStyle(
        "caption", parent=BODY, fontName="Montserrat-Light", fontSize=8, leading=10.5, alignment=TA_CENTER
    ),
    "note": ParagraphStyle("note", parent=BODY, fontSize=8.8, leading=12.4, spaceAfter=0),
    "toc1": ParagraphStyle("toc1", parent=BODY, fontName="Montserrat-Medium", fontSize=10, leading=13.6),
    "toc2": ParagraphStyle("toc2", parent=BODY, fontSize=8.6, leading=11.2, leftIndent=14),
}


# ---------------------------------------------------------------------------------------------
# Inline markup: **bold**, *light*, `key or file name`, and [[picture|height]] for small icons.


VARIABLES = {}


def inline(text, cmap, where):
    for name, value in VARIABLES.items():
        text = text.replace(f"%{name}%", value)
    check_glyphs(text, cmap, where)
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    text = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", text)
    text = re.sub(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])", r"<i>\1</i>", text)
    text = re.sub(r"`(.+?)`", r'<font name="Montserrat-Medium" color="#5A4A1E">\1</font>', text)

    def icon(match):
        path = resolve(match.group(1), where)
        if path.lower().endswith(".svg"):
            raise SourceError(f"{where}: inline pictures must be raster; put SVG art in a table cell")
        height = float(match.group(2) or 11)
        return f'<img src="{path}" height="{height}" width="{height * picture_aspect(path)}" valign="middle"/>'

    return re.sub(r"\[\[([^|\]]+)(?:\|([\d.]+))?\]\]", icon, text)


def resolve(name, where):
    for base in (ROOT, HERE):
        path = os.path.join(base, name)
        if os.path.isfile(path):
            return path
    raise SourceError(f"{where}: no picture {name}")


def picture_aspect(path):
    from PIL import Image as PilImage

    with PilImage.open(path) as picture:
        return picture.width / picture.height


def picture_flowable(name, width, height, where):
    """A raster picture or an SVG drawing fitted into width x height (either may be None)."""
    path = resolve(name, where)
    if path.lower().endswith(".svg"):
        drawing = svg2rlg(path)
        if drawing is None or drawing.width <= 0:
            raise SourceError(f"{where}: cannot read {name}")
        aspect = drawing.width / drawing.height
    else:
        aspect = picture_aspect(path)
    if width is None:
        width = height * aspect
    if height is None or width / aspect <= height:
        height = width / aspect
    else:
        width = height * aspect
    if path.lower().endswith(".svg"):
        scale = width / drawing.width
        drawing.scale(scale, scale)
        drawing.width, drawing.height = width, height
        return drawing
    return Image(path, width=width, height=height)


# ---------------------------------------------------------------------------------------------
# Block markup


class Heading(Paragraph):
    """A heading that adds itself to the table of contents and the PDF outline."""

    def __init__(self, text, style, level, key):
        super().__init__(text, style)
        self.toc_level = level
        self.toc_key = key


class CalloutPicture(Flowable):
    """A picture with numbered markers at given fractions of its width and height (from the top)."""

    def __init__(self, path, width, height, callouts):
        super().__init__()
        self.path, self.width, self.height, self.callouts = path, width, height, callouts
        self.hAlign = "CENTER"

    def wrap(self, available_width, available_height):
        return self.width, self.height

    def draw(self):
        c = self.canv
        c.drawImage(self.path, 0, 0, self.width, self.height)
        radius = 2.9 * mm
        for number, x, y in self.callouts:
            cx, cy = x * self.width, (1 - y) * self.height
            c.setFillColor(CREAM)
            c.setStrokeColor(INK)
            c.setLineWidth(0.8)
            c.circle(cx, cy, radius, stroke=1, fill=1)
            c.setFillColor(INK)
            c.setFont("Montserrat-Bold", 7.5)
            c.drawCentredString(cx, cy - 2.6, number)


class NoteBox(Flowable):
    """A tinted box with a rule on the left, around one paragraph."""

    def __init__(self, paragraph):
        super().__init__()
        self.paragraph = paragraph
        self.pad = 7

    def wrap(self, available_width, available_height):
        self.width = available_width
        _, h = self.paragraph.wrap(available_width - 2 * self.pad - 3, available_height)
        self.height = h + 2 * self.pad
        return self.width, self.height

    def draw(self):
        c = self.canv
        c.setFillColor(NOTE_BACK)
        c.rect(0, 0, self.width, self.height, stroke=0, fill=1)
        c.setFillColor(RULE)
        c.rect(0, 0, 3, self.height, stroke=0, fill=1)
        self.paragraph.drawOn(c, self.pad + 3, self.pad)


def parse(lines, cmap, content_width):
    """Turns the source into flowables. Returns (metadata, flowables)."""
    meta = {}
    story = []
    paragraph = []
    i = 0
    heading_count = [0]

    def where(n):
        return f"manual.txt:{n + 1}"

    def flush():
        if paragraph:
            text = " ".join(s.strip() for s, _ in paragraph)
            story.append(Paragraph(inline(text, cmap, where(paragraph[0][1])), STYLES["body"]))
            paragraph.clear()

    while i < len(lines):
        line = lines[i].rstrip("\n")
        stripped = line.strip()

        if stripped.startswith("%"):  # comment, or "%key: value" metadata
            match = re.match(r"%\s*(\w+):\s*(.*)", stripped)
            if match:
                meta[match.group(1)] = match.group(2)
            i += 1
            continue

        if not stripped:
            flush()
            i += 1
            continue

        if stripped == "---":
            flush()
            story.append(PageBreak())
            i += 1
            continue

        match = re.match(r"(#{1,3})\s+(.*)", stripped)
        if match:
            flush()
            level = len(match.group(1))
            heading_count[0] += 1
            key = f"h{heading_count[0]}"
            text = inline(match.group(2), cmap, where(i))
            if level == 1:
                story.append(PageBreak())
            elif level == 2:
                story.append(CondPageBreak(42 * mm))
            story.append(Heading(text, STYLES[f"h{level}"], level, key))
            i += 1
            continue

        if stripped.startswith("!["):  # ![caption](picture){width}
            flush()
            match = re.match(r"!\[(.*)\]\(([^)]+)\)(?:\{([\d.]+)%?\})?$", stripped)
            if not match:
                raise SourceError(f"{where(i)}: a figure reads ![caption](picture){{percent}}")
            caption, name, percent = match.groups()
            width = content_width * float(percent or 100) / 100
            picture = picture_flowable(name, width, 125 * mm, where(i))
            figure_line = i
            callouts = []
            while i + 1 < len(lines) and lines[i + 1].strip().startswith("@"):
                i += 1
                marker = re.fullmatch(r"@\s*(\d+)\s+([\d.]+)\s+([\d.]+)", lines[i].strip())
                if not marker:
                    raise SourceError(f"{where(i)}: a marker reads @number x y (fractions of the picture)")
                callouts.append((marker.group(1), float(marker.group(2)), float(marker.group(3))))
            if callouts:
                if not isinstance(picture, Image):
                    raise SourceError(f"{where(figure_line)}: markers need a raster picture")
                picture = CalloutPicture(resolve(name, where(figure_line)), picture.drawWidth, picture.drawHeight, callouts)
            parts = [picture]
            if caption:
                parts += [Spacer(1, 3), Paragraph(inline(caption, cmap, where(i)), STYLES["caption"])]
            story.append(KeepTogether([Spacer(1, 4)] + parts + [Spacer(1, 8)]))
            i += 1
            continue

        if stripped.startswith(">"):
            flush()
            text = []
            while i < len(lines) and lines[i].strip().startswith(">"):
                text.append(lines[i].strip()[1:].strip())
                i += 1
            body = Paragraph(inline(" ".join(text), cmap, where(i - 1)), STYLES["note"])
            story.append(KeepTogether([Spacer(1, 2), NoteBox(body), Spacer(1, 8)]))
            continue

        if re.match(r"(-|\d+\.)\s", stripped):
            flush()
            while i < len(lines) and re.match(r"\s*(-|\d+\.)\s", lines[i]):
                marker, text = re.match(r"\s*(-|\d+\.)\s+(.*)", lines[i]).groups()
                i += 1
                # Indented lines continue the item.
                while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                    text += " " + lines[i].strip()
                    i += 1
                bullet = "•" if marker == "-" else marker
                story.append(Paragraph(inline(text, cmap, where(i - 1)), STYLES["bullet"], bulletText=bullet))
            story.append(Spacer(1, 4))
            continue

        if stripped.startswith("|"):
            flush()
            rows = []
            first = i
            while i < len(lines) and lines[i].strip().startswith("|"):
                cells = [c.strip() for c in lines[i].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                i += 1
            story.extend(make_table(rows, cmap, content_width, where(first)))
            continue

        paragraph.append((line, i))
        i += 1

    flush()
    return meta, story


def make_table(rows, cmap, content_width, where):
    """A table whose first row is the header. A column's width comes from its header: "Name{30}"
    takes 30 mm; columns without one share the rest. A cell "![](picture){height}" holds a picture."""
    header = rows[0]
    count = len(header)
    widths = []
    for n, cell in enumerate(header):
        match = re.match(r"(.*?)\{([\d.]+)\}$", cell)
        widths.append(float(match.group(2)) * mm if match else None)
        header[n] = match.group(1).strip() if match else cell
    rest = content_width - sum(w for w in widths if w)
    free = sum(1 for w in widths if w is None)
    widths = [w if w else rest / free for w in widths]

    data = []
    for r, row in enumerate(rows):
        if len(row) != count:
            raise SourceError(f"{where}: row {r + 1} has {len(row)} cells, the header {count}")
        cells = []
        for c, cell in enumerate(row):
            picture = re.fullmatch(r"!\[\]\(([^)]+)\)(?:\{([\d.]+)\})?", cell)
            if picture and r > 0:
                height = float(picture.group(2) or 10) * mm
                cells.append(picture_flowable(picture.group(1), widths[c] - 8, height, where))
            else:
                cells.append(Paragraph(inline(cell, cmap, where), STYLES["head" if r == 0 else "cell"]))
        data.append(cells)

    table = Table(data, colWidths=widths, repeatRows=1, hAlign="LEFT")
    table.setStyle(
        TableStyle(
            [
                ("BACKGROUND", (0, 0), (-1, 0), TABLE_HEAD),
                ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
                ("LINEBELOW", (0, 1), (-1, -1), 0.4, TABLE_LINE),
                ("TOPPADDING", (0, 0), (-1, -1), 3.5),
                ("BOTTOMPADDING", (0, 0), (-1, -1), 4),
                ("LEFTPADDING", (0, 0), (-1, -1), 4),
                ("RIGHTPADDING", (0, 0), (-1, -1), 4),
            ]
        )
    )
    if len(rows) <= 8:
        return [KeepTogether([Spacer(1, 3), table, Spacer(1, 9)])]
    return [Spacer(1, 3), table, Spacer(1, 9)]


# ---------------------------------------------------------------------------------------------
# Document


class ManualDocument(BaseDocTemplate):
    def __init__(self, path, meta, **kwargs):
        super().__init__(
            path,
            pagesize=A4,
            leftMargin=20 * mm,
            rightMargin=20 * mm,
            topMargin=22 * mm,
            bottomMargin=20 * mm,
            title=f"{PRODUCT} - User Manual",
            author=MAKER,
            subject=f"User manual of {PRODUCT} {meta['version']}",
            creator="tools/manual/make_manual.py",
            producer="ReportLab",
            keywords="",
            **kwargs,
        )
        self.meta = meta
        page = Frame(self.leftMargin, self.bottomMargin, self.width, self.height, id="page")
        cover = Frame(0, 0, A4[0], A4[1], leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
        self.addPageTemplates(
            [
                PageTemplate("cover", [cover], onPage=self.draw_cover),
                PageTemplate("page", [page], onPage=self.draw_page),
            ]
        )

    def draw_cover(self, canvas, doc):
        width, height = A4
        canvas.saveState()
        canvas.setFillColor(PANEL)
        canvas.rect(0, 0, width, height, stroke=0, fill=1)
        canvas.setFillColor(CREAM)
        canvas.setStrokeColor(RULE)
        canvas.setLineWidth(0.6)
        top = height - 62 * mm
        canvas.setFont("Montserrat-Bold", 11)
        canvas.drawCentredString(width / 2, top + 16 * mm, spaced("TONEDIAL"))
        canvas.line(38 * mm, top + 17.3 * mm, 76 * mm, top + 17.3 * mm)
        canvas.line(width - 76 * mm, top + 17.3 * mm, width - 38 * mm, top + 17.3 * mm)
        canvas.setFont("Montserrat-Light", 40)
        canvas.drawCentredString(width / 2, top, spaced("VESPER VOVI"))
        canvas.setFont("Montserrat-Medium", 15)
        canvas.drawCentredString(width / 2, top - 17 * mm, "User Manual")
        canvas.setFont("Montserrat-Light", 9.5)
        canvas.drawCentredString(width / 2, 30 * mm, f"Version {self.meta['version']}  ·  {MAKER}")
        canvas.drawCentredString(
            width / 2, 24 * mm, "Guitar amplifier for Linux: VST3 plug-in and standalone application"
        )
        canvas.restoreState()

    def draw_page(self, canvas, doc):
        width, height = A4
        canvas.saveState()
        canvas.setStrokeColor(RULE)
        canvas.setLineWidth(0.4)
        canvas.line(self.leftMargin, height - 14 * mm, width - self.rightMargin, height - 14 * mm)
        canvas.setFont("Montserrat-Light", 7.5)
        canvas.setFillColor(INK)
        canvas.drawString(self.leftMargin, height - 12.5 * mm, f"{PRODUCT}  ·  User Manual")
        canvas.drawRightString(width - self.rightMargin, 11 * mm, str(doc.page))
        canvas.restoreState()

    def afterFlowable(self, flowable):
        if isinstance(flowable, Heading) and flowable.toc_level <= 2:
            text = flowable.getPlainText()
            self.notify("TOCEntry", (flowable.toc_level - 1, text, self.page, flowable.toc_key))
            self.canv.bookmarkPage(flowable.toc_key)
            self.canv.addOutlineEntry(text, flowable.toc_key, level=flowable.toc_level - 1, closed=False)


def spaced(text):
    """The face's tracked capitals."""
    return " ".join(text)


def read_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        match = re.search(r"project\(\s*\w+\s+VERSION\s+([\d.]+)", cmake.read())
    if not match:
        raise SourceError("CMakeLists.txt names no project version")
    return match.group(1)


def build(output):
    cmap = register_fonts()
    with open(SOURCE, encoding="utf-8") as source:
        lines = source.readlines()

    meta = {"version": read_version()}
    VARIABLES.update(meta)
    probe = ManualDocument(os.devnull, meta)
    # A frame keeps 6 pt of padding on each side.
    parsed_meta, story = parse(lines, cmap, probe.width - 12)
    meta.update(parsed_meta)

    cover_picture = meta.get("cover")
    front = [NextPageTemplate("page")]
    if cover_picture:
        front.insert(0, Spacer(1, 112 * mm))
        front.insert(1, picture_flowable(cover_picture, 170 * mm, 125 * mm, "manual.txt cover"))
    front.append(PageBreak())
    toc = TableOfContents()
    toc.levelStyles = [STYLES["toc1"], STYLES["toc2"]]
    toc.dotsMinLevel = 0
    front += [Paragraph("Contents", STYLES["h1"]), toc]

    # The first heading's page break follows the contents.
    os.makedirs(os.path.dirname(output), exist_ok=True)
    document = ManualDocument(output, meta)
    document.multiBuild(front + story)


def render_preview(pdf):
    """Every page as a PNG in build/manual (page-1.png is the cover), for looking at, never committed."""
    if shutil.which("pdftoppm") is None:
        print("pdftoppm not found: no preview (tools/manual/install-deps.sh installs it)")
        return
    os.makedirs(PREVIEW, exist_ok=True)
    for old in os.listdir(PREVIEW):
        if old.startswith("page-") and old.endswith(".png"):
            os.remove(os.path.join(PREVIEW, old))
    subprocess.run(["pdftoppm", "-r", "80", "-png", pdf, os.path.join(PREVIEW, "page")], check=True)
    # pdftoppm pads the page number to the page count's width; keep plain numbers.
    for name in os.listdir(PREVIEW):
        match = re.fullmatch(r"page-0*(\d+)\.png", name)
        if match:
            os.replace(os.path.join(PREVIEW, name), os.path.join(PREVIEW, f"page-{match.group(1)}.png"))
    print(f"Preview: {PREVIEW}/page-1.png ...")


def import_pictures(folder):
    """Copies the screenshots the manual shows from a test run's artefacts, cropped, scaled and
    stored as JPEG (the face's textures compress badly as PNG)."""
    from PIL import Image as PilImage

    os.makedirs(PICTURES, exist_ok=True)
    for source, target, (left, top, right, bottom), width in PICTURE_SOURCES:
        path = os.path.join(folder, source)
        if not os.path.isfile(path):
            raise SourceError(f"{path} is missing: run the test suites that take it first")
        with PilImage.open(path) as picture:
            picture = picture.convert("RGB")
            w, h = picture.size
            picture = picture.crop((round(left * w), round(top * h), round(right * w), round(bottom * h)))
            if picture.width > width:
                picture = picture.resize((width, round(picture.height * width / picture.width)), PilImage.LANCZOS)
            picture.save(os.path.join(PICTURES, target), "JPEG", quality=86, optimize=True)
        print(f"{source} -> pictures/{target}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="build into a temporary folder and compare")
    parser.add_argument("--pictures-from", metavar="DIR", help="refresh tools/manual/pictures from DIR first")
    parser.add_argument("--no-preview", action="store_true", help="skip the PNG pages in build/manual")
    args = parser.parse_args()

    try:
        if args.pictures_from:
            import_pictures(args.pictures_from)

        if args.check:
            with tempfile.TemporaryDirectory() as scratch:
                fresh = os.path.join(scratch, "manual.pdf")
                build(fresh)
                if not os.path.isfile(OUTPUT) or not filecmp.cmp(fresh, OUTPUT, shallow=False):
                    print(f"{os.path.relpath(OUTPUT, ROOT)} differs from a fresh build")
                    return 1
            print("The committed manual matches its sources.")
            return 0

        build(OUTPUT)
        print(f"Wrote {os.path.relpath(OUTPUT, ROOT)}")
        if not args.no_preview:
            render_preview(OUTPUT)
        return 0
    except SourceError as error:
        print(f"error: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
