#!/usr/bin/env bash
# Compares this tree's benchmarks with another revision's, measured in the same run.
#
#   bench/compare-with-revision.sh <git-revision | old tonedial_bench> [benchmark filter]
#
# Builds tonedial_bench of the revision (Release, that target only, through ccache) in a temporary
# tree, then runs the old and the new binary alternately on one pinned core, ROUNDS times each
# (the order flips every round), and prints each benchmark's median time for both and new/old.
# Counters (the worst-block figures, say) get the same treatment.
#
# Environment:
#   NEW_BENCH   the new binary (default: build/bench/tonedial_bench of this tree; build it first)
#   ROUNDS      runs of each binary (default 5)
#   CORE        the core both run on (default: the last one this shell may use)
#   JOBS        build jobs for the old revision (default 2)
#   SAME_BENCH  bench/ files of this tree to build into the old binary too, so both run the same
#               benchmark (e.g. "WorstBlockBench.cpp GuitarTake.cpp GuitarTake.h"); the old library
#               must offer what they call
#   TIME        real (default) or cpu: which of the benchmark's times to compare; cpu leaves out
#               the time the thread was descheduled on a busy machine
#   KEEP_OLD    folder to keep built old binaries in, named by commit (default: ${TMPDIR:-/tmp}/tonedial-bench-cache)
set -euo pipefail

if [ $# -lt 1 ]; then
    sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
oldSpec="$1"
filter="${2:-.}"
rounds="${ROUNDS:-5}"
jobs="${JOBS:-2}"
newBench="${NEW_BENCH:-$root/build/bench/tonedial_bench}"
cacheDir="${KEEP_OLD:-${TMPDIR:-/tmp}/tonedial-bench-cache}"

if [ -z "${CORE:-}" ]; then
    CORE="$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | sed 's/.*-//' | sort -n | tail -1)"
fi

if [ ! -x "$newBench" ]; then
    echo "no new binary at $newBench: build the tonedial_bench target first" >&2
    exit 1
fi

#------------------------------------------------------------------------------
# The old binary: a path as given, or a build of the revision.
if [ -f "$oldSpec" ] && [ -x "$oldSpec" ]; then
    oldBench="$(cd "$(dirname "$oldSpec")" && pwd)/$(basename "$oldSpec")"
    oldName="$oldSpec"
else
    commit="$(git -C "$root" rev-parse --verify --quiet "$oldSpec^{commit}")" || {
        echo "neither an executable nor a revision: $oldSpec" >&2
        exit 1
    }
    oldName="$oldSpec (${commit:0:10})"
    variant="$commit"
    if [ -n "${SAME_BENCH:-}" ]; then
        variant="$commit-$(cd "$root/bench" && cat $SAME_BENCH | sha1sum | cut -c1-10)"
        oldName="$oldName with this tree's $SAME_BENCH"
    fi
    oldBench="$cacheDir/$variant/tonedial_bench"

    if [ ! -x "$oldBench" ]; then
        tree="$(mktemp -d "${TMPDIR:-/tmp}/tonedial-old-XXXXXX")"
        trap 'rm -rf "$tree"' EXIT
        echo "building tonedial_bench of $oldName in $tree" >&2

        # An exported tree rather than a worktree: nothing is registered in the repository.
        git -C "$root" archive "$commit" | tar -x -C "$tree"
        for file in ${SAME_BENCH:-}; do
            cp "$root/bench/$file" "$tree/bench/$file"
            case "$file" in
                *.cpp) grep -q "^ *$file" "$tree/bench/CMakeLists.txt" ||
                    sed -i "s/^add_executable(tonedial_bench$/&\n    $file/" "$tree/bench/CMakeLists.txt" ;;
            esac
        done

        # Paths relative to the tree, so ccache hits what other trees compiled.
        export CCACHE_BASEDIR="$tree"
        cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$tree/configure.log" 2>&1 || {
            tail -20 "$tree/configure.log" >&2
            exit 1
        }
        cmake --build "$tree/build" -j "$jobs" --target tonedial_bench > "$tree/build.log" 2>&1 || {
            tail -20 "$tree/build.log" >&2
            exit 1
        }

        mkdir -p "$(dirname "$oldBench")"
        cp "$tree/build/bench/tonedial_bench" "$oldBench"
    fi
fi

#------------------------------------------------------------------------------
out="$(mktemp -d "${TMPDIR:-/tmp}/tonedial-compare-XXXXXX")"
trap 'rm -rf "$out" ${tree:+"$tree"}' EXIT

run() # binary, json file
{
    TONEDIAL_BENCH_CORE="$CORE" taskset -c "$CORE" "$1" --benchmark_filter="$filter" \
        --benchmark_out="$2" --benchmark_out_format=json > /dev/null 2>&1 || {
        echo "run failed: $1" >&2
        exit 1
    }
}

echo "old: $oldName" >&2
echo "new: $newBench" >&2
echo "core $CORE, $rounds rounds, filter '$filter'" >&2

for ((r = 1; r <= rounds; ++r)); do
    if ((r % 2)); then
        run "$oldBench" "$out/old-$r.json"
        run "$newBench" "$out/new-$r.json"
    else
        run "$newBench" "$out/new-$r.json"
        run "$oldBench" "$out/old-$r.json"
    fi
    echo "round $r/$rounds done" >&2
done

/usr/bin/python3 - "$out" "$rounds" "${TIME:-real}" <<'EOF'
import json, statistics, sys

folder, rounds, timeKind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
        "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "label",
        "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}

def load(side):
    values, order, units = {}, [], {}
    for r in range(1, rounds + 1):
        with open(f"{folder}/{side}-{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") != "iteration" or b.get("error_occurred"):
                    continue
                name = b["name"]
                if name not in units:
                    order.append(name)
                    units[name] = b["time_unit"]
                values.setdefault((name, "time"), []).append(b["cpu_time" if timeKind == "cpu" else "real_time"])
                for key, value in b.items():
                    if key not in skip and isinstance(value, (int, float)):
                        values.setdefault((name, key), []).append(value)
    return values, order, units

old, oldOrder, oldUnits = load("old")
new, newOrder, units = load("new")
names = newOrder + [n for n in oldOrder if n not in newOrder]
units.update({n: u for n, u in oldUnits.items() if n not in units})

def median(values, key):
    return statistics.median(values[key]) if key in values else None

def show(x):
    return "-" if x is None else f"{x:.6g}"

rows = [(f"benchmark (medians, {timeKind} time)", "old", "new", "new/old")]
for name in names:
    keys = [k for k in sorted(set(new) | set(old)) if k[0] == name]
    keys.sort(key=lambda k: (k[1] != "time", k[1]))
    for key in keys:
        a, b = median(old, key), median(new, key)
        label = f"{name} [{units[name]}]" if key[1] == "time" else f"    {key[1]}"
        ratio = f"{b / a:.3f}" if a and b is not None else "-"
        rows.append((label, show(a), show(b), ratio))

width = max(len(r[0]) for r in rows)
for r in rows:
    print(f"{r[0]:<{width}}  {r[1]:>12}  {r[2]:>12}  {r[3]:>8}")
EOF
