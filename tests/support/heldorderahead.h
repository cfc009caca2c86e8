#pragma once
// Holds the order of all entries made ahead of need at its start, so that a
// test can do things while it would be sorting: the sort waits until the
// test lets it go on, or, should the test itself be held up (by waiting for
// that very sort), until a generous while has passed, so that the fault ends
// as a failure and not as a hang.
#include "catalog/catalogindex.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zuvtest {

class HeldOrderAhead {
 public:
  static constexpr std::chrono::minutes kGenerous{2};

  HeldOrderAhead() {
    zuv::SetOrderAheadHook([this](const zuv::AbortFlag& stop) { hold(stop); });
  }
  ~HeldOrderAhead() {
    letGo();
    zuv::SetOrderAheadHook(nullptr);
  }

  // Waits until the order made ahead has reached the hold.
  bool reached() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, kGenerous, [this] { return reached_; });
  }
  void letGo() {
    std::lock_guard lock(m_);
    letGo_ = true;
    cv_.notify_all();
  }
  // Once the sort has ended: whether the test let it go (rather than the
  // generous while), and whether it had been told to stop by then.
  bool letGoByTest() {
    std::lock_guard lock(m_);
    return letGoByTest_;
  }
  bool stopped() {
    std::lock_guard lock(m_);
    return stopped_;
  }

 private:
  void hold(const zuv::AbortFlag& stop) {
    std::unique_lock lock(m_);
    reached_ = true;
    cv_.notify_all();
    letGoByTest_ = cv_.wait_for(lock, kGenerous, [this] { return letGo_; });
    stopped_ = stop.raised();
  }

  std::mutex m_;
  std::condition_variable cv_;
  bool reached_ = false;
  bool letGo_ = false;
  bool letGoByTest_ = false;
  bool stopped_ = false;
};

}  // namespace zuvtest
