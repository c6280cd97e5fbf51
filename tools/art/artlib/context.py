"""Where the generator writes, and the record of what it wrote.

Every sheet writes through one ArtContext, so that names stay unique across folders, every file is
saved the same deterministic way, and the decoded-memory account sees every picture.
"""
import io
import os
import re

from PIL import Image

_NAME_RULE = re.compile(r"^[A-Za-z0-9_.]+$")


class ArtContext:
    def __init__(self, out_root):
        self.out_root = out_root
        self.records = {}  # file name -> dict(path, kind, width, height, channels, category)

    # -- writing -------------------------------------------------------------------------------

    def _target(self, rel_path, category):
        name = os.path.basename(rel_path)
        if not _NAME_RULE.match(name) or "-" in name:
            raise ValueError(f"resource file names use letters, digits and underscores only: {name}")
        if name in self.records:
            raise ValueError(f"{name} is written twice ({self.records[name]['path']} and {rel_path})")
        path = os.path.join(self.out_root, rel_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return name, path

    def _record(self, name, rel_path, kind, width, height, channels, category, nbytes):
        self.records[name] = dict(path=rel_path, kind=kind, width=width, height=height,
                                  channels=channels, category=category, bytes=nbytes)

    def png(self, rel_path, image, category="fixed"):
        """RGBA or RGB PNG, no metadata, fixed compression."""
        name, path = self._target(rel_path, category)
        if image.mode not in ("RGBA", "RGB", "L"):
            raise ValueError(f"{name}: unexpected mode {image.mode}")
        buf = io.BytesIO()
        image.save(buf, format="PNG", optimize=False, compress_level=9)
        data = buf.getvalue()
        _write(path, data)
        channels = 4 if image.mode == "RGBA" else (3 if image.mode == "RGB" else 1)
        self._record(name, rel_path, "png", image.width, image.height, channels, category, len(data))

    def jpeg(self, rel_path, image, quality=88, category="fixed"):
        """Baseline JPEG, 4:2:0, no EXIF/JFIF extras beyond the header PIL always writes."""
        name, path = self._target(rel_path, category)
        buf = io.BytesIO()
        image.convert("RGB").save(buf, format="JPEG", quality=quality, optimize=True, subsampling=2,
                                  progressive=False)
        data = buf.getvalue()
        _write(path, data)
        self._record(name, rel_path, "jpeg", image.width, image.height, 3, category, len(data))

    def svg(self, rel_path, text, aspect, category="svg"):
        """An SVG document; aspect is width / height of its viewBox."""
        name, path = self._target(rel_path, category)
        data = text.encode("utf-8")
        _write(path, data)
        self._record(name, rel_path, "svg", aspect, 1.0, 0, category, len(data))

    def raw(self, rel_path, data, kind, category="other"):
        """Bytes as they are: fonts, licence texts, empty placeholders."""
        name, path = self._target(rel_path, category)
        _write(path, data)
        self._record(name, rel_path, kind, 0, 0, 0, category, len(data))

    # -- reading back (contact sheet, composites) ----------------------------------------------

    def open(self, name):
        rec = self.records[name]
        return Image.open(os.path.join(self.out_root, rec["path"]))


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)
