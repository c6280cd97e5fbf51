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
    # A window manager for the end-to-end tests that minimise and raise the application's window.
    openbox
    # JACK: the framework's header (the library is loaded at run time, never linked), a server and its
    # tools for the tests, and ALSA's route to a JACK server for the tests of a server that goes away.
    libjack-jackd2-dev jackd2 libasound2-plugins
)

# jackd2 asks at installation whether to give its users real-time priority; answer no without asking.
if ! dpkg-query -W -f='${Status}' jackd2 2>/dev/null | grep -q "install ok installed"; then
    preseed=(debconf-set-selections)
    [ "$(id -u)" -ne 0 ] && preseed=(sudo debconf-set-selections)
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${preseed[@]}"
fi

"$(dirname "${BASH_SOURCE[0]}")/install-debian-packages.sh" "${packages[@]}"
