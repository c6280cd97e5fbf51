#!/usr/bin/env bash
# Builds the in-process test suites with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs them (the saved-state mutation test among them).
# Run: scripts/sanitizer-tests.sh [ctest arguments, e.g. -R StateMutation]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f build-sanitize/build.ninja ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTONEDIAL_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build build-sanitize --target processor_tests graph_tests module_base_tests meter_tests resource_tests

cd build-sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
xvfb-run -a -s "-screen 0 3840x2160x24" ctest --output-on-failure -L "processor_tests|graph_tests|module_base_tests|meter_tests|resource_tests" "$@"
