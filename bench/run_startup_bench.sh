#!/usr/bin/env bash
# zuv's start-up under a real X server (Xvfb with openbox) with a catalog of
# one entry on the command line, up to the first input it answers: a click
# on the File menu sent the moment the main window is mapped, answered when
# the menu opens (goal: median within 1.5x of the reference). Beside it, in
# pairs, the plainest Qt program with a main window and a File menu
# (zuv-emptywindow) on the same display, clicked the same way. The time to
# the map of the main window is printed as well.
# usage: bench/run_startup_bench.sh [build-folder] [pairs] [display]
#   (default display :97; Xvfb, openbox and the X11 and XTEST headers are
#   needed). A display that is running already is used as it is, window
#   manager and all.
# The times are taken by zuv-inputwatch, which watches the display's maps
# from before the start and clicks through XTEST (xdotool search --sync looks
# only every half second and cannot measure this). Each program ends with
# SIGTERM once its menu has opened.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-9}
display=${3:-:97}
for b in "$build/bench/zuv-inputwatch" "$build/bench/zuv-emptywindow" "$build/bin/zuv" "$build/bench/zuv-gencatalog" "$build/bench/zuv-runcontext"; do
  [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }
done
source "$(dirname "$0")/benchlib.sh"

work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
start_display "$display" "$work"
zuv_home "$work"
"$build/bench/zuv-gencatalog" 1 1 "$work/tiny.zuv" >/dev/null 2>&1
run_zuv() {
  rm -f "$ZUV_HOME/Document "*.tmp
  "$build/bench/zuv-inputwatch" start "ZUV " 20000 "$build/bin/zuv" "$work/tiny.zuv"
}
run_empty() { "$build/bench/zuv-inputwatch" start "Empty window" 20000 "$build/bench/zuv-emptywindow"; }

before=$(loadavg)
run_zuv >/dev/null && run_empty >/dev/null  # the first start of each reads its files from the disk
results=$work/pairs
for _ in $(seq "$pairs"); do
  # zuv's map and first input, the reference's map and first input, and
  # what the pair met (zuv-runcontext, taken before it)
  context="$("$build/bench/zuv-runcontext")"
  echo "$(run_zuv) $(run_empty) $context" >>"$results"
done
python3 - "$results" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
print(bs.summary("zuv start-up until it answers a click on File (one-entry catalog)",
                 bs.context_pairs([[r[1], r[3]] + r[4:] for r in rows]),
                 "the plainest Qt main window, the same click", "<= 1.5x"))
print(bs.summary("  until its main window is mapped", bs.context_pairs([[r[0], r[2]] + r[4:] for r in rows]),
                 "the plainest Qt main window"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
