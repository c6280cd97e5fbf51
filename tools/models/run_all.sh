# Rebuilds resources/models/Vesper_Vovi{,_perf}.json, evaluates them and rewrites tests/fixtures/amp; run: sh tools/models/run_all.sh
# Both trainings run side by side (about 40 min each on 8 cores); logs go to /tmp/amp_model_logs.
set -e
cd "$(dirname "$0")/../.."
PY=/usr/bin/python3
LOGS=/tmp/amp_model_logs
mkdir -p "$LOGS"

# Build the cached data sets once so the two trainings do not both make them.
$PY -c "import sys; sys.path.insert(0, 'tools/models'); import ampref as A; \
A.cached_set('valid', 12, 24, 1.0, knobs=A.eval_knobs(8)); \
A.cached_set('test', 21, 36, 2.0, knobs=A.eval_knobs(12)); \
A.cached_set('train', 11, 1024, 1.0, ramps=0.1)"

$PY tools/models/train_amp.py --hidden 40 --updates 8000 --out resources/models/Vesper_Vovi.json --threads 1 \
    > "$LOGS/train_h40.log" 2>&1 &
P40=$!
$PY tools/models/train_amp.py --hidden 32 --updates 6000 --out resources/models/Vesper_Vovi_perf.json --threads 1 \
    > "$LOGS/train_h32.log" 2>&1 &
P32=$!
wait $P40
wait $P32
tail -n 3 "$LOGS/train_h40.log" "$LOGS/train_h32.log"

$PY tools/models/eval_amp.py
$PY tools/models/make_fixture.py
