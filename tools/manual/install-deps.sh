#!/usr/bin/env bash
# Installs what the manual generator needs: Debian's PDF and SVG libraries for /usr/bin/python3 and
# poppler's pdftoppm for the first-page preview. Run again at will: it installs only what is missing.
set -euo pipefail

packages=(
    python3-reportlab python3-svglib python3-pil
    poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
