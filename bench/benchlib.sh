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
