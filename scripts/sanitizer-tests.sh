#!/usr/bin/env bash
# Builds the test suites under a sanitizer and runs them: the in-process suites, and the host suite,
# which loads the VST3 bundle built under the same sanitizer; then, under AddressSanitizer, the built
# application itself, started, used through every window and quit by the end-to-end suite.
#   scripts/sanitizer-tests.sh            AddressSanitizer + UndefinedBehaviorSanitizer, in build-sanitize/,
#                                         then the application run, in build-sanitize-app/
#   scripts/sanitizer-tests.sh app        the application run alone
#   scripts/sanitizer-tests.sh thread     ThreadSanitizer, in build-tsan/
# Further arguments go to ctest, e.g. scripts/sanitizer-tests.sh thread -R CabRealtime, or
# scripts/sanitizer-tests.sh thread -R Vst3Stress for the host-side stress test alone; with them the
# address run leaves the application run out.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
if [ "${1:-}" = "thread" ] || [ "${1:-}" = "address" ] || [ "${1:-}" = "app" ]; then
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
[ "$mode" != thread ] && flags="$flags -fno-sanitize-recover=undefined"

scripts/install-deps.sh

# The application as a user runs it, built with clang: GCC's UndefinedBehaviorSanitizer does not see
# a member reached through an object not yet constructed, which clang's vptr check does. The
# end-to-end suite starts it on its dummy device with a fresh HOME on a display of its own, opens
# every window, records and saves a take and quits it; any report ends the application, which the
# suite sees as a status other than 0 (and as the report in its log). The flags are scripts/fuzz.sh's,
# so that the two builds share their compiled objects through ccache (the coverage instrumentation
# costs the application little; the one suppressed report is the framework's FLAC reader's).
runApplication()
{
    local appDir=build-sanitize-app
    local appFlags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
    appFlags="$appFlags -fsanitize-recover=shift-base -fno-omit-frame-pointer"
    scripts/install-debian-packages.sh clang libclang-rt-14-dev
    if [ ! -f "$appDir/build.ninja" ]; then
        CC=clang CXX=clang++ cmake -S . -B "$appDir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
            -DTONEDIAL_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$appFlags" -DCMAKE_C_FLAGS="$appFlags" \
            -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
            -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
    fi
    cmake --build "$appDir" --target standalone_app_tests
    (
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
        export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan-suppressions.txt"
        cd "$appDir" && ctest --output-on-failure -L standalone_app_tests "$@"
    )
}

if [ "$mode" = app ]; then
    runApplication "$@"
    exit
fi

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

labels=$(IFS='|'; echo "${targets[*]}")
status=0
(cd "$dir" && ctest --output-on-failure -L "$labels" "$@") || status=$?

# The application run follows even when a suite failed; the script fails when either did.
if [ "$mode" = address ] && [ $# -eq 0 ]; then
    runApplication || status=$?
fi
exit "$status"
