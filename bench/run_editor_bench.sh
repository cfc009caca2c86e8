#!/usr/bin/env bash
# The entry editor's locked-field run over 100,000 selected entries of a
# 1,000,000-entry catalog and its one rewrite of the working file, in pairs
# with a bare cp of the same working file (goal: median within 3x).
# usage: bench/run_editor_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_editor_locked)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import statistics, sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.named(bs.load(sys.argv[1]), "BM_LockedRun100kOf1mAndRewrite")
print(bs.summary(f"locked-field run over {runs[0]['pairs']:.0f} of 1,000,000 entries and its rewrite",
                 bs.pairs(runs), "bare cp", "<= 3x"))
print(f"  of it (medians): the run {statistics.median(b['run_ms'] for b in runs):.0f} ms, "
      f"the rewrite {statistics.median(b['rewrite_ms'] for b in runs):.0f} ms")
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
