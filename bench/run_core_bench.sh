#!/usr/bin/env bash
# Catalog core figures, in pairs with the plain tools on the same files:
#   reading all entry lines of a 1,000,000-entry catalog   vs  wc -l         (goal: median within 2x)
#   building the duplicate check's index of it
#   AddEntry with the duplicate check, 100,000 into 1M                       (goal: under 10 s)
#   merging two 500,000-entry catalogs                      vs  cat a b > c  (goal: median within 3x)
#   merging a catalog holding one line of 16, 32 and 64 MB  vs  cat a b > c  (goal: time linear in the line)
# usage: bench/run_core_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The catalogs are generated once into $ZUV_BENCH_DIR (default /tmp/zuv-bench).
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
for b in bench_readentries bench_addentry bench_merge; do
  [ -x "$build/bench/$b" ] || { echo "missing $build/bench/$b (build in Release or RelWithDebInfo)" >&2; exit 1; }
done
source "$(dirname "$0")/benchlib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
before=$(loadavg)
run() {  # binary, filter, repetitions
  "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions="$3" \
    --benchmark_out="$out/$1.json" --benchmark_out_format=json >/dev/null 2>&1
}
run bench_readentries 'BM_ReadAllEntryLines/|BM_BuildEntryIndex' "$reps"
run bench_addentry 'BM_AddEntry100kInto1M' 3
run bench_merge 'BM_ImportCatalog500kInto500k|BM_ImportCatalogWithALongLine' "$reps"

python3 - "$out" "$(bench_dir)" "$before" <<'PY'
import os, statistics, sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
load = lambda name: bs.load(os.path.join(sys.argv[1], name + ".json"))
read = load("bench_readentries")
lines = bs.named(read, "BM_ReadAllEntryLines")
print(bs.summary(f"read all entry lines, 1,000,000 entries ({int(lines[0]['lines'])} lines)", bs.pairs(lines),
                 "wc -l", "<= 2x"))
print(bs.single("build the entry identity index of it",
                [bs.real_ms(b) for b in bs.named(read, "BM_BuildEntryIndex")]))
print(bs.single("AddEntry with duplicate check, 100,000 into 1,000,000",
                [bs.real_ms(b) for b in bs.named(load("bench_addentry"), "BM_AddEntry100kInto1M/100000")],
                "< 10000 ms"))
print(bs.summary("merge 500,000 into 500,000", bs.pairs(bs.named(load("bench_merge"), "BM_ImportCatalog500kInto500k")),
                 "cat a b > c", "<= 3x"))
per_mb = []
for mb in (16, 32, 64):
    ps = bs.pairs(bs.named(load("bench_merge"), f"BM_ImportCatalogWithALongLine/{mb}"))
    print(bs.summary(f"merge of a catalog holding a {mb} MB line", ps, "cat a b > c"))
    if ps:
        per_mb.append(f"{mb} MB: {statistics.median(p[0] for p in ps) / mb:.2f}")
print("  ours per MB of the line, median ms (linear: about the same for each): " + ", ".join(per_mb))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
