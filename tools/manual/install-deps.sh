#!/usr/bin/env bash
# Installs what the manual generator needs: Debian's PDF and SVG libraries for /usr/bin/python3 and
# poppler's pdftoppm for the first-page preview. Run again at will: it installs only what is missing.
set -euo pipefail

packages=(
    python3-reportlab python3-svglib python3-pil
    poppler-utils
)

"$(dirname "${BASH_SOURCE[0]}")/../../scripts/install-debian-packages.sh" "${packages[@]}"
