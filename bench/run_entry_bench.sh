#!/usr/bin/env bash
# Entry command figures on a working file of 1,000,000 entries (10,000
# folders), 100,000 selected rows spread over every folder, each in pairs
# with a bare cp of the same catalog (goal: median within 2x):
#   deleting the rows
#   moving them into one folder
#   moving them onto a twin each ("Overwrite all")
# and the delete once more as one plain pass on the calling thread beside it.
# usage: bench/run_entry_bench.sh [build-folder] [pairs] [busy-processes]
#   (a Release or RelWithDebInfo build)
# With busy processes (say 20 on 8 cores) the script starts that many busy
# loops, runs only the delete (with the threads the program finds free, as a
# plain pass, and cp) while they run, and stops them again: a busy machine
# must never make the threaded delete much slower than the plain pass.
# The catalog is generated once into $ZUV_BENCH_DIR (default /tmp/zuv-bench).
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
busy=${3:-0}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_entryops)
json=$(mktemp)
loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
  loops=()
}
trap 'stop_loops; rm -f "$json"' EXIT
filter=.
if [ "$busy" -gt 0 ]; then
  # The catalog is made (or found) before the machine is loaded.
  "$bin" --benchmark_filter=BM_DeleteEntries100kOf1M >/dev/null 2>&1
  for _ in $(seq "$busy"); do
    ( while :; do :; done ) &
    loops+=($!)
  done
  sleep 5  # the busy loops are running everywhere
  filter=BM_DeleteEntriesThreadedAndPlain
fi
before=$(loadavg)
"$bin" --benchmark_filter="$filter" --benchmark_repetitions="$reps" --benchmark_out="$json" \
  --benchmark_out_format=json >/dev/null 2>&1
during=$(loadavg)
stop_loops
python3 - "$json" "$(bench_dir)" "$before" "$busy" "$during" <<'PY'
import statistics, sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
busy = int(sys.argv[4])
if busy:
    print(f"{busy} busy processes running throughout")
else:
    for name, what in [("BM_DeleteEntries100kOf1M", "delete 100,000 of 1,000,000 entries"),
                       ("BM_MoveEntries100kOf1M", "move 100,000 of 1,000,000 entries"),
                       ("BM_MoveEntries100kOntoTwins", "move 100,000 onto a twin each (Overwrite all)")]:
        print(bs.summary(what, bs.pairs(bs.named(runs, name)), "bare cp", "<= 2x"))
both = bs.named(runs, "BM_DeleteEntriesThreadedAndPlain")
print(bs.summary("delete, threads as free", bs.pairs(both), "bare cp"))
print(bs.summary("delete, one plain pass", bs.pairs(both, ours="plain_ms"), "bare cp"))
print(bs.summary("delete, threads as free", [(b["ours_ms"], b["plain_ms"]) for b in both], "the plain pass",
                 "not much above 1x"))
print(f"load average: {sys.argv[3]} before, {sys.argv[5]} at the end of the runs, {bs.loadavg()} after")
PY
