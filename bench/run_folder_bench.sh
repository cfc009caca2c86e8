#!/usr/bin/env bash
# Folder command figures on a 1,000,000-entry working file (50,000 folders, a
# tenth of them below one top folder), each in pairs:
#   create, rename, delete (10% of the entries), move   vs  a bare cp of the catalog  (goal: median within 3x)
#   the tree rebuild after a command                     vs  opening the file in a new view (goal: within 1x)
# The delete and the rebuild after it also run on the same entries in 10,000
# folders (goal: the same cost for both shapes).
# usage: bench/run_folder_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_folderops)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
first = bs.named(runs, "BM_CreateFolder")[0]
print(f"working file: {first['file_MB']:.0f} MB, 1,000,000 entries, 50,000 folders")
for name, label in [("BM_CreateFolder", "create a top-level folder"), ("BM_RenameFolder", "rename (5,000 paths)"),
                    ("BM_DeleteFolder/50000", "delete (10% of the entries)"),
                    ("BM_DeleteFolder/10000", "  the same in 10,000 folders"), ("BM_MoveFolder", "move (5,000 paths)")]:
    r = bs.named(runs, name)
    extra = f", {r[0]['entries_removed']:.0f} entries removed" if r[0]["entries_removed"] else ""
    extra += f", {r[0]['folders']:.0f} folders" if name.startswith("BM_DeleteFolder") else ""
    print(bs.summary(label + extra, bs.pairs(r), "bare cp", "<= 3x"))
for name, label in [("BM_RebuildAfterCreate", "after a create"), ("BM_RebuildAfterDelete/50000", "after a delete"),
                    ("BM_RebuildAfterDelete/10000", "after a delete in 10,000 folders")]:
    print(bs.summary(f"tree rebuild and list {label}", bs.pairs(bs.named(runs, name)),
                     "opening the file in a new view", "<= 1x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
