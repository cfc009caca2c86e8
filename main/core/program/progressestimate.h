#pragma once
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

namespace zuv {

// The arithmetic of the time-remaining estimate ("ETR: ..."). Times come from
// a monotonic clock in seconds, so the estimate neither breaks at midnight nor
// jumps when the wall clock is set.
class ProgressEstimator {
 public:
  using Clock = std::function<double()>;
  // Without a clock the estimator runs on its own QElapsedTimer.
  explicit ProgressEstimator(Clock clock = {});

  double now() const;
  // EstimateStart: the status went from idle to busy with nothing counted yet.
  void markStart() { start_ = now(); }
  double start() const { return start_; }
  // LastEstimateUpdate = 0 (main window load): the next update is not held
  // back by the two-second rule.
  void resetLastUpdate() { lastUpdate_.reset(); }

  // reportProgress: the text to show, or nothing when the display is to stay
  // as it is (no progress yet, 2 s have not passed, or a negative estimate).
  std::optional<QString> update(qint64 progressValue, qint64 progressMax);

  // "ETR: 59 s", "ETR: 2 m 5 s" for an estimate of rem seconds (shown +1).
  static QString formatRemaining(qint64 remainingSeconds);

 private:
  Clock clock_;
  QElapsedTimer timer_;
  double start_ = 0;
  std::optional<qint64> lastUpdate_;
};

}  // namespace zuv
