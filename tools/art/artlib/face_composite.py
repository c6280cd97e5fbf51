"""The face as the editor shows it, put together from the generated pictures, for the contact sheet.

Follows the editor's drawing rules: registered pictures are resampled to (int)(native x scale) and
drawn unscaled at their component's whole-pixel origin; lamps, knobs and fader handles are drawn
scaled into their floating-point rectangles. A picture another sheet has not made (yet) shows as a
labelled placeholder.
"""
import math
import os

from PIL import Image, ImageDraw

from . import face_layout as L
from . import face_svg
from . import style
from .fonts import pil_font

JUCE_EM = 1.219  # Montserrat's ascent + descent in em: a JUCE font of height h has em size h / 1.219


class Pictures:
    def __init__(self, ctx):
        self.ctx = ctx
        self.cache = {}

    def get(self, name):
        if name in self.cache:
            return self.cache[name]
        img = None
        rec = self.ctx.records.get(name)
        if rec and rec["bytes"] > 0 and rec["kind"] in ("png", "jpeg"):
            path = os.path.join(self.ctx.out_root, rec["path"])
            if os.path.exists(path):
                img = Image.open(path)
                img.load()
                img = img.convert("RGBA")
        self.cache[name] = img
        return img

    def svg(self, name, w, h):
        rec = self.ctx.records.get(name)
        if not rec or rec["kind"] != "svg":
            return None
        try:
            with open(os.path.join(self.ctx.out_root, rec["path"]), "rb") as f:
                return face_svg.rasterise(f.read(), max(1, int(round(w))), max(1, int(round(h))))
        except (ValueError, KeyError, IndexError, AttributeError, SyntaxError, ZeroDivisionError):
            return None


def _font(weight, px):
    return pil_font(weight, max(6, int(round(px))))


def placeholder(canvas, rect, label, colour=(200, 120, 60, 255)):
    x, y, w, h = rect
    d = ImageDraw.Draw(canvas)
    d.rectangle([x, y, x + w - 1, y + h - 1], outline=colour, width=max(1, int(min(w, h) / 60) + 1))
    d.line([x, y, x + w - 1, y + h - 1], fill=colour[:3] + (110,), width=1)
    d.line([x + w - 1, y, x, y + h - 1], fill=colour[:3] + (110,), width=1)
    f = _font("Medium", max(9, min(h * 0.12, 22)))
    d.text((x + w / 2, y + h / 2), label, font=f, fill=colour, anchor="mm")


def _paste(canvas, img, x, y):
    canvas.alpha_composite(img, (int(x), int(y)))


class FaceComposer:
    def __init__(self, ctx, width):
        self.pics = Pictures(ctx)
        self.W = width
        self.H = L.editor_height(width)
        self.s = width / float(L.CANVAS_W)
        self.missing = []
        self.rects = {}

    def frect(self, name):
        if name in L.CANVAS_RECTS:
            return L.to_editor(L.CANVAS_RECTS[name], self.W, self.H)
        return self.level[name]

    def resampled(self, canvas, name, image_name, factor=1.0):
        """A registered picture: copy at (int)(native x scale), drawn at the component's origin."""
        fx, fy, fw, fh = self.frect(name)
        self.rects[name] = (fx, fy, fw, fh)
        img = self.pics.get(image_name)
        if img is None:
            self.missing.append(image_name)
            placeholder(canvas, (fx, fy, fw, fh), image_name)
            return
        sc = self.s * factor
        copy = img.resize((int(img.width * sc), int(img.height * sc)), Image.LANCZOS)
        _paste(canvas, copy, math.floor(fx), math.floor(fy))

    def scaled(self, canvas, name, image_name, top=True, only_reduce=False, rect=None, alpha=1.0):
        """A picture drawn scaled into its floating-point rectangle, aspect kept."""
        fx, fy, fw, fh = rect or self.frect(name)
        self.rects[name] = (fx, fy, fw, fh)
        img = self.pics.get(image_name)
        if img is None:
            self.missing.append(image_name)
            placeholder(canvas, (fx, fy, fw, fh), image_name)
            return
        k = min(fw / img.width, fh / img.height)
        if only_reduce:
            k = min(k, 1.0)
        w, h = max(1, int(round(img.width * k))), max(1, int(round(img.height * k)))
        copy = img.resize((w, h), Image.LANCZOS)
        if alpha < 1.0:
            a = copy.getchannel("A").point(lambda v: int(v * alpha + 0.5))
            copy.putalpha(a)
        x = fx + (fw - w) / 2.0
        y = fy if top else fy + (fh - h) / 2.0
        _paste(canvas, copy, round(x), round(y))

    def svg_button(self, canvas, name, svg_names):
        fx, fy, fw, fh = self.frect(name)
        self.rects[name] = (fx, fy, fw, fh)
        for n in svg_names:
            img = self.pics.svg(n, fw, fh)
            if img is not None:
                _paste(canvas, img, round(fx), round(fy))
                return
        self.missing.append(svg_names[0])
        placeholder(canvas, (fx, fy, fw, fh), svg_names[0].replace(".svg", ""), (120, 160, 200, 255))

    def compose(self, panel_open=False, mono_output=False, knob_frame=63, pan_frame=95, outline=False):
        W, H = self.W, self.H
        self.level = L.level_rects(W, H, second_input=False, second_output=not mono_output)
        bg = self.pics.get("background.jpg")
        canvas = Image.new("RGBA", (W, H), (20, 18, 14, 255))
        if bg is not None:
            canvas.alpha_composite(bg.resize((int(L.CANVAS_W * self.s), int(L.CANVAS_H * self.s)), Image.LANCZOS))
        frame = f"{knob_frame:04d}"
        if not panel_open:
            self.resampled(canvas, "powerButton", "PowerSwitchOnOff.png", L.POWER_IMAGE_SCALE)
            self.resampled(canvas, "powerButton", "PowerSwitchOn.png", L.POWER_IMAGE_SCALE)
            self.resampled(canvas, "switch1", "Switch1_Up.png")
            self.resampled(canvas, "switch2", "Switch2_Up.png")
            self.scaled(canvas, "lamp1", "PedalLampOn.png", top=False, only_reduce=True)
            self.scaled(canvas, "lamp2", "Pedal2LampOn.png", top=False, only_reduce=True)
            self.scaled(canvas, "mainKnob", f"DialWithRef{frame}.png")
            self.resampled(canvas, "panelSwitchButton", "Background_change2.png")
        else:
            self.resampled(canvas, "delayPanelImage", "delaypanel.jpg")
            self.scaled(canvas, "speedLampButton", "SpeedLampOff.png")
            self.scaled(canvas, "speedLampButton", "SpeedLampOn.png")
            self.scaled(canvas, "delayLed", "TimeLampOff.png")
            self.scaled(canvas, "delayLed", "TimeLampOn.png")
            self.scaled(canvas, "amountKnob", f"dial3_{frame}.png")
            self.scaled(canvas, "depthKnob", f"dial4_{frame}.png")
            self.scaled(canvas, "delayTimeKnob", f"dial2_{frame}.png")
            self.scaled(canvas, "delayFeedbackKnob", f"dial2_{frame}.png")
            self.scaled(canvas, "delayLevelKnob", f"dial2_{frame}.png")
            self.resampled(canvas, "syncButton", "SyncOff.png")
            if mono_output:
                self.resampled(canvas, "pingPongDisabledImage", "PingPongDisabled.jpg")
            else:
                self.resampled(canvas, "pingPongButton", "PingPongOn.png")
            self.resampled(canvas, "panelSwitchButton", "Background_change.png")
        self._level_row(canvas, mono_output, pan_frame)
        if outline:
            d = ImageDraw.Draw(canvas)
            for name, (x, y, w, h) in sorted(self.rects.items()):
                d.rectangle([x, y, x + w, y + h], outline=(80, 220, 255, 200), width=1)
        return canvas.convert("RGB")

    def _level_row(self, canvas, mono_output, pan_frame):
        d = ImageDraw.Draw(canvas)
        cream = tuple(int(c * 255) for c in style.rgb(style.CREAM))
        track = tuple(int(c * 255) for c in style.rgb(style.WARM_GREY))
        levels = {"inputMeterL": 0.62, "outputMeterL": 0.7, "outputMeterR": 0.66}
        for name, frac in levels.items():
            if name not in self.level:
                continue
            x, y, w, h = self.level[name]
            self.rects[name] = (x, y, w, h)
            bar = 0.908 * w
            r = 0.25 * h
            d.rounded_rectangle([x, y, x + bar, y + h], radius=r, fill=track)
            d.rounded_rectangle([x, y, x + bar * frac, y + h], radius=r, fill=cream)
        for name, p in (("inputFader", 0.62), ("outputFader", 0.7)):
            x, y, w, h = self.level[name]
            self.scaled(canvas, name, "FaderHandle.png", rect=(x + (w - h) * p, y, h, h))
            self.rects[name] = (x, y, w, h)
        self.scaled(canvas, "panKnob", f"{L.PAN_KNOB['prefix']}{pan_frame:03d}.png")
        for name, text, weight in (("inputLabel", "IN", "Medium"), ("outputLabel", "OUT", "Medium"),
                                   ("panLabel", "PAN", "Regular")):
            x, y, w, h = self.level[name]
            self.rects[name] = (x, y, w, h)
            f = _font(weight, h / JUCE_EM)
            d.text((x + w - 0.1 * h, y + h / 2), text, font=f, fill=cream, anchor="rm")
        self.svg_button(canvas, "cabMenuButton", ["CAB_1.svg", "CAB_1_button.svg"])
        self.svg_button(canvas, "menuButton", ["SettingsOff.svg"])
        self.svg_button(canvas, "tunerButton", ["tuner_button_off.svg"])
        self.svg_button(canvas, "metronomeButton", ["metronome_button_off.svg"])
        self.svg_button(canvas, "startRecordingButton", ["rec.svg"])
        self.svg_button(canvas, "recordingFolderButton", ["folder.svg"])
