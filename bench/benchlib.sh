# Shared by the bench/run_*.sh scripts (sourced).
# The load average of the last 1, 5 and 15 minutes: printed beside the
# figures, which mean little on a busy machine.
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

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
