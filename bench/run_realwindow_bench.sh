#!/usr/bin/env bash
# The entry delete as the user waits for it in the real zuv under a real X
# server (Xvfb with openbox): the 99,840 rows of the sub-view of the top
# folder "Tenth" in a catalog of 1,000,000 entries in 50,000 folders, all
# selected, Delete, and on "Are you sure...?" the Return key; timed from the
# key until the window answers a click on its File menu (the menu opens), in
# pairs with a bare cp of the catalog (goal: median within 3x).
# usage: bench/run_realwindow_bench.sh [build-folder] [pairs] [display]
#   (default display :97; Xvfb, openbox, xdotool and the X11 and XTEST
#   headers are needed; a display that runs already is used as it is).
# Each pair starts zuv afresh with the catalog on its command line (a
# program folder of its own, sub-view as the default), selects "Tenth" and
# all its rows with the mouse and keys as a user would, asks for the delete
# and writes the working file out (sync) before the measured key. The key
# and the click are sent and the menu seen by zuv-inputwatch. The catalog is
# the one of bench/run_viewcommands_bench.sh (made by bench_viewcommands on
# its first run). The threads the program plans with, the runnable threads
# and the load average are printed beside the figure; run it pinned to cores
# with taskset before the script (the cores are then those of zuv and of cp).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-7}
display=${3:-:97}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
source "$(dirname "$0")/benchlib.sh"
for b in "$build/bench/zuv-inputwatch" "$build/bin/zuv" "$build/bench/zuv-runcontext"; do
  [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }
done
catalog=$ZUV_BENCH_DIR/folders-1m.zuv
if [ ! -f "$catalog" ]; then
  "$(bench_program "$build" bench_viewcommands)" --benchmark_filter=BM_EntryDeleteInWindow \
    --benchmark_min_time=1x >/dev/null 2>&1 || true
  [ -f "$catalog" ] || { echo "cannot make $catalog" >&2; exit 1; }
fi

work=$(mktemp -d)
zuvpid=""
end_zuv() {
  [ -n "$zuvpid" ] || return 0
  kill -TERM "$zuvpid" 2>/dev/null || true
  wait "$zuvpid" 2>/dev/null || true
  zuvpid=""
}
trap 'end_zuv; stop_display; rm -rf "$work"' EXIT
start_display "$display" "$work"
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 1; }

# wait_for CONDITION...: polls (bounded) until the command succeeds.
wait_for() {
  for _ in $(seq 600); do "$@" && return 0; sleep 0.05; done
  echo "gave up waiting for: $*" >&2
  return 1
}
working_copy_done() { [ "$(stat -c %s "$ZUV_HOME/Document 1.tmp" 2>/dev/null || echo 0)" = "$(stat -c %s "$catalog")" ]; }
window_named() { xdotool search --name "$1" >/dev/null 2>&1; }

# One measured delete: zuv started on the catalog, "Tenth" chosen and its
# rows selected and deleted; the milliseconds from Return to the open menu
# go to the file $1.
delete_once() {
  rm -rf "$work/run"
  zuv_home "$work/run"
  printf 'FIRSTSTART=no\r\nDEFAULTSUBVIEWING=YES\r\n' >"$ZUV_HOME/zuv.ini"
  "$build/bin/zuv" "$catalog" >"$work/zuv.log" 2>&1 &
  zuvpid=$!
  wait_for window_named "^ZUV "
  wait_for working_copy_done
  sleep 1
  # The tree's scroll bar dragged to the end, where "Tenth" sorts last; a
  # click on it shows its sub-view; the rows selected, then Delete. (Places
  # on the screen: the main window maximised by openbox on 1366x768.)
  xdotool mousemove 300 283 mousedown 1 sleep 0.2 mousemove 300 450 sleep 0.2 mousemove 300 700 sleep 0.2 mouseup 1
  sleep 0.5
  xdotool mousemove 66 594 click 1
  sleep 2
  xdotool key ctrl+a
  sleep 1
  xdotool key Delete
  wait_for window_named "^Question$"
  sleep 0.5
  sync
  "$build/bench/zuv-inputwatch" key "ZUV " 60000 Return >"$1"
  local after
  after=$(stat -c %s "$ZUV_HOME/Document 1.tmp")
  end_zuv
  # A tenth of the entries went: the working file lost about a tenth.
  if [ "$after" -ge $(($(stat -c %s "$catalog") * 95 / 100)) ]; then
    echo "the entries were not deleted (see $work/zuv.log)" >&2
    exit 1
  fi
}

before=$(loadavg)
results=$work/pairs
for _ in $(seq "$pairs"); do
  context="$("$build/bench/zuv-runcontext")"
  delete_once "$work/ours"
  echo "$(cat "$work/ours") $(bare_cp_ms "$catalog" "$work/cp.zuv") $context" >>"$results"
done
python3 - "$results" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
ps = bs.context_pairs(rows)
print(bs.summary("entry delete in the real window (99,840 rows of 1,000,000), Return until a click is answered",
                 ps, "bare cp", "<= 3x"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
