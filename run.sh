#!/usr/bin/env bash
# Builds the product, installs the VST3 bundle into ~/.vst3 and the user manual into the user's data
# folder, and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/configure.sh
cmake --build build --target ToneDial_VST3 ToneDial_Standalone

bundle="build/ToneDial_artefacts/Release/VST3/Tonedial - Vesper Vovi.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tonedial - Vesper Vovi.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed the VST3 bundle into $HOME/.vst3"

scripts/install-manual.sh

exec "build/ToneDial_artefacts/Release/Standalone/Tonedial - Vesper Vovi"
