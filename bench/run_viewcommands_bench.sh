#!/usr/bin/env bash
# Deletes in the document window on a 1,000,000-entry working file (50,000
# folders, a tenth of them below one top folder "Tenth"), from the command
# until the window is free again (command, refresh of tree and list, any sort
# it starts, also on worker threads), each in pairs with a bare cp of the
# catalog (goal: median within 3x):
#   folder delete of "Tenth" (10% of the entries), also on the same entries in
#   10,000 folders (goal: the same cost for both shapes)
#   entry delete of the 100,000 rows of the sub-view of "Tenth"
# With "4m" as the third argument, the folder delete runs instead on
# 4,000,000 entries in 200,000 and in 40,000 folders (catalogs of about
# 750 MB, made on the first run).
# usage: bench/run_viewcommands_bench.sh [build-folder] [pairs] [4m]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
large=${3:-}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_viewcommands)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
if [ "$large" = 4m ]; then
  run_benchmarks "$bin" "$json" "$reps" --benchmark_filter=BM_FolderDeleteInWindow4M
  python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
many = bs.pairs(bs.named(runs, "BM_FolderDeleteInWindow4M/200000/4000000"))
few = bs.pairs(bs.named(runs, "BM_FolderDeleteInWindow4M/40000/4000000"))
print(bs.summary("folder delete in the window, 4,000,000 entries in 200,000 folders", many, "bare cp"))
print(bs.summary("  the same in 40,000 folders", few, "bare cp"))
print(bs.summary("  200,000 folders against 40,000 (goal: the same cost)",
                 bs.PairList([(a[0], b[0]) for a, b in zip(many, few)]), "40,000 folders", "1x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
  exit 0
fi
run_benchmarks "$bin" "$json" "$reps" --benchmark_filter=-BM_FolderDeleteInWindow4M
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
folder = bs.named(runs, "BM_FolderDeleteInWindow/50000/1000000")
print(bs.summary("folder delete in the window (10% of the entries), until free", bs.pairs(folder), "bare cp",
                 "<= 3x"))
fewer = bs.named(runs, "BM_FolderDeleteInWindow/10000/1000000")
print(bs.summary("  the same in 10,000 folders", bs.pairs(fewer), "bare cp", "<= 3x"))
entry = bs.named(runs, "BM_EntryDeleteInWindow")
print(bs.summary(f"entry delete in the window ({entry[0]['rows_deleted']:.0f} rows), until free", bs.pairs(entry),
                 "bare cp", "<= 3x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
