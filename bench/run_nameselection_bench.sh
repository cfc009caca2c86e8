#!/usr/bin/env bash
# Selecting by rule in a folder of 1,000,000 entries, as the user does it, beside
# grep -c over the same working file:
#   open the "Entry Name Selection" dialog, run a rule with "Add to selection",
#   close it (the document's list takes the selection)     (target: under 2 s)
# for three rules on an unselected list and one on a list where every third
# row is selected already.
# with the three parts on their own: opening, the rule (filter and selection
# list shown), closing (the selection put on the document's list and shown);
# and, with every third row selected, one repaint and one scroll by a page of
# the list in each of its four styles.
# usage: bench/run_nameselection_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# Each figure is the best of several runs, for ours and for grep alike: the
# machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
bin=$build/bench/bench_nameselection
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
work=$dir/nameselection-home/Document\ 1.tmp

source "$(dirname "$0")/benchlib.sh"
grep_ms=$(best_ms 5 "grep -c -i winter '$work' >/dev/null || true")

python3 - "$json" "$grep_ms" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
grep = float(sys.argv[2])
print(f"grep -c -i winter over the working file: {grep:.0f} ms")
for arg, label in (("0", "Contains winter over <ANYTHING>"), ("1", "Contains a word no row holds over <ANYTHING>"),
                   ("2", "Is More Than 4000000 on Size"),
                   ("3", "Contains winter over <ANYTHING>, every third row selected before")):
    r = [b for b in runs if b["name"].startswith(f"BM_SelectByRule/{arg}/")]
    best = min(r, key=lambda b: b["real_time"] * scale[b["time_unit"]])
    t = best["real_time"] * scale[best["time_unit"]]
    print(f"select by rule, {label}: {t:.0f} ms (open {best['open_ms']:.0f}, rule {best['filter_ms']:.0f}, "
          f"close {best['apply_ms']:.0f}, of it the list shown {best['apply_paint_ms']:.0f}) for {int(best['rows'])} rows, {int(best['selected'])} selected, "
          f"{t / grep:.1f}x grep (target < 2000 ms)")
for arg, label in (("3", "report"), ("0", "large icons"), ("1", "small icons"), ("2", "list")):
    r = [b for b in runs if b["name"].startswith(f"BM_RepaintScattered/{arg}/")]
    if not r:
        continue
    repaint = min(b["repaint_ms"] for b in r)
    scroll = min(b["scroll_ms"] for b in r)
    print(f"every third row selected, {label} style: one repaint of the list {repaint:.1f} ms, "
          f"one scroll by a page {scroll:.1f} ms ({repaint / grep:.2f}x grep)")
PY
