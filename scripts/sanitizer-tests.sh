#!/usr/bin/env bash
# Builds the test suites under a sanitizer and runs them: the in-process suites, and the host suite,
# which loads the VST3 bundle built under the same sanitizer.
#   scripts/sanitizer-tests.sh            AddressSanitizer + UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/sanitizer-tests.sh thread     ThreadSanitizer, in build-tsan/
# Further arguments go to ctest, e.g. scripts/sanitizer-tests.sh thread -R CabRealtime, or
# scripts/sanitizer-tests.sh thread -R Vst3Stress for the host-side stress test alone.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
if [ "${1:-}" = "thread" ] || [ "${1:-}" = "address" ]; then
    mode=$1
    shift
fi

if [ "$mode" = thread ]; then
    dir=build-tsan
    sanitize="-fsanitize=thread"
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
else
    dir=build-sanitize
    sanitize="-fsanitize=address,undefined"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
flags="$sanitize -fno-omit-frame-pointer"
[ "$mode" = address ] && flags="$flags -fno-sanitize-recover=undefined"

scripts/install-deps.sh
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEDIAL_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
fi

suites="processor_tests art_tests theme_tests kit_tests kit_pointer_tests settings_tests editor_tests tonedial_editor_tests product_editor_base_tests cabinet_selection_tests cabinet_list_tests imaging_tests graph_tests module_base_tests meter_tests resource_tests dsp_tests neural_tests cab_tests amp_tests zelta_tests eq_panner_tests doubler_tests delay_engine_tests delay_module_tests practice_tests presets_tests presets_pointer_tests tuner_tests metronome_tests recorder_tests standalone_tests platform_tests vst3_host_tests"
# The target list is read once: grep -q would close the pipe early and fail the check at random.
available=$(cmake --build "$dir" --target help)
targets=()
for suite in $suites; do
    if grep -q "^$suite:" <<< "$available"; then
        targets+=("$suite")
    fi
done
cmake --build "$dir" --target "${targets[@]}"

cd "$dir"
labels=$(IFS='|'; echo "${targets[*]}")
ctest --output-on-failure -L "$labels" "$@"
