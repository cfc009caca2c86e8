#!/usr/bin/env bash
# Folder command figures against cp on the same 1,000,000-entry working file
# (50,000 folders, a tenth of them below one top folder), in one run:
#   create, rename, delete (10% of the entries), move   vs  cp   (target: within 3x)
#   the tree rebuild after a command                     vs  opening the file in a new view
# usage: bench/run_folder_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# Each figure is the best of several runs, for ours and for cp alike: the
# machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
bin=$build/bench/bench_folderops
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json" "$dir/cp-folders.zuv"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
cat=$dir/folders-1m.zuv

source "$(dirname "$0")/benchlib.sh"
cp_ms=$(best_ms 5 "rm -f '$dir/cp-folders.zuv'; cp '$cat' '$dir/cp-folders.zuv'")

python3 - "$json" "$cp_ms" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
def best(prefix):
    r = [b for b in runs if b["name"].startswith(prefix)]
    return min(b["real_time"] * scale[b["time_unit"]] for b in r), r[0]
cp = float(sys.argv[2])
mb = best("BM_CreateFolder")[1]["file_MB"]
print(f"working file: {mb:.0f} MB, 1,000,000 entries, 50,000 folders; cp: {cp:.0f} ms")
for name, label in [("BM_CreateFolder", "create a top-level folder"), ("BM_RenameFolder", "rename (5,000 paths)"),
                    ("BM_DeleteFolder", "delete (10% of the entries)"), ("BM_MoveFolder", "move (5,000 paths)")]:
    ms, b = best(name)
    extra = f", {b['entries_removed']:.0f} entries removed" if b["entries_removed"] else ""
    print(f"{label}: {ms:.0f} ms; ratio to cp {ms / cp:.2f} (target <= 3){extra}")
open_ms, _ = best("BM_OpenView")
for name, label in [("BM_RebuildAfterCreate", "after a create"), ("BM_RebuildAfterDelete", "after a delete")]:
    ms, _ = best(name)
    print(f"tree rebuild and list {label}: {ms:.0f} ms; opening the file in a new view: {open_ms:.0f} ms; "
          f"ratio {ms / open_ms:.2f} (target <= 1)")
PY
