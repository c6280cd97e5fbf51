#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in build-fuzz/
# and runs them, each on its own corpus, which starts from the seeds the targets write themselves and,
# for the targets that read audio files, from files of many encodings (fuzz/make-audio-seeds.sh).
#   scripts/fuzz.sh                   every target, 60 seconds each, one after another
#   scripts/fuzz.sh hostState 600     one target for ten minutes
#   scripts/fuzz.sh all 600 4         every target, four at a time, each one's output in build-fuzz/logs/
#   scripts/fuzz.sh list              the target names
# Every target stops at an input that takes more than 5 s or 2 GB (a cost that grows faster than the
# input is a finding, not a note); the audio targets' inputs grow to 1 MB, so that such a cost shows.
# A crash, a leak, or an input over either limit leaves its input in build-fuzz/findings/<target>/;
# minimise a crash with
#   build-fuzz/fuzz/fuzz_<target> -minimize_crash=1 -runs=100000 <input>
set -euo pipefail
cd "$(dirname "$0")/.."

targets="hostState olderState settingsXml propertiesFile impulseResponse xmlReader leftoverTake dummyInput olderStateResponse loadedState finishedTake"
# The targets that read audio files, and which of the audio seeds each gets: the leftover take and
# the cabinet's file are read as WAV whatever they hold, the others by their name in any format.
wavTargets="impulseResponse leftoverTake finishedTake dummyInput"
anyAudioTargets="olderStateResponse"
# The limits of one input, for every target. With the sanitizers, the slowest input of any corpus
# took about 1 s on a machine loaded four times over (0.3 s otherwise), a ten-minute run held at most
# 600 MB (mostly its corpus and the sanitizer's quarantine), and the framework's reader passed 2 GB on
# a 1 MB WAV file of labels (memory that grows with the square of the file).
inputTimeout=5
rssLimitMb=2048
# The longest input of the targets that read audio files: files of about 1 MB.
audioMaxLength=1048576
target=${1:-all}
seconds=${2:-60}
jobs=${3:-1}

if [ "$target" = list ]; then
    tr ' ' '\n' <<< "$targets"
    exit 0
fi
if [ "$target" != all ] && ! grep -qw -- "$target" <<< "$targets"; then
    echo "fuzz.sh: no target \"$target\"; one of: $targets" >&2
    exit 2
fi

dir=build-fuzz
# The library is instrumented for coverage without libFuzzer's main; only the targets link libFuzzer.
# Shifts of negative values are recoverable, so that the framework's one listed in
# scripts/ubsan-suppressions.txt can be let pass; halt_on_error ends the run at any other.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=shift-base"
flags="$flags -fno-omit-frame-pointer"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan-suppressions.txt"

scripts/install-deps.sh
# clang with its libFuzzer and sanitizer runtimes, and sox for the audio seeds: only the fuzz
# targets need them.
scripts/install-debian-packages.sh clang libclang-rt-14-dev sox
# Configured on every run, so that a folder configured with older flags takes the present ones.
# -O1 and line tables only: quicker to build and to run than -O2 -g, and enough for the reports.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DTONEDIAL_BUILD_TESTS=OFF -DTONEDIAL_BUILD_BENCHMARKS=OFF -DTONEDIAL_BUILD_FUZZERS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null

cases=tests/fixtures/damaged-input/cases.tsv
[ "$target" = all ] && run=$targets || run=$target
cmake --build "$dir" --target $(for t in $run; do echo "fuzz_$t"; done)
audioSeeds=$dir/audio-seeds
rm -rf "$audioSeeds"
fuzz/make-audio-seeds.sh "$audioSeeds"

# One target: its corpus started from the seeds, then fuzzed for the given seconds.
fuzzTarget() {
    local t=$1
    local corpus=$dir/corpus/$t findings=$dir/findings/$t
    local lengthLimit=()
    mkdir -p "$corpus" "$findings"
    # Real files the product writes, made by the target itself, start the corpus, with the damaged
    # inputs the suite keeps for this reader.
    "$dir/fuzz/fuzz_$t" --seeds="$corpus" || return
    if grep -qw -- "$t" <<< "$wavTargets"; then
        cp "$audioSeeds"/*.wav "$corpus/"
        lengthLimit=(-max_len="$audioMaxLength")
    elif grep -qw -- "$t" <<< "$anyAudioTargets"; then
        cp "$audioSeeds"/* "$corpus/"
        lengthLimit=(-max_len="$audioMaxLength")
    fi
    if [ -f "$cases" ]; then
        while IFS=$'\t' read -r file reader _; do
            if [ "$reader" = "$t" ]; then
                cp "$(dirname "$cases")/$file" "$corpus/case-$file"
            fi
        done < "$cases"
    fi
    echo "== $t: $seconds s"
    "$dir/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" -rss_limit_mb="$rssLimitMb" -timeout="$inputTimeout" "${lengthLimit[@]}"
}

# A target that finds something does not stop the others; the run fails at the end, naming it.
failed=""
if [ "$jobs" -le 1 ]; then
    for t in $run; do
        fuzzTarget "$t" || failed="$failed $t"
    done
else
    logs=$dir/logs
    mkdir -p "$logs"
    declare -A running=()
    # Waits for one of the running targets to end.
    waitForOne() {
        local ended="" status=0
        wait -n -p ended "${!running[@]}" || status=$?
        [ "$status" -eq 0 ] || failed="$failed ${running[$ended]}"
        unset "running[$ended]"
    }
    for t in $run; do
        while [ "${#running[@]}" -ge "$jobs" ]; do
            waitForOne
        done
        echo "== $t: $seconds s, output in $logs/$t.log"
        fuzzTarget "$t" > "$logs/$t.log" 2>&1 &
        running[$!]=$t
    done
    while [ "${#running[@]}" -gt 0 ]; do
        waitForOne
    done
    for t in $run; do
        echo "== $t: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$logs/$t.log" | tail -1)"
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$logs/$t.log" || true
    done
fi

if [ -n "$failed" ]; then
    echo "fuzz.sh: findings in$failed (see $dir/findings/)" >&2
    exit 1
fi
