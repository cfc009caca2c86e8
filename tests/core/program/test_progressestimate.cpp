#include "program/progressestimate.h"

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuv::ProgressEstimator;

namespace {

// A clock the test moves by hand.
struct FakeClock {
  double now = 0;
  ProgressEstimator::Clock fn() {
    return [this]() { return now; };
  }
};

}  // namespace

TEST(ProgressEstimate, RemainingTimeTexts) {
  const struct {
    qint64 rem;
    const char* text;
  } cases[] = {
      {0, "ETR: 1 s"}, {58, "ETR: 59 s"}, {59, "ETR: 1 m 0 s"}, {124, "ETR: 2 m 5 s"}, {3600, "ETR: 60 m 1 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressEstimator::formatRemaining(c.rem), QString::fromLatin1(c.text));
}

TEST(ProgressEstimate, EstimatesFromTheStartOfTheBusySpell) {
  FakeClock clock;
  clock.now = 100;
  ProgressEstimator e(clock.fn());
  e.markStart();
  clock.now = 110;  // 10 s for a quarter: 30 s to go
  const auto text = e.update(25, 100);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, QStringLiteral("ETR: 31 s"));
}

TEST(ProgressEstimate, NothingWithoutProgress) {
  FakeClock clock;
  ProgressEstimator e(clock.fn());
  clock.now = 50;
  EXPECT_FALSE(e.update(0, 100).has_value());
  EXPECT_FALSE(e.update(-3, 100).has_value());
}

TEST(ProgressEstimate, UpdatesAtMostEveryTwoWholeSeconds) {
  FakeClock clock;
  ProgressEstimator e(clock.fn());
  e.markStart();
  clock.now = 1;
  ASSERT_TRUE(e.update(1, 10).has_value());  // first update is never held back
  clock.now = 3.4;                            // 2.4 s rounds to 2: not more than 2
  EXPECT_FALSE(e.update(2, 10).has_value());
  clock.now = 3.6;  // 2.6 s rounds to 3
  EXPECT_TRUE(e.update(3, 10).has_value());
}

TEST(ProgressEstimate, ResetLetsTheNextUpdateThrough) {
  FakeClock clock;
  ProgressEstimator e(clock.fn());
  clock.now = 10;
  ASSERT_TRUE(e.update(1, 10).has_value());
  clock.now = 10.5;
  EXPECT_FALSE(e.update(2, 10).has_value());
  e.resetLastUpdate();
  EXPECT_TRUE(e.update(2, 10).has_value());
}

TEST(ProgressEstimate, DoneShowsOneSecondAndOverrunShowsNothing) {
  FakeClock clock;
  ProgressEstimator e(clock.fn());
  e.markStart();
  clock.now = 20;
  EXPECT_EQ(e.update(100, 100).value_or(QString()), QStringLiteral("ETR: 1 s"));
  e.resetLastUpdate();
  // More done than planned gives a negative estimate, which is not shown.
  EXPECT_FALSE(e.update(120, 100).has_value());
}

TEST(ProgressEstimate, AnEstimateTooLargeToHoldCountsAsZero) {
  FakeClock clock;
  ProgressEstimator e(clock.fn());
  e.markStart();
  clock.now = 1000;
  EXPECT_EQ(e.update(1, qint64(1) << 40).value_or(QString()), QStringLiteral("ETR: 1 s"));
}

TEST(ProgressEstimate, MonotonicClockNeedsNoMidnightCare) {
  // A busy spell that starts late in the run keeps a sane estimate: the
  // times are differences on one clock, not seconds since midnight.
  FakeClock clock;
  clock.now = 86399;
  ProgressEstimator e(clock.fn());
  e.markStart();
  clock.now = 86409;
  EXPECT_EQ(e.update(50, 100).value_or(QString()), QStringLiteral("ETR: 11 s"));
}

TEST(ProgressEstimate, DefaultClockRuns) {
  ProgressEstimator e;
  const double a = e.now();
  const double b = e.now();
  EXPECT_GE(b, a);
}
