# Shared by the bench/run_*.sh scripts (sourced).
# The load average of the last 1, 5 and 15 minutes: printed beside the
# figures, which mean little on a busy machine.
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# bench_program BUILD NAME: the path of a benchmark program of the build, or
# a message and the end of the script when it was not built.
bench_program() {
  local bin=$1/bench/$2
  [ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
  echo "$bin"
}

# run_benchmarks BIN JSON REPS [ARGS...]: every benchmark of BIN, REPS times
# each, its figures into JSON.
run_benchmarks() {
  "$1" --benchmark_repetitions="$3" --benchmark_out="$2" --benchmark_out_format=json "${@:4}" >/dev/null 2>&1
}

# The folder of these scripts (bench/), for benchstats.py.
bench_dir() { cd "$(dirname "${BASH_SOURCE[0]}")" && pwd; }

# bare_cp_ms SRC DST: a bare cp of SRC into the fresh name DST, the least a
# whole-file rewrite costs, in milliseconds. The old copy is removed and sync
# run untimed before it (removing costs as much as copying, and earlier dirty
# pages would make cp wait for the disk); the copy is removed again
# afterwards. cp is started directly, not through another shell.
bare_cp_ms() {
  local s e
  rm -f "$2"
  sync
  s=$EPOCHREALTIME
  cp "$1" "$2"
  e=$EPOCHREALTIME
  rm -f "$2"
  sync
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.1f", (e - s) * 1000 }'
}

# start_display DISPLAY WORKDIR: Xvfb (1366x768) with openbox on DISPLAY,
# unless that display runs already (then it is used as it is, window manager
# and all). Sets DISPLAY; the caller ends what was started with
# stop_display.
started_display=()
start_display() {
  export DISPLAY=$1
  if xwininfo -root >/dev/null 2>&1; then return 0; fi
  command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb and openbox are needed" >&2; exit 1; }
  Xvfb "$1" -screen 0 1366x768x24 -nolisten tcp >"$2/xvfb.log" 2>&1 &
  started_display+=($!)
  for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
  openbox >"$2/openbox.log" 2>&1 &
  started_display+=($!)
  sleep 1
}
stop_display() {
  local i
  for ((i = ${#started_display[@]} - 1; i >= 0; i--)); do kill "${started_display[$i]}" 2>/dev/null || true; done
  for pid in "${started_display[@]}"; do wait "$pid" 2>/dev/null || true; done
  started_display=()
}

# zuv_home WORKDIR: a program folder of zuv's own below WORKDIR (no
# first-start question, no recovery) and the user folders around it,
# exported for the programs started after it.
zuv_home() {
  mkdir -p "$1/home" "$1/config" "$1/data" "$1/runtime"
  chmod 700 "$1/runtime"
  printf 'FIRSTSTART=no\r\n' >"$1/home/zuv.ini"
  export ZUV_HOME=$1/home XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_RUNTIME_DIR=$1/runtime
}
