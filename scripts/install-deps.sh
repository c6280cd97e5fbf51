#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine lacks.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libxsimd-dev libfftw3-dev
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libfreetype-dev libasound2-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxcomposite-dev
    libxtst-dev
    libfontconfig-dev
    # Fonts that draw what the product's own fonts lack: Greek (DejaVu) and CJK (WenQuanYi Micro Hei).
    fonts-dejavu-core fonts-wqy-microhei
    xvfb xauth
    # Looking at and driving the standalone application on a virtual display by hand.
    xdotool imagemagick x11-utils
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
