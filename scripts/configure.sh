#!/usr/bin/env bash
# Configures the shared build folder (build/) once; later calls only re-run what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
