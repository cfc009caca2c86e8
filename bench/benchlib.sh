# Shared by the bench/run_*.sh scripts (sourced).
# best_ms N CMD: the best wall time of N runs of CMD, in milliseconds.
best_ms() {
  local n=$1 cmd=$2 best="" s e t
  for _ in $(seq "$n"); do
    s=$EPOCHREALTIME
    bash -c "$cmd"
    e=$EPOCHREALTIME
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

# The load average of the last 1, 5 and 15 minutes: printed beside the
# figures, which mean little on a busy machine.
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# The folder of these scripts (bench/), for benchstats.py.
bench_dir() { cd "$(dirname "${BASH_SOURCE[0]}")" && pwd; }

# one_ms CMD: the wall time of one run of CMD (in bash), in milliseconds.
one_ms() {
  local s e
  s=$EPOCHREALTIME
  bash -c "$1"
  e=$EPOCHREALTIME
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.1f", (e - s) * 1000 }'
}

# bare_cp_ms SRC DST: a bare cp of SRC into the fresh name DST, the least a
# whole-file rewrite costs. The old copy is removed and sync run untimed
# before it (removing costs as much as copying, and earlier dirty pages would
# make cp wait for the disk); the copy is removed again afterwards.
bare_cp_ms() {
  rm -f "$2"
  sync
  one_ms "cp '$1' '$2'"
  rm -f "$2"
  sync
}
