#!/usr/bin/env bash
# Deletes in the document window on a 1,000,000-entry working file (50,000
# folders, a tenth of them below one top folder "Tenth"), from the command
# until the window is free again (command, refresh of tree and list, any sort
# it starts, also on worker threads), each in pairs with a bare cp of the
# catalog (goal: median within 3x):
#   folder delete of "Tenth" (10% of the entries), also on the same entries in
#   10,000 folders (goal: the same cost for both shapes)
#   entry delete of the 100,000 rows of the sub-view of "Tenth"
# usage: bench/run_viewcommands_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_viewcommands)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
folder = bs.named(runs, "BM_FolderDeleteInWindow/50000")
print(bs.summary("folder delete in the window (10% of the entries), until free", bs.pairs(folder), "bare cp",
                 "<= 3x"))
fewer = bs.named(runs, "BM_FolderDeleteInWindow/10000")
print(bs.summary("  the same in 10,000 folders", bs.pairs(fewer), "bare cp", "<= 3x"))
entry = bs.named(runs, "BM_EntryDeleteInWindow")
print(bs.summary(f"entry delete in the window ({entry[0]['rows_deleted']:.0f} rows), until free", bs.pairs(entry),
                 "bare cp", "<= 3x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
