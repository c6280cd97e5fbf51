"""The embedded fonts, copied unchanged from their packages into resources/fonts, each licence beside.

Montserrat in four weights comes from the pinned npm package in tools/art/node_modules; the tuner's
seven-segment face and the music-symbol face from Debian's fonts-dseg and fonts-noto-core. The fonts
keep their own family names; only the file names are ours (the catalogue names a resource after its
file). Licences are .txt files, which the catalogue does not embed.
"""
import os

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MONTSERRAT = os.path.join(HERE, "node_modules", "@expo-google-fonts", "montserrat")

# Output name -> source file.
FONTS = [
    ("Montserrat_Bold.ttf", os.path.join(MONTSERRAT, "700Bold", "Montserrat_700Bold.ttf")),
    ("Montserrat_Medium.ttf", os.path.join(MONTSERRAT, "500Medium", "Montserrat_500Medium.ttf")),
    ("Montserrat_Regular.ttf", os.path.join(MONTSERRAT, "400Regular", "Montserrat_400Regular.ttf")),
    ("Montserrat_Light.ttf", os.path.join(MONTSERRAT, "300Light", "Montserrat_300Light.ttf")),
    # Bold segments stay legible on the small, dim tuner display; the classic shape has the slanted
    # segment ends of a real LED readout. Fourteen segments, so the "Hz" after the number reads as letters.
    ("tuner_digital_font.ttf", "/usr/share/fonts/truetype/dseg/DSEG14Classic-Bold.ttf"),
    ("NotoMusic_Regular.ttf", "/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf"),
]

LICENCES = [
    ("Montserrat_OFL.txt", os.path.join(MONTSERRAT, "LICENSE_FONT")),
    ("DSEG_OFL.txt", "/usr/share/doc/fonts-dseg/copyright"),
    ("NotoMusic_OFL.txt", "/usr/share/doc/fonts-noto-core/copyright"),
]


def _read(path):
    if not os.path.isfile(path):
        raise FileNotFoundError(f"{path} is missing: run tools/art/install-deps.sh first")
    with open(path, "rb") as f:
        return f.read()


def generate(ctx):
    for name, source in FONTS:
        ctx.raw("fonts/" + name, _read(source), kind="font", category="font")
    for name, source in LICENCES:
        ctx.raw("fonts/" + name, _read(source), kind="licence", category="licence")
