#!/usr/bin/env bash
# Installs the user manual where the product's "User Manual" item looks first: the maker's and the
# product's folders under $XDG_DATA_HOME (when it is an absolute path), else under ~/.local/share.
set -euo pipefail
cd "$(dirname "$0")/.."

data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
folder="$data_home/Halvane Digital/Tonedial - Vesper Vovi"

mkdir -p "$folder"
install -m 644 "docs/Tonedial - Vesper Vovi - User Manual.pdf" "$folder/"
echo "Installed the user manual into $folder"
