// The one pool every parallel routine runs on: every task runs once, on a
// pool thread or on the waiting one; groups are always waited for, also when
// work throws; exceptions reach the caller; nested groups and a pool without
// threads never hang.
#include "parallel/threadpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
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

// Handing a task to a thread fails: no memory to start the thread or to queue
// the task, or no thread to be had. Nothing throws at the caller and no task
// is left counted; each task runs exactly once, on the calling thread, and
// the caller is told so. Once memory is back, threads take tasks again.
struct HandoverFault {
  const char* name;
  ThreadPool::Step step;
  bool systemRefuses;     // std::system_error instead of std::bad_alloc
  bool threadsLaterToo;   // whether a pool thread takes tasks after the fault
};

void PrintTo(const HandoverFault& f, std::ostream* os) { *os << f.name; }

class FailingHandover : public ::testing::TestWithParam<HandoverFault> {
 protected:
  void SetUp() override {
    const HandoverFault f = GetParam();
    pool.setFaultHook([f](ThreadPool::Step step) {
      if (step != f.step) return;
      if (f.systemRefuses) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      throw std::bad_alloc();
    });
  }
  ThreadPool pool{3};
};

TEST_P(FailingHandover, DetachedWorkRunsHereAndSaysSo) {
  const auto here = std::this_thread::get_id();
  std::thread::id ranOn;
  int runs = 0;
  bool handedOver = true;
  EXPECT_NO_THROW(handedOver = pool.detach([&] {
    ranOn = std::this_thread::get_id();
    ++runs;
  }));
  EXPECT_FALSE(handedOver);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, here);
  // A throwing task is dropped here as it would be on a pool thread.
  EXPECT_NO_THROW(pool.detach([] { throw std::runtime_error("dropped"); }));

  pool.setFaultHook(nullptr);
  std::atomic<bool> done{false};
  const bool later = pool.detach([&] { done = true; });
  EXPECT_EQ(later, GetParam().threadsLaterToo);
  if (!later) {
    EXPECT_TRUE(done.load());  // ran here, before detach returned
  }
  while (!done.load()) std::this_thread::yield();  // it uses this stack
}

TEST_P(FailingHandover, GroupTasksRunOnceOnTheWaiter) {
  const auto here = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn(16);
  std::vector<int> runs(16, 0);
  TaskGroup group(nullptr, pool);
  for (size_t i = 0; i < ranOn.size(); ++i) {
    bool queued = true;
    EXPECT_NO_THROW(queued = group.run([&, i] {
      ranOn[i] = std::this_thread::get_id();
      ++runs[i];
    }));
    EXPECT_FALSE(queued) << i;
  }
  EXPECT_NO_THROW(group.wait());
  for (size_t i = 0; i < ranOn.size(); ++i) {
    EXPECT_EQ(runs[i], 1) << i;
    EXPECT_EQ(ranOn[i], here) << i;
  }
}

// Letting go of a large object in the middle of a model reset: without the
// memory or a thread to hand it over, it goes here, before the call returns,
// and nothing escapes.
TEST_P(FailingHandover, ReleaseInBackgroundLetsGoHere) {
  ThreadPool::Use use(pool);
  struct Large {
    explicit Large(std::thread::id* where) : goneOn(where) {}
    ~Large() { *goneOn = std::this_thread::get_id(); }
    std::thread::id* goneOn;
  };
  std::thread::id goneOn;
  bool inBackground = true;
  EXPECT_NO_THROW(inBackground = ReleaseInBackground(std::make_shared<Large>(&goneOn)));
  EXPECT_FALSE(inBackground);
  EXPECT_EQ(goneOn, std::this_thread::get_id());
  goneOn = {};
  EXPECT_NO_THROW(inBackground = ReleaseInBackground(std::make_unique<Large>(&goneOn)));
  EXPECT_FALSE(inBackground);
  EXPECT_EQ(goneOn, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Pool, FailingHandover,
    ::testing::Values(HandoverFault{"NoMemoryForAThread", ThreadPool::Step::StartThread, false, true},
                      HandoverFault{"NoThreadToBeHad", ThreadPool::Step::StartThread, true, false},
                      HandoverFault{"NoMemoryToQueue", ThreadPool::Step::Queue, false, true}),
    [](const ::testing::TestParamInfo<HandoverFault>& info) { return std::string(info.param.name); });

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
