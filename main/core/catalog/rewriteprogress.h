#pragma once
#include "program/core.h"

#include <algorithm>

namespace zuv {

// The progress report: a few hundred steps per run, not one per line.
class RewriteProgress {
 public:
  RewriteProgress(Core& core, qint64 size, int passes) : core_(core), passes_(passes), size_(size) {
    core_.ProgressMax = size + 1;
    core_.ProgressValue = 0;
    step_ = std::max<qint64>(size / 256, 1 << 16);
  }
  void at(int pass, qint64 offset) {
    if (offset < next_) return;
    next_ = offset + step_;
    core_.ProgressValue = (qint64(pass) * size_ + offset) / passes_;
    core_.reportProgress();
  }
  void startPass() { next_ = 0; }

 private:
  Core& core_;
  int passes_;
  qint64 size_;
  qint64 step_ = 1;
  qint64 next_ = 0;
};

}  // namespace zuv
