#!/usr/bin/env bash
# Entry command figures on a working file of 1,000,000 entries (10,000
# folders), 100,000 selected rows spread over every folder, each in pairs
# with a bare cp of the same catalog (goal: median within 2x):
#   deleting the rows
#   moving them into one folder
#   moving them onto a twin each ("Overwrite all")
# usage: bench/run_entry_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The catalog is generated once into $ZUV_BENCH_DIR (default /tmp/zuv-bench).
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
bin=$build/bench/bench_entryops
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
source "$(dirname "$0")/benchlib.sh"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
"$bin" --benchmark_repetitions="$reps" --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
for name, what in [("BM_DeleteEntries100kOf1M", "delete 100,000 of 1,000,000 entries"),
                   ("BM_MoveEntries100kOf1M", "move 100,000 of 1,000,000 entries"),
                   ("BM_MoveEntries100kOntoTwins", "move 100,000 onto a twin each (Overwrite all)")]:
    print(bs.summary(what, bs.pairs(bs.named(runs, name)), "bare cp", "<= 2x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
