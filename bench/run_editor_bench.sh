#!/usr/bin/env bash
# The entry editor's locked-field run over 100,000 selected entries of a
# 1,000,000-entry catalog and its one rewrite of the working file, against
# cp of the same file in the same iteration (target: within 3x).
# usage: bench/run_editor_bench.sh [build-folder] [repetitions]
#   (a Release or RelWithDebInfo build)
# The machine may be busy with other work: each repetition sets ours beside
# its own cp, and the best and the median of the ratios are printed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-7}
export ZUV_BENCH_DIR=${ZUV_BENCH_DIR:-/tmp/zuv-bench}
bin=$build/bench/bench_editor_locked
[ -x "$bin" ] || { echo "missing $bin (build in Release or RelWithDebInfo)" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bin" --benchmark_repetitions="$reps" --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
best = min(runs, key=lambda b: b["ratio_to_cp"])
median = statistics.median(b["ratio_to_cp"] for b in runs)
ours = best["run_ms"] + best["rewrite_ms"]
print(f"locked-field run over {best['pairs']:.0f} of 1,000,000 entries and its rewrite: {ours:.0f} ms "
      f"(run {best['run_ms']:.0f} ms, rewrite {best['rewrite_ms']:.0f} ms); cp of the working file: "
      f"{best['cp_ms']:.0f} ms; ratio {best['ratio_to_cp']:.2f} (target <= 3), median of {len(runs)} runs {median:.2f}")
PY
