#pragma once
#include "program/core.h"

#include <QElapsedTimer>

namespace zuv {

// Keeps the core's ProgressValue current and calls the progress report
// (reportProgress) at most every 100 ms, however often the value moves: a run
// over a million lines would otherwise spend its time drawing the status bar.
class ProgressThrottle {
 public:
  static constexpr qint64 kIntervalMs = 100;
  explicit ProgressThrottle(Core& core) : core_(core) {}
  ~ProgressThrottle() { finish(); }

  void start(qint64 max) {
    core_.ProgressMax = max;
    core_.ProgressValue = 0;
    clock_.start();
    running_ = true;
  }
  void set(qint64 value) {
    core_.ProgressValue = value;
    if (clock_.elapsed() >= kIntervalMs) {
      core_.reportProgress();
      clock_.restart();
    }
  }
  // ProgressValue back to 0 (the end of every long operation).
  void finish() {
    if (!running_) return;
    running_ = false;
    core_.ProgressValue = 0;
  }

 private:
  Core& core_;
  QElapsedTimer clock_;
  bool running_ = false;
};

}  // namespace zuv
