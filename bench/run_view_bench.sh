#!/usr/bin/env bash
# Document view figures against the plain tools on the same 1,000,000-entry
# catalog (50,000 folders below one top folder):
#   opening (copy, tree, first folder listed)   vs  cp        (target: within 3x)
#   opening as the program does it (copy made while the same bytes are
#   indexed; the window is blocked this long)  vs  cp        (target: within 2x)
#   the real zuv started with the catalog on its command line, from the
#   start until it has shown the document and ended again
#                                              vs  0.3 s + 2x cp
#   showing one folder                          vs  grep -c   (target: less)
#   the sub-view of the top folder (all rows)   vs  wc -l     (target: within 3x)
#   resident memory after listing all rows      vs  file size (target: under 2x)
#   sorting the full list by a column                         (target: under 2 s)
# usage: bench/run_view_bench.sh [build-folder]   (a Release or RelWithDebInfo build)
# Each figure is the best of several runs, for ours and for the tools alike:
# the machine may be busy with other work.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
dir=$ZUV_BENCH_DIR
bin=$build/bench/bench_documentview
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
cli=$(mktemp -d)
trap 'rm -rf "$json" "$dir/cp-test.zuv" "$cli"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
cat=$dir/view-1m.zuv
work=$dir/view-home/Document\ 1.tmp

source "$(dirname "$0")/benchlib.sh"
cp_ms=$(best_ms 5 "rm -f '$dir/cp-test.zuv'; cp '$cat' '$dir/cp-test.zuv'")
grep_ms=$(best_ms 5 "grep -c 00012345 '$work' >/dev/null || true")
wc_ms=$(best_ms 5 "wc -l '$work' >/dev/null")

# The command line: a program folder of its own, no first-start question.
# zuv is asked to end (SIGTERM) as soon as its working copy exists; it ends
# only after the catalog is shown, so the time from the start to its end
# holds the whole opening, plus start-up and shutdown. The same with a
# catalog of one entry shows what start-up and shutdown alone take.
zuv=$build/bin/zuv
mkdir -p "$cli/home" "$cli/config" "$cli/data" "$cli/runtime"
chmod 700 "$cli/runtime"
printf 'FIRSTSTART=no\r\n' >"$cli/home/zuv.ini"
"$build/bench/zuv-gencatalog" 1 1 "$cli/tiny.zuv" >/dev/null 2>&1 || { echo "cannot make the tiny catalog" >&2; exit 1; }
cli_ms() {
  local catalog=$1 best="" s e t pid
  for _ in 1 2 3 4 5; do
    rm -f "$cli/home/Document "*.tmp
    s=$EPOCHREALTIME
    ZUV_HOME=$cli/home QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$cli/config XDG_DATA_HOME=$cli/data \
      XDG_RUNTIME_DIR=$cli/runtime "$zuv" "$catalog" >/dev/null 2>&1 &
    pid=$!
    while [ ! -e "$cli/home/Document 1.tmp" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    e=$EPOCHREALTIME
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}
if [ -x "$zuv" ]; then
  cli_big=$(cli_ms "$cat")
  cli_tiny=$(cli_ms "$cli/tiny.zuv")
else
  cli_big=0 cli_tiny=0
fi

python3 - "$json" "$cp_ms" "$grep_ms" "$wc_ms" "$cli_big" "$cli_tiny" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
def best(prefix):
    r = [b for b in runs if b["name"].startswith(prefix)]
    return min(b["real_time"] * scale[b["time_unit"]] for b in r), r
cp, grep, wc, cli_big, cli_tiny = map(float, sys.argv[2:7])
open_ms, _ = best("BM_OpenDocument")
catalog_ms, _ = best("BM_OpenCatalog")
copy_ms, _ = best("BM_CopyToWorkingFile")
folder_ms, _ = best("BM_ShowOneFolder")
first_ms, _ = best("BM_SubViewTopFolderFirst")
sub_ms, subs = best("BM_SubViewTopFolder/")
print(f"open (copy, tree, first folder): {open_ms:.0f} ms, of which the copy {copy_ms:.0f} ms; cp: {cp:.0f} ms; "
      f"ratio {open_ms / cp:.2f} (target <= 3), without the copy {(open_ms - copy_ms) / cp:.2f}")
print(f"open as the program does (window blocked): {catalog_ms:.0f} ms; cp: {cp:.0f} ms; "
      f"ratio {catalog_ms / cp:.2f} (target <= 2)")
if cli_big > 0:
    print(f"zuv <catalog> from the start until shown and ended: {cli_big:.0f} ms (one entry: {cli_tiny:.0f} ms); "
          f"target 300 ms + 2 x cp = {300 + 2 * cp:.0f} ms")
print(f"show one folder: {folder_ms:.1f} ms; grep -c: {grep:.0f} ms; ratio {folder_ms / grep:.3f} (target < 1)")
print(f"sub-view of the top folder, 1,000,000 rows: {sub_ms:.0f} ms (first after opening: {first_ms:.0f} ms); "
      f"wc -l: {wc:.0f} ms; ratio {sub_ms / wc:.2f} (first {first_ms / wc:.2f}) (target <= 3)")
s = subs[0]
print(f"resident memory after it: {s['rss_MB']:.0f} MB, peak {s['peak_rss_MB']:.0f} MB; file {s['file_MB']:.0f} MB; "
      f"peak ratio {s['peak_rss_MB'] / s['file_MB']:.2f} (target < 2)")
for b in sorted({b['name'].split('/')[1] for b in runs if b['name'].startswith('BM_SortSubViewByColumn')}, key=int):
    ms, r = best(f"BM_SortSubViewByColumn/{b}/")
    print(f"sort 1,000,000 rows by column {b}: {ms:.0f} ms (target < 2000), peak memory {r[0]['peak_rss_MB']:.0f} MB")
PY
