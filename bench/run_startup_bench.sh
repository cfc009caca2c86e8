#!/usr/bin/env bash
# zuv's start-up under a real X server (Xvfb with openbox), from the start of
# the process until its main window is mapped, with a catalog of one entry on
# the command line (goal: median under 300 ms); beside it, in pairs, the
# plainest Qt program with a main window (zuv-emptywindow) on the same display.
# usage: bench/run_startup_bench.sh [build-folder] [pairs] [display]
#   (default display :97; Xvfb, openbox and the X11 headers are needed). A
#   display that is running already is used as it is, window manager and all.
# The time is taken by zuv-mapwatch, which watches the display's maps from
# before the start (xdotool search --sync looks only every half second and
# cannot measure this). Each program ends with SIGTERM once its window is up.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-9}
display=${3:-:97}
for b in "$build/bench/zuv-mapwatch" "$build/bench/zuv-emptywindow" "$build/bin/zuv" "$build/bench/zuv-gencatalog"; do
  [ -x "$b" ] || { echo "missing $b" >&2; exit 1; }
done
source "$(dirname "$0")/benchlib.sh"

work=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
if ! xwininfo -root >/dev/null 2>&1; then
  command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb and openbox are needed" >&2; exit 1; }
  Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  sleep 1
fi

# A program folder of its own: no first-start question, no recovery.
mkdir -p "$work/home" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
printf 'FIRSTSTART=no\r\n' >"$work/home/zuv.ini"
"$build/bench/zuv-gencatalog" 1 1 "$work/tiny.zuv" >/dev/null 2>&1
export ZUV_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
run_zuv() {
  rm -f "$work/home/Document "*.tmp
  "$build/bench/zuv-mapwatch" "ZUV " 20000 "$build/bin/zuv" "$work/tiny.zuv"
}
run_empty() { "$build/bench/zuv-mapwatch" "Empty window" 20000 "$build/bench/zuv-emptywindow"; }

before=$(loadavg)
run_zuv >/dev/null && run_empty >/dev/null  # the first start of each reads its files from the disk
results=$work/pairs
for _ in $(seq "$pairs"); do
  echo "$(run_zuv) $(run_empty)" >>"$results"
done
python3 - "$results" "$(bench_dir)" "$before" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import benchstats as bs
ps = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
print(bs.summary("zuv start-up until the main window is mapped (one-entry catalog)", ps,
                 "the plainest Qt main window", "zuv < 300 ms"))
print(f"load average: {sys.argv[3]} before, {bs.loadavg()} after")
PY
