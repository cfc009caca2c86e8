#pragma once
// Benchmarks that set our time beside a plain tool's, pair by pair (apart
// from benchfiles.h, which programs without Google Benchmark use too).
#include "benchfiles.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace zuvbench {

inline double MsOf(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The pairs of a benchmark: each iteration adds ours and the reference's run
// on the same data, timed one right after the other. Reported as the
// counters ours_ms and ref_ms (the means over the iterations of a
// repetition; the run scripts use one iteration per repetition, so each
// repetition is one pair), with what the runs met (RunContextNow, taken
// right after ours): threads, allowed (processors in the affinity mask),
// quota, busy, runnable and load1.
class Pairs {
 public:
  void add(double oursMs, double refMs) {
    const RunContext c = RunContextNow();
    ours_ += oursMs;
    ref_ += refMs;
    threads_ += c.threads;
    allowed_ += c.allowed;
    quota_ += c.quota;
    busy_ += c.busy;
    runnable_ += c.runnable;
    load_ += c.load1;
    ++n_;
    failed_ = failed_ || refMs < 0;
  }
  void report(benchmark::State& state) const {
    if (failed_) state.SkipWithError("the reference tool failed");
    if (n_ == 0) return;
    state.counters["ours_ms"] = ours_ / n_;
    state.counters["ref_ms"] = ref_ / n_;
    state.counters["threads"] = threads_ / n_;
    state.counters["allowed"] = allowed_ / n_;
    state.counters["quota"] = quota_ / n_;
    state.counters["busy"] = busy_ / n_;
    state.counters["runnable"] = runnable_ / n_;
    state.counters["load1"] = load_ / n_;
  }

 private:
  double ours_ = 0, ref_ = 0, threads_ = 0, allowed_ = 0, quota_ = 0, busy_ = 0, runnable_ = 0, load_ = 0;
  int n_ = 0;
  bool failed_ = false;
};

}  // namespace zuvbench
