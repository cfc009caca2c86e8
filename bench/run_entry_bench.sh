#!/usr/bin/env bash
# Entry command figures on a working file of 1,000,000 entries (10,000
# folders), 100,000 selected rows spread over every folder, against cp of the
# same working file, measured in the same run:
#   deleting the rows                                  vs cp (target: within 3x)
#   moving them into one folder                        vs cp (target: within 3x)
#   moving them onto a twin each ("Overwrite all")     vs cp
# usage: bench/run_entry_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# The catalog is generated once into $ZUV_BENCH_DIR (default /tmp/zuv-bench).
# Each figure is the best of the repetitions, for ours and for cp alike: the
# machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
bin=$build/bench/bench_entryops
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
best = {}
for b in runs:
    name = b["run_name"].split("/")[0]
    t = b["real_time"] * scale[b["time_unit"]]
    best[name] = min(best.get(name, t), t)
cp = best["BM_CpOfTheWorkingFile"]
print("cp of the working file: %.0f ms" % cp)
for name, what in [("BM_DeleteEntries100kOf1M", "delete 100,000 of 1,000,000 entries"),
                   ("BM_MoveEntries100kOf1M", "move 100,000 of 1,000,000 entries"),
                   ("BM_MoveEntries100kOntoTwins", "move 100,000 onto a twin each (Overwrite all)")]:
    print("%s: %.0f ms, %.2f x cp" % (what, best[name], best[name] / cp))
PY
