#!/usr/bin/env bash
# Search figures on a 1,000,000-entry catalog in 50,000 folders, "Contains"
# over <ANYTHING> without case, each in pairs with the plain tool on the same
# file (grep's output goes to a file: written to /dev/null, GNU grep stops at
# the first match):
#   the search (every line tested), few hits and about 300,000  vs  grep -c -i -F  (goal: median within 2x)
#   the whole run: sresult.tmp, folders resolved, list shown    vs  grep -c -i -F  (goal: median within 4x)
#   the first search after a change of the working file: the preparation
#   when the window is activated and the whole run  vs  grep -c -i -F  (goal: median within 1x)
#   preparing the source (it names the working file; no copy)   vs  a bare cp
#   preparing it again with the working file unchanged                             (goal: no copy)
# usage: bench/run_search_bench.sh [build-folder] [pairs] [entries]   (a Release or RelWithDebInfo build)
# entries: the catalog's size (default 1,000,000, one folder per 20 entries),
# e.g. 4000000 to see that the time grows with the catalog and no faster.
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
if [ -n "${3:-}" ]; then export ZUV_SEARCH_ENTRIES=$3; fi
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_search)
json=$(mktemp)
trap 'rm -f "$json"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"

python3 - "$json" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
for arg, label, word in (("0", "few hits", "thesis_12."), ("1", "many hits", "music")):
    p = bs.named(runs, f"BM_SearchPass/{arg}")
    print(f"{label} ({word}): {int(p[0]['hits'])} entries (grep: {int(p[0]['grep_lines'])} lines)")
    print("  " + bs.summary("search", bs.pairs(p), "grep -c -i -F", "<= 2x"))
    print("  " + bs.summary("whole run in the window", bs.pairs(bs.named(runs, f"BM_SearchWindow/{arg}")),
                            "grep -c -i -F", "<= 4x"))
    print("  " + bs.summary("of it the engine with sresult.tmp and folders",
                            bs.pairs(bs.named(runs, f"BM_SearchEngine/{arg}")), "grep -c -i -F"))
    print("  " + bs.summary("first search after a change (preparation and whole run)",
                            bs.pairs(bs.named(runs, f"BM_FirstSearchAfterChange/{arg}")), "grep -c -i -F", "<= 1x"))
print(bs.summary("preparing the source, first time", bs.pairs(bs.named(runs, "BM_PrepareFirst")), "bare cp"))
again = [bs.real_ms(b) for b in bs.named(runs, "BM_PrepareUnchanged")]
print(bs.single("preparing it again, working file unchanged", again, "no copy"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
