#!/usr/bin/env bash
# Builds everything (product, tests, benchmarks) and runs the whole test suite under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/configure.sh
cmake --build build

cd build
jobs=$(nproc 2>/dev/null || echo 2)
xvfb-run -a -s "-screen 0 3840x2160x24" ctest --output-on-failure --timeout 900 -j "$jobs"
