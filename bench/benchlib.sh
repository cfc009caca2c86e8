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
