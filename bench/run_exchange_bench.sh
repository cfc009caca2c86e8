#!/usr/bin/env bash
# Name selection and export figures on the 1,000,000-entry catalog in 50,000
# folders:
#   a name selection filter run over every entry                (goal: under 2 s)
#   the export part rewritten by "all", "optimize", "new", each in pairs
#   with a bare cp of the same catalog                          (goal: median within 2x)
# usage: bench/run_exchange_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_exchange)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
for args, label in (("1/0", "add, Contains over <ANYTHING>"), ("2/0", "remove, Contains over <ANYTHING>"),
                    ("3/0", "swap, Contains over <ANYTHING>"), ("1/1", "add, Is More Than on Size")):
    r = bs.named(runs, f"BM_NameSelection/{args}")
    print(bs.single(f"name selection {label} ({int(r[0]['rows'])} rows, {int(r[0]['selected'])} selected)",
                    [bs.real_ms(b) for b in r], "< 2000 ms"))
for arg, label in (("0", "all"), ("1", "optimize"), ("2", "new")):
    print(bs.summary(f'export "{label}"', bs.pairs(bs.named(runs, f"BM_ExportMode/{arg}")), "bare cp", "<= 2x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
