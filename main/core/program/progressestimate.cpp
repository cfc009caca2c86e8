/*
 * Extrapolates the remaining time from the average pace since start_: seconds per finished unit,
 * times the units left. update() reads the clock, holds itself back through lastUpdate_ and passes
 * the result to formatRemaining(). markStart() must run when work begins, or the idle time before
 * it counts as work.
 */
#include "program/progressestimate.h"

#include "text/numeric.h"

#include <cmath>
#include <limits>

namespace zuv {

ProgressEstimator::ProgressEstimator(Clock clock) : clock_(std::move(clock)) {
  // The timer must run before now() is called, since now() reads it when no clock was given.
  timer_.start();
  start_ = now();
}

double ProgressEstimator::now() const {
  if (clock_) return clock_();
  return double(timer_.nsecsElapsed()) / 1e9;
}

std::optional<QString> ProgressEstimator::update(qint64 progressValue, qint64 progressMax) {
  const double t = now();
  const qint64 sinceUpdate =
      lastUpdate_ ? RoundHalfEven(t - double(*lastUpdate_)) : std::numeric_limits<qint64>::max();
  if (progressValue <= 0) return std::nullopt;
  // The remaining time is held in a 32-bit count; anything that does not fit
  // (or cannot be computed) counts as 0 seconds.
  const double exact = (t - start_) / double(progressValue) * double(progressMax - progressValue);
  qint64 rem = 0;
  // At 25 of 100 after 30 s this is 30 / 25 * 75 = 90, shown as "ETR: 1 m 31 s".
  if (std::isfinite(exact) && std::fabs(exact) < 2147483647.0) rem = RoundHalfEven(exact);
  if (!(sinceUpdate > 2 && rem >= 0)) return std::nullopt;
  lastUpdate_ = RoundHalfEven(t);
  return formatRemaining(rem);
}

QString ProgressEstimator::formatRemaining(qint64 remainingSeconds) {
  qint64 t = remainingSeconds + 1;
  if (t < 60) return QStringLiteral("ETR: %1 s").arg(t);
  const qint64 m = t / 60;
  t -= 60 * m;
  return QStringLiteral("ETR: %1 m %2 s").arg(m).arg(t);
}

}  // namespace zuv
