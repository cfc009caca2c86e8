#!/usr/bin/env bash
# Name selection and export figures on the 1,000,000-entry catalog in 50,000
# folders, beside cp of the same file:
#   a name selection filter run over every entry              (target: under 2 s)
#   the export part rewritten by "all", "optimize", "new"      vs  cp  (target: within 3x)
# usage: bench/run_exchange_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# Each figure is the best of several runs, for ours and for cp alike: the
# machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
bin=$build/bench/bench_exchange
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json" "$dir/cp-test.zuv"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
src=$dir/search-1m.zuv

source "$(dirname "$0")/benchlib.sh"
cp_ms=$(best_ms 5 "rm -f '$dir/cp-test.zuv'; cp '$src' '$dir/cp-test.zuv'")

python3 - "$json" "$cp_ms" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
def best(name):
    r = [b for b in runs if b["name"].split("/real_time")[0] == name]
    return min(b["real_time"] * scale[b["time_unit"]] for b in r), r[0]
cp = float(sys.argv[2])
for args, label in (("1/0", "add, Contains over <ANYTHING>"), ("2/0", "remove, Contains over <ANYTHING>"),
                    ("3/0", "swap, Contains over <ANYTHING>"), ("1/1", "add, Is More Than on Size")):
    t, r = best(f"BM_NameSelection/{args}")
    print(f"name selection {label}: {t:.0f} ms for {int(r['rows'])} rows, {int(r['selected'])} selected (target < 2000 ms)")
for arg, label in (("0", "all"), ("1", "optimize"), ("2", "new")):
    t, _ = best(f"BM_ExportMode/{arg}")
    print(f"export \"{label}\": {t:.0f} ms, cp {cp:.0f} ms, ratio {t / cp:.2f} (target <= 3)")
PY
