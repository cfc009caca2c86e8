#!/usr/bin/env bash
# The rewrites on the cores the program is given: every row twice, first
# with ours and the reference pinned to 4 cores (taskset -c CORES, default
# 4-7) and then on all cores, each figure with the threads ours planned with,
# the machine's runnable threads and the load average beside it (goals: every
# command within 2x a bare cp, within 3x as the user waits for it in the
# window):
#   entry delete, entry move, entry move onto twins ("Overwrite all")  (run_entry_bench.sh)
#   Quillset's catalog update                                           (run_quillset_bench.sh)
#   export "all", "optimize", "new"                                     (run_exchange_bench.sh)
#   folder delete and entry delete in the window, until free            (run_viewcommands_bench.sh)
#   the entry delete in the real zuv, Return until a click is answered  (run_realwindow_bench.sh)
# usage: bench/run_cores_bench.sh [build-folder] [pairs] [cores] [display]
#   (a Release or RelWithDebInfo build; display for the real window, default :97)
# Run it while nothing else runs on the pinned cores (other work may run on
# the others: that is the point of pinning).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-9}
cores=${3:-4-7}
display=${4:-:97}
here=$(cd "$(dirname "$0")" && pwd)
for mode in pinned all; do
  if [ "$mode" = pinned ]; then
    echo "=== ours and the reference pinned to cores $cores (taskset -c $cores)"
    pin=(taskset -c "$cores")
  else
    echo "=== on all $(nproc) cores"
    pin=()
  fi
  for script in run_entry_bench.sh run_quillset_bench.sh run_exchange_bench.sh run_viewcommands_bench.sh; do
    echo "--- $script"
    "${pin[@]}" "$here/$script" "$build" "$pairs"
  done
  echo "--- run_realwindow_bench.sh"
  "${pin[@]}" "$here/run_realwindow_bench.sh" "$build" "$pairs" "$display"
done
