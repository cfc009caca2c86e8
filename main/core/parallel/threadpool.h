#pragma once
// The program's worker threads. Every routine that works on several threads
// runs its work here: one pool of threads, started as work comes; groups of
// tasks that are always waited for, also when a task throws; one kind of
// abort flag that long routines look at.
//
// A task that no pool thread has taken by the time its group is waited for
// runs on the waiting thread. So a thread that cannot be started, or a pool
// busy with other work, makes a routine slower but never stops it, and a
// group never waits for a task that nobody runs.
#include "parallel/cpuload.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuv {

namespace pooldetail {
struct Task;
struct GroupState;
}  // namespace pooldetail

// Asks a long routine to stop early: it looks at the flag between pieces of
// its work and then returns without a result. Raised from any thread.
class AbortFlag {
 public:
  AbortFlag() = default;
  // A flag that also counts as raised while 'also' is (the caller's flag,
  // which must outlive this one).
  explicit AbortFlag(const AbortFlag* also) : also_(also) {}
  void raise() noexcept { raised_.store(true, std::memory_order_relaxed); }
  void clear() noexcept { raised_.store(false, std::memory_order_relaxed); }
  bool raised() const noexcept {
    return raised_.load(std::memory_order_relaxed) || (also_ && also_->raised());
  }

 private:
  std::atomic<bool> raised_{false};
  const AbortFlag* const also_ = nullptr;
};

inline bool Raised(const AbortFlag* flag) { return flag && flag->raised(); }

// How many threads a routine uses now, and what that was judged by.
struct ThreadPlan {
  int helpers = 0;     // threads besides the calling one
  bool fixed = false;  // set by ThreadPool::setFixedHelpers, not judged
  CpuLoad load;        // the processors this process may use and how busy they are
  int threads() const { return helpers + 1; }
  // One line for benchmark output, e.g.
  // "threads 4 (cores 4 of 8 allowed, quota 4.0, busy 0.3 over 120 ms)".
  std::string text() const;
};

class ThreadPool {
 public:
  // The program's pool (or the one a test put in its place, see Use).
  static ThreadPool& shared();
  // A pool of up to 'threads' worker threads; with 0, every task runs on the
  // thread that waits for it.
  explicit ThreadPool(int threads);
  // Runs what is still queued, then ends and joins its threads.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The most worker threads this pool has or may start.
  int capacity() const { return capacity_; }
  // How many threads a routine should use now besides the calling one, at
  // most 'wanted': the processors this process may run on (affinity mask,
  // control group quota) that other programs do not keep busy, the calling
  // thread's among them. With none free the routine runs as one plain pass,
  // which is then the quickest. Work of this program's own shares the pool,
  // whose threads are bounded; a task no thread takes runs on its waiter.
  int helpersNow(int wanted) const { return plan(wanted).helpers; }
  // The same with what it was judged by.
  ThreadPlan plan(int wanted) const;
  // The plan of a routine that wants every thread the pool has, judged now
  // (for benchmarks to print beside their figures).
  ThreadPlan planReport() const;
  // Tests: a fixed number of helpers whatever the load (-1: by the load).
  void setFixedHelpers(int n) { fixedHelpers_.store(n); }
  // Tests: judge the processors from another source than the system (null:
  // the system again). Set before the pool is used.
  void setCpuSource(CpuSource* source);

  // Runs the work on a pool thread and forgets it (letting go of large
  // memory, closing a large file); without a thread to be had, or without the
  // memory to hand it over, here and now. True when a pool thread took it,
  // false when it ran here. What it throws is dropped.
  bool detach(std::function<void()> work) noexcept;

  // Tests: a hook asked before each step of handing a task to a thread; what
  // it throws makes that step fail as an allocation would (std::bad_alloc)
  // or as the system refusing a thread would (std::system_error).
  enum class Step { StartThread, Queue };
  using FaultHook = std::function<void(Step)>;
  void setFaultHook(FaultHook hook);

  // Puts another pool in the place of the shared one while it lives (tests:
  // a pool without threads gives the plain single-threaded run).
  class Use {
   public:
    explicit Use(ThreadPool& pool);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    ThreadPool* previous_;
  };

 private:
  friend class TaskGroup;
  using Task = pooldetail::Task;
  // False when no thread will take the task (none could be started, or
  // there was no memory to queue it).
  bool post(std::shared_ptr<Task> task) noexcept;
  void startThread();
  void workerLoop();

  const int capacity_;
  std::atomic<int> fixedHelpers_{-1};
  std::unique_ptr<CpuMonitor> ownMonitor_;  // a test's source; else the system's monitor
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Task>> queue_;
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool startFailed_ = false;
  bool quit_ = false;
  FaultHook faultHook_;
};

// Tasks that belong together, run on the pool. The group is always waited
// for before it goes (its destructor waits), so whatever the tasks use may
// live on the waiting thread's stack. The first exception a task throws
// raises the group's flag, so that the others can stop early, and reaches
// the caller from wait().
class TaskGroup {
 public:
  // outer: an abort flag of the caller's that aborted() also looks at.
  explicit TaskGroup(const AbortFlag* outer = nullptr, ThreadPool& pool = ThreadPool::shared());
  // Waits for every task; an exception not yet collected by wait() is dropped.
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Queues the work for a pool thread; if none takes it before wait(), it
  // runs there. True when a pool thread may take it, false when it will run
  // in wait() on this thread (no thread, or no memory to queue it). Throws
  // (std::bad_alloc) only when the task could not even be recorded: then it
  // never runs.
  bool run(std::function<void()> work);
  // Runs the tasks that no pool thread has taken yet, waits for the others,
  // and throws the first exception any of them threw.
  void wait();
  // The caller's flag is raised, or a task has failed.
  bool aborted() const { return Raised(outer_) || failed_.raised(); }
  ThreadPool& pool() const { return pool_; }

 private:
  using State = pooldetail::GroupState;
  ThreadPool& pool_;
  const AbortFlag* outer_;
  AbortFlag failed_;
  std::shared_ptr<State> state_;
  std::vector<std::shared_ptr<pooldetail::Task>> tasks_;
};

// Runs work(from, to) over [0, n) in slices of at least minPerThread items
// each, the first on the calling thread and the others on the pool's threads
// as far as the cores are free, and waits for all of them. Exceptions reach
// the caller; a raised abort flag keeps slices not yet begun from starting.
void ForEachSlice(qsizetype n, qsizetype minPerThread, const std::function<void(qsizetype, qsizetype)>& work,
                  const AbortFlag* abort = nullptr);

// Lets go of the last hold on something large on a pool thread: giving back
// the memory of a big catalog's index takes milliseconds that nobody needs
// to wait for. Never throws (it runs in the middle of model resets): without
// a thread or the memory to hand it over, it is let go here. True when a
// pool thread lets go of it; false when it went here, or when another hold
// keeps it.
template <typename T>
bool ReleaseInBackground(std::shared_ptr<T> owner) noexcept {
  if (!owner || owner.use_count() > 1) return false;
  std::function<void()> work;
  try {
    work = [last = std::move(owner)]() mutable { last.reset(); };
  } catch (...) {
    return false;  // the lambda, holding the last hold, has gone already
  }
  return ThreadPool::shared().detach(std::move(work));
}
template <typename T>
bool ReleaseInBackground(std::unique_ptr<T> owner) noexcept {
  if (!owner) return false;
  std::shared_ptr<T> shared;
  try {
    shared = std::shared_ptr<T>(std::move(owner));
  } catch (...) {
    return false;  // owner still holds it, and lets go of it here
  }
  return ReleaseInBackground(std::move(shared));
}

}  // namespace zuv
