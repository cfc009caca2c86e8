#!/usr/bin/env bash
# Search figures against the plain tools on the same 1,000,000-entry catalog
# in 50,000 folders, "Contains" over <ANYTHING> without case:
#   the search (every line tested), few hits and about 300,000  vs  grep -c -i -F  (target: within 2x)
#   the whole run: sresult.tmp, folders resolved, list shown    vs  grep -c -i -F  (target: within 4x)
#   preparing the source again with the working file unchanged  vs  cp             (target: no copy)
# usage: bench/run_search_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# Each figure is the best of several runs, for ours and for the tools alike:
# the machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
bin=$build/bench/bench_search
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json" "$dir/cp-test.zuv"' EXIT
"$bin" --benchmark_repetitions=5 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
work=$dir/search-home/searchr.tmp

source "$(dirname "$0")/benchlib.sh"
few_ms=$(best_ms 7 "grep -c -i -F 'thesis_12.' '$work' >/dev/null || true")
many_ms=$(best_ms 7 "grep -c -i -F 'music' '$work' >/dev/null || true")
cp_ms=$(best_ms 5 "rm -f '$dir/cp-test.zuv'; cp '$work' '$dir/cp-test.zuv'")
few_n=$(grep -c -i -F 'thesis_12.' "$work" || true)
many_n=$(grep -c -i -F 'music' "$work" || true)

python3 - "$json" "$few_ms" "$many_ms" "$cp_ms" "$few_n" "$many_n" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
def best(name):
    r = [b for b in runs if b["name"].split("/real_time")[0] == name]
    return min(b["real_time"] * scale[b["time_unit"]] for b in r), r[0]
few, many, cp = map(float, sys.argv[2:5])
grep_lines = {"0": int(sys.argv[5]), "1": int(sys.argv[6])}
for arg, label, g in (("0", "few hits", few), ("1", "many hits", many)):
    p, pr = best(f"BM_SearchPass/{arg}")
    w, wr = best(f"BM_SearchWindow/{arg}")
    e, _ = best(f"BM_SearchEngine/{arg}")
    print(f"{label}: {int(pr['hits'])} entries (grep: {grep_lines[arg]} lines); grep -c -i -F {g:.0f} ms")
    print(f"  search {p:.0f} ms, ratio {p / g:.2f} (target <= 2)")
    print(f"  whole run in the window {w:.0f} ms (engine with sresult.tmp and folders {e:.0f} ms), "
          f"ratio {w / g:.2f} (target <= 4)")
first, _ = best("BM_PrepareFirst/iterations:3")
again, _ = best("BM_PrepareUnchanged")
print(f"preparing the source: first {first:.0f} ms (cp {cp:.0f} ms), again unchanged {again:.3f} ms")
PY
