#!/usr/bin/env bash
# Installs what the art generator needs: Debian's Python libraries for /usr/bin/python3 and the font
# packages it copies from, then the pinned npm font package into tools/art/node_modules.
# Run again at will: it installs only what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
    python3-numpy python3-pil python3-cairo
    fonts-dseg fonts-noto-core
    nodejs npm
)

# A Node.js build that bundles npm satisfies both without Debian's packages.
if command -v node >/dev/null && command -v npm >/dev/null; then
    kept=()
    for p in "${packages[@]}"; do
        [[ "$p" == nodejs || "$p" == npm ]] || kept+=("$p")
    done
    packages=("${kept[@]}")
fi

"$here/../../scripts/install-debian-packages.sh" "${packages[@]}"

# package-lock.json pins the exact version; npm ci (which empties node_modules first) runs only when
# the installed copy differs from it.
version_of() {
    node -e 'try { const j = require(process.argv[1]); console.log(j.packages ? j.packages[process.argv[2]].version : j.version) } catch (e) {}' "$@"
}
locked="$(version_of "$here/package-lock.json" node_modules/@expo-google-fonts/montserrat)"
installed="$(version_of "$here/node_modules/@expo-google-fonts/montserrat/package.json")"
if [ -z "$installed" ] || [ "$installed" != "$locked" ]; then
    (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund)
fi
