#!/usr/bin/env bash
# Catalog core figures against the plain tools on the same files:
#   reading all entry lines of a 1,000,000-entry catalog   vs  wc -l   (target: within 2x)
#   AddEntry with the duplicate check, 100,000 into 1M                 (target: under 10 s)
#   merging two 500,000-entry catalogs                      vs  cat a b > c (target: within 3x)
# usage: bench/run_core_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# The catalogs are generated once into $ZUV_BENCH_DIR (default /tmp/zuv-bench).
# Each figure is the best of several runs, for ours and for the tools alike:
# the machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
mkdir -p "$dir"
for b in zuv-gencatalog bench_readentries bench_addentry bench_merge; do
  [ -x "$build/bench/$b" ] || { echo "missing $build/bench/$b (build in Release or RelWithDebInfo)" >&2; exit 1; }
done

gen() { [ -f "$dir/$1" ] || "$build/bench/zuv-gencatalog" "$2" "$3" "$dir/$1" "$4"; }
gen read-1m.zuv 1000000 10000 1
gen merge-a.zuv 500000 5000 2
gen merge-b.zuv 500000 5000 3

# Best wall time in ms of a shell command over n runs.
source "$(dirname "$0")/benchlib.sh"

# Best real time in ms of one benchmark over its repetitions.
bench_ms() {
  local bin=$1 filter=$2 reps=$3 json
  json=$(mktemp)
  "$build/bench/$bin" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
  python3 - "$json" <<'EOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
print("%.1f" % min(b["real_time"] * scale[b["time_unit"]] for b in runs))
EOF
  rm -f "$json"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cat "$dir/read-1m.zuv" "$dir/merge-a.zuv" "$dir/merge-b.zuv" >/dev/null  # warm the page cache

wc_ms=$(best_ms 5 "wc -l '$dir/read-1m.zuv' >/dev/null")
read_ms=$(bench_ms bench_readentries 'BM_ReadAllEntryLines/' 5)
index_ms=$(bench_ms bench_readentries 'BM_BuildEntryIndex' 3)
echo "read all entry lines, 1M entries ($(stat -c %s "$dir/read-1m.zuv") bytes): ${read_ms} ms;" \
     "wc -l: ${wc_ms} ms; ratio $(ratio "$read_ms" "$wc_ms") (target <= 2)"
echo "build the entry identity index of it: ${index_ms} ms"

add_ms=$(bench_ms bench_addentry 'BM_AddEntry100kInto1M' 3)
echo "AddEntry with duplicate check, 100,000 into 1,000,000: $(awk -v m="$add_ms" 'BEGIN { printf "%.2f", m / 1000 }') s" \
     "(target < 10 s)"

cat_ms=$(best_ms 5 "cat '$dir/merge-a.zuv' '$dir/merge-b.zuv' > '$dir/cat-out.zuv'")
rm -f "$dir/cat-out.zuv"
merge_ms=$(bench_ms bench_merge 'BM_ImportCatalog500kInto500k' 5)
echo "merge 500,000 into 500,000: ${merge_ms} ms; cat a b > c: ${cat_ms} ms;" \
     "ratio $(ratio "$merge_ms" "$cat_ms") (target <= 3)"
