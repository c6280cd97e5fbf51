"""Where the sheets find the fonts they letter with.

The committed copies in resources/fonts come first (the fonts sheet puts them there); before they
exist, the npm package that install-deps.sh unpacks into tools/art/node_modules.
"""
import os

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(os.path.dirname(HERE))

_NPM_WEIGHTS = {"Bold": "700Bold", "Medium": "500Medium", "Regular": "400Regular", "Light": "300Light"}


def montserrat(weight):
    """Path of Montserrat in one of the weights Bold, Medium, Regular, Light."""
    committed = os.path.join(REPO, "resources", "fonts", f"Montserrat_{weight}.ttf")
    if os.path.exists(committed):
        return committed
    w = _NPM_WEIGHTS[weight]
    path = os.path.join(HERE, "node_modules", "@expo-google-fonts", "montserrat", w, f"Montserrat_{w}.ttf")
    if not os.path.exists(path):
        raise FileNotFoundError(f"{path}: run tools/art/install-deps.sh first")
    return path


def pil_font(weight, size):
    from PIL import ImageFont
    return ImageFont.truetype(montserrat(weight), size)
