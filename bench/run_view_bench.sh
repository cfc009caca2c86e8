#!/usr/bin/env bash
# Document view figures on a 1,000,000-entry catalog (50,000 folders below one
# top folder), each in pairs with the plain tool on the same file (a bare cp
# into a fresh name; grep and wc with their output in a file, so that they
# read everything):
#   opening (copy, tree, first folder listed)   vs  cp        (goal: median within 3x)
#   opening as the program does it (copy made while the same bytes are
#   indexed; the window is blocked this long)  vs  cp        (goal: median within 2x)
#   the copy to the working file alone          vs  cp
#   the real zuv started with the catalog on its command line, from the
#   start until it has shown the document and ended again
#                                              vs  cp        (goal: 0.3 s + 2x cp)
#   showing one folder                          vs  grep -c   (goal: less)
#   the sub-view of the top folder (all rows)   vs  wc -l     (goal: median within 3x)
#   resident memory after listing all rows      vs  file size (goal: under 2x)
#   sorting the full list by a column                         (goal: under 2 s)
# usage: bench/run_view_bench.sh [build-folder] [pairs]   (a Release or RelWithDebInfo build)
# The minimum and the median of the pairs are printed with the load average.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
source "$(dirname "$0")/benchlib.sh"
bin=$(bench_program "$build" bench_documentview)
json=$(mktemp)
memjson=$(mktemp)
cli=$(mktemp -d)
trap 'rm -rf "$json" "$memjson" "$cli"' EXIT
before=$(loadavg)
run_benchmarks "$bin" "$json" "$reps"
# The memory figure in a process of its own: the others leave their
# documents' memory behind, which is no part of one catalog's list.
"$bin" --benchmark_filter='^BM_SubViewTopFolder/' --benchmark_out="$memjson" --benchmark_out_format=json >/dev/null 2>&1
cat=$dir/view-1m.zuv

# The command line: a program folder of its own, no first-start question.
# zuv is asked to end (SIGTERM) as soon as its working copy exists; it ends
# only after the catalog is shown, so the time from the start to its end
# holds the whole opening, plus start-up and shutdown. Each run is followed
# by a bare cp of the catalog; the same with a catalog of one entry shows
# what start-up and shutdown alone take.
zuv=$build/bin/zuv
mkdir -p "$cli/home" "$cli/config" "$cli/data" "$cli/runtime"
chmod 700 "$cli/runtime"
printf 'FIRSTSTART=no\r\n' >"$cli/home/zuv.ini"
"$build/bench/zuv-gencatalog" 1 1 "$cli/tiny.zuv" >/dev/null 2>&1 || { echo "cannot make the tiny catalog" >&2; exit 1; }
cli_once() {
  local catalog=$1 s e pid
  rm -f "$cli/home/Document "*.tmp
  sync
  s=$EPOCHREALTIME
  ZUV_HOME=$cli/home QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$cli/config XDG_DATA_HOME=$cli/data \
    XDG_RUNTIME_DIR=$cli/runtime "$zuv" "$catalog" >/dev/null 2>&1 &
  pid=$!
  while [ ! -e "$cli/home/Document 1.tmp" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  e=$EPOCHREALTIME
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.1f", (e - s) * 1000 }'
}
if [ -x "$zuv" ]; then
  for _ in $(seq "$reps"); do
    echo "$(cli_once "$cat") $(bare_cp_ms "$cat" "$dir/view-cli-cp.zuv")" >>"$cli/big"
    echo "$(cli_once "$cli/tiny.zuv") $(bare_cp_ms "$cat" "$dir/view-cli-cp.zuv")" >>"$cli/tiny"
  done
fi

python3 - "$json" "$(bench_dir)" "$before" "$cli" "$memjson" <<'PY'
import os, statistics, sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
runs = bs.load(sys.argv[1])
cli = sys.argv[4]
alone = bs.named(bs.load(sys.argv[5]), "BM_SubViewTopFolder")
pairs = lambda name: bs.pairs(bs.named(runs, name))
print(bs.summary("open (copy, tree, first folder)", pairs("BM_OpenDocument"), "bare cp", "<= 3x"))
print(bs.summary("open as the program does (window blocked)", pairs("BM_OpenCatalog"), "bare cp", "<= 2x"))
print(bs.summary("of it the copy to the working file", pairs("BM_CopyToWorkingFile"), "bare cp"))
def read_pairs(path):
    return [tuple(map(float, l.split())) for l in open(path) if l.strip()] if os.path.exists(path) else []
big, tiny = read_pairs(os.path.join(cli, "big")), read_pairs(os.path.join(cli, "tiny"))
if big:
    cp = statistics.median(p[1] for p in big)
    print(bs.summary("zuv <catalog> from the start until shown and ended", big, "bare cp",
                     f"<= 300 ms + 2 x cp = {300 + 2 * cp:.0f} ms"))
    print("  " + bs.single("with one entry (start-up and shutdown alone)", [p[0] for p in tiny]))
print(bs.summary("show one folder", pairs("BM_ShowOneFolder"), "grep -c 00012345", "< 1x"))
sub = bs.named(runs, "BM_SubViewTopFolder")
print(bs.summary(f"sub-view of the top folder, {int(sub[0]['rows'])} rows", bs.pairs(sub), "wc -l", "<= 3x"))
print(bs.summary("  the first after opening", pairs("BM_SubViewTopFolderFirst"), "wc -l"))
s = alone[-1]
print(f"resident memory after it (a process of its own): {s['rss_MB']:.0f} MB, peak {s['peak_rss_MB']:.0f} MB; "
      f"file {s['file_MB']:.0f} MB; peak ratio {s['peak_rss_MB'] / s['file_MB']:.2f} (goal: < 2)")
for column in sorted({b['run_name'].split('/')[1] for b in runs if b['run_name'].startswith('BM_SortSubViewByColumn')},
                     key=int):
    r = bs.named(runs, f"BM_SortSubViewByColumn/{column}")
    print(bs.single(f"sort 1,000,000 rows by column {column}", [bs.real_ms(b) for b in r], "< 2000 ms") +
          f", peak memory {max(b['peak_rss_MB'] for b in r):.0f} MB")
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
