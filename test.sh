#!/usr/bin/env bash
# Builds everything (product, tests, benchmarks) and runs the whole test suite; each test process gets a
# virtual display of its own (tests/support/own-display.sh).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/configure.sh
cmake --build build

cd build
# Twice as many tests as cores: many of them spend their time waiting for timers and their display.
jobs=$((2 * $(nproc 2>/dev/null || echo 2)))
ctest --output-on-failure --timeout 900 -j "$jobs"
