// The one pool every parallel routine runs on: every task runs once, on a
// pool thread or on the waiting one; groups are always waited for, also when
// work throws; exceptions reach the caller; nested groups and a pool without
// threads never hang.
#include "parallel/threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zuv;

namespace {

class PoolSizes : public ::testing::TestWithParam<int> {};

// Every task runs exactly once, whatever the pool's size (0: no thread at
// all, everything runs in wait()).
TEST_P(PoolSizes, EveryTaskRunsOnce) {
  ThreadPool pool(GetParam());
  std::vector<std::atomic<int>> ran(1000);
  {
    TaskGroup group(nullptr, pool);
    for (int i = 0; i < 1000; ++i) group.run([&ran, i] { ran[size_t(i)]++; });
    group.wait();
  }
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(ran[size_t(i)].load(), 1) << i;
}

// The first exception reaches wait(); the other tasks still end before it
// returns, and the group's flag tells them to stop early.
TEST_P(PoolSizes, AnExceptionReachesTheWaiterAfterTheOthersEnded) {
  ThreadPool pool(GetParam());
  std::atomic<int> finished{0};
  TaskGroup group(nullptr, pool);
  group.run([] { throw std::runtime_error("broken"); });
  for (int i = 0; i < 8; ++i)
    group.run([&] {
      for (int k = 0; k < 200 && !group.aborted(); ++k) std::this_thread::sleep_for(std::chrono::microseconds(50));
      ++finished;
    });
  EXPECT_THROW(group.wait(), std::runtime_error);
  EXPECT_EQ(finished.load(), 8);
  EXPECT_TRUE(group.aborted());
  // The group can be used again; its old exception is gone.
  group.run([] {});
  EXPECT_NO_THROW(group.wait());
}

// Leaving by an exception of the caller's own: the group's destructor waits
// for the tasks, which may use the caller's stack until then.
TEST_P(PoolSizes, LeavingByAnExceptionStillWaits) {
  ThreadPool pool(GetParam());
  std::atomic<int> done{0};
  try {
    std::vector<int> onTheStack(64, 1);
    TaskGroup group(nullptr, pool);
    for (int i = 0; i < 64; ++i)
      group.run([&, i] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        done += onTheStack[size_t(i)];
      });
    throw std::runtime_error("the caller fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(done.load(), 64);
}

// Groups inside tasks: a small pool whose threads all wait for inner groups
// still gets everything done (the waiters run what nobody took).
TEST_P(PoolSizes, NestedGroupsDoNotHang) {
  ThreadPool pool(GetParam());
  std::atomic<int> leaves{0};
  TaskGroup outer(nullptr, pool);
  for (int i = 0; i < 6; ++i)
    outer.run([&] {
      TaskGroup inner(nullptr, pool);
      for (int k = 0; k < 6; ++k) inner.run([&] { ++leaves; });
      inner.wait();
    });
  outer.wait();
  EXPECT_EQ(leaves.load(), 36);
}

// Detached work runs: at once without threads, else on a thread before the
// pool ends.
TEST_P(PoolSizes, DetachedWorkRuns) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool(GetParam());
    for (int i = 0; i < 10; ++i) pool.detach([&] { ++ran; });
    pool.detach([] { throw std::runtime_error("dropped"); });
  }
  EXPECT_EQ(ran.load(), 10);
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolSizes, ::testing::Values(0, 1, 3, 8));

// The caller's abort flag is seen by the group and keeps slices not yet begun
// from starting.
TEST(ThreadPool, AbortFlagStopsWorkNotYetBegun) {
  ThreadPool pool(2);
  ThreadPool::Use use(pool);
  pool.setFixedHelpers(2);
  AbortFlag abort;
  TaskGroup group(&abort, pool);
  EXPECT_FALSE(group.aborted());
  abort.raise();
  EXPECT_TRUE(group.aborted());
  std::atomic<qsizetype> seen{0};
  ForEachSlice(100000, 10, [&](qsizetype from, qsizetype to) { seen += to - from; }, &abort);
  EXPECT_EQ(seen.load(), 0);
}

// Slices cover every item once, by the load or with a fixed number of
// helpers, also when no thread can be had.
TEST(ThreadPool, SlicesCoverEveryItemOnce) {
  for (int threads : {0, 1, 8}) {
    ThreadPool pool(threads);
    ThreadPool::Use use(pool);
    for (int helpers : {-1, 0, 3, 7}) {
      pool.setFixedHelpers(helpers);
      for (qsizetype n : {0, 1, 7, 100, 8191, 100000}) {
        for (qsizetype min : {1, 10, 8192}) {
          std::vector<std::atomic<int>> seen(size_t(std::max<qsizetype>(n, 1)));
          ForEachSlice(n, min, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) seen[size_t(i)]++;
          });
          for (qsizetype i = 0; i < n; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), 1) << "threads " << threads << " n " << n << " min " << min;
        }
      }
    }
  }
}

// The helpers a routine is offered never exceed what it wants or the pool
// has; a fixed number holds whatever the load.
TEST(ThreadPool, HelpersAreBoundedByWantAndPool) {
  ThreadPool pool(4);
  for (int want : {0, 1, 3, 10}) {
    const int h = pool.helpersNow(want);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, std::min(want, 4));
  }
  pool.setFixedHelpers(2);
  EXPECT_EQ(pool.helpersNow(10), 2);
  EXPECT_EQ(pool.helpersNow(1), 1);
  ThreadPool none(0);
  none.setFixedHelpers(5);
  EXPECT_EQ(none.helpersNow(5), 0);
}

}  // namespace
