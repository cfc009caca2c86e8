#!/usr/bin/env bash
# Quillset's catalog update, 20,000 renamed rows in a catalog of 1,000,000
# entries, beside a bare cp of the same file (goal: median within 2x).
# usage: bench/run_quillset_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# Each pair is the update and then cp in the same iteration; the minimum and
# the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_quillset_update)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.named(bs.load(sys.argv[1]), "BM_QuillsetUpdate1mEntries20kRenamed")
r = runs[0]
print(f"catalog: {r['file_MB']:.0f} MB, 1,000,000 entries; {int(r['renamed'])} renamed rows, "
      f"{int(r['updated'])} lines updated")
print(bs.summary("Quillset's catalog update", bs.pairs(runs), "bare cp", "<= 2x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
