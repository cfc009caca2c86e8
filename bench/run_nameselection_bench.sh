#!/usr/bin/env bash
# Selecting by rule in a folder of 1,000,000 entries, as the user does it, in
# pairs with grep -c -i winter over the same working file (grep's output goes
# to a file: written to /dev/null, GNU grep stops at the first match):
#   open the "Entry Name Selection" dialog, run a rule with "Add to selection",
#   close it (the document's list takes the selection)     (goal: under 2 s)
# for three rules on an unselected list and one on a list where every third
# row is selected already, with the three parts on their own: opening, the
# rule (filter and selection list shown), closing (the selection put on the
# document's list and shown); and, with every third row selected, one
# repaint and one scroll by a page of the list in each of its four styles.
# usage: bench/run_nameselection_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_nameselection)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"

python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import statistics, sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
for arg, label in (("0", "Contains winter over <ANYTHING>"), ("1", "Contains a word no row holds over <ANYTHING>"),
                   ("2", "Is More Than 4000000 on Size"),
                   ("3", "Contains winter over <ANYTHING>, every third row selected before")):
    r = bs.named(runs, f"BM_SelectByRule/{arg}")
    med = lambda key: statistics.median(b[key] for b in r)
    print(bs.summary(f"select by rule, {label}", bs.pairs(r), "grep -c -i winter", "under 2000 ms"))
    print(f"  parts (medians): open {med('open_ms'):.0f}, rule {med('filter_ms'):.0f}, close {med('apply_ms'):.0f} "
          f"(of it the list shown {med('apply_paint_ms'):.0f}) ms; {int(r[0]['rows'])} rows, {int(r[0]['selected'])} selected")
for arg, label in (("3", "report"), ("0", "large icons"), ("1", "small icons"), ("2", "list")):
    r = bs.named(runs, f"BM_RepaintScattered/{arg}")
    if not r:
        continue
    b = r[0]
    print(f"every third row selected, {label} style: one repaint of the list {b['repaint_min_ms']:.1f} / "
          f"{b['repaint_median_ms']:.1f} ms, one scroll by a page {b['scroll_min_ms']:.1f} / {b['scroll_median_ms']:.1f} ms "
          "(min / median of 7)")
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
