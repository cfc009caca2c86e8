// The rewrite pipeline when something goes wrong, and what it holds of a long
// line. Whatever fails, wherever it fails (a reader on a pool thread, the
// calling thread, take, the background writer), the rewrite comes back to
// its caller, its tasks have stopped, and the file it was to replace is as it
// was. A line far longer than a block is held in memory once, however many
// helpers read the blocks inside it.
#include "catalog/linepipeline.h"

#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "files/filefaults.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

#include <unistd.h>

namespace {

// Turns a hang into a failure: a case that has not ended long after it
// should have ends the test program with the case's name, instead of
// waiting for ever. The limit is generous; it measures nothing.
class Watchdog {
 public:
  explicit Watchdog(const std::string& what, unsigned seconds = 240) {
    std::snprintf(message_, sizeof message_, "\nhung (no return within %u s): %s\n", seconds, what.c_str());
    std::signal(SIGALRM, &Watchdog::fire);
    ::alarm(seconds);
  }
  ~Watchdog() { ::alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static void fire(int) {
    const ssize_t n = ::write(2, message_, std::strlen(message_));
    (void)n;
    ::_exit(3);
  }
  static inline char message_[512] = {};
};

// What a case has fired, seen from every thread.
struct Fired {
  std::thread::id caller;
  int helpers = 0;
  std::atomic<bool> fired{false};
  std::atomic<int> count{0};
  std::mutex m;
  std::condition_variable cv;

  bool onCaller() const { return std::this_thread::get_id() == caller; }
  void fire() {
    {
      std::lock_guard lock(m);
      fired = true;
    }
    cv.notify_all();
  }
  // The calling thread waits here until the fault has happened on a worker
  // (or for a long while), so that the workers read on meanwhile.
  void waitForWorker() {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return fired.load(); });
  }
};
Fired* g_fired = nullptr;  // the case that runs; the hooks reach it here

// A buffer growing past this is a reader holding a line longer than its
// block (a block and its first reserve are far smaller).
constexpr qint64 kGrownPastBlock = 256 << 10;

enum class Where { Anywhere, Worker, Caller };

struct Case {
  const char* name;
  Where where;
  // Set up before the run (hooks), given the source file's path and size.
  void (*arm)(const QString& source, qint64 size);
  // The tagger's part: may throw, raise the abort flag, or shorten the file.
  void (*tagged)(qint64 at, qint64 size, const QString& source, zuv::AbortFlag& abort);
  // take's part, per marked line handed to it (end: the source's size).
  void (*taken)(const zuv::LineBlock& block, qint64 end);
  // What the caller must learn: an exception of this type, or (null) a
  // false return whose reason contains this text.
  const std::type_info* throws;
  const char* reason;
};

void NoArm(const QString&, qint64) {}
void NoTag(qint64, qint64, const QString&, zuv::AbortFlag&) {}
void NoTake(const zuv::LineBlock&, qint64) {}

void ThrowOnWorker(qint64, qint64, const QString&, zuv::AbortFlag&) {
  if (g_fired->onCaller()) {
    g_fired->waitForWorker();
    return;
  }
  g_fired->fire();
  throw std::runtime_error("the tagger failed");
}

void ThrowOnCaller(qint64, qint64, const QString&, zuv::AbortFlag&) {
  if (!g_fired->onCaller()) return;
  g_fired->fire();
  throw std::runtime_error("the tagger failed");
}

// A reader's buffer cannot grow for the long line: on a worker when there
// are helpers (the calling thread waits for that), else on the caller.
void ArmGrowthFails(const QString&, qint64) {
  zuv::SetPipelineFaultHook([](zuv::PipelineStep step, qint64 bytes) {
    if (step != zuv::PipelineStep::ReaderGrows || bytes < kGrownPastBlock) return;
    if (g_fired->helpers > 0 && g_fired->onCaller()) return;  // with helpers: a worker's turn
    g_fired->fire();
    throw std::bad_alloc();
  });
}
void WaitForWorkerGrowth(qint64, qint64, const QString&, zuv::AbortFlag&) {
  if (g_fired->helpers > 0 && g_fired->onCaller()) g_fired->waitForWorker();
}

void ThrowInTake(const zuv::LineBlock&, qint64) {
  if (++g_fired->count == 40) {
    g_fired->fire();
    throw std::runtime_error("take failed");
  }
}

void ArmDiskFull(const QString&, qint64) {
  // The header and the folder section go first; a later batch of the
  // background writer finds the disk full.
  zuv::SetFileFaultHook([](zuv::FileStep step, const QString&) {
    if (step != zuv::FileStep::Write || ++g_fired->count < 5) return 0;
    g_fired->fire();
    return ENOSPC;
  });
}

void ArmWriterThrows(const QString&, qint64) {
  zuv::SetPipelineFaultHook([](zuv::PipelineStep step, qint64 batch) {
    if (step != zuv::PipelineStep::BackgroundWrite || batch < 3) return;
    g_fired->fire();
    throw std::bad_alloc();
  });
}

// Only the batch of the last block fails: nothing is handed over after it,
// so only the run's final wait can learn of it.
void ArmLastBatchThrows(const QString&, qint64) {
  zuv::SetPipelineFaultHook([](zuv::PipelineStep step, qint64) {
    if (step != zuv::PipelineStep::BackgroundWrite || g_fired->count.load() == 0) return;
    g_fired->fire();
    throw std::bad_alloc();
  });
}
void NoteTheLastBlock(const zuv::LineBlock& block, qint64 end) {
  if (block.offset + block.data.size() == end) g_fired->count = 1;
}

// Another program cuts the file to half while the first third is read.
void ShortenAtAThird(qint64 at, qint64 size, const QString& source, zuv::AbortFlag&) {
  if (at < size / 3 || g_fired->fired.exchange(true)) return;
  QFile f(source);
  if (!f.open(QIODevice::ReadWrite) || !f.resize(size / 2)) throw std::logic_error("cannot shorten the source");
}

void AbortAtAThird(qint64 at, qint64 size, const QString&, zuv::AbortFlag& abort) {
  if (at < size / 3) return;
  g_fired->fired = true;
  abort.raise();
}

const Case kCases[] = {
    {"the tagger throws on a worker", Where::Worker, NoArm, ThrowOnWorker, NoTake, &typeid(std::runtime_error), nullptr},
    {"the tagger throws on the calling thread", Where::Caller, NoArm, ThrowOnCaller, NoTake,
     &typeid(std::runtime_error), nullptr},
    {"memory runs out as a reader's buffer grows", Where::Anywhere, ArmGrowthFails, WaitForWorkerGrowth, NoTake,
     &typeid(std::bad_alloc), nullptr},
    {"take throws", Where::Anywhere, NoArm, NoTag, ThrowInTake, &typeid(std::runtime_error), nullptr},
    {"a background write finds the disk full", Where::Anywhere, ArmDiskFull, NoTag, NoTake, nullptr,
     "No space left on device"},
    {"a batch of the background writer throws", Where::Anywhere, ArmWriterThrows, NoTag, NoTake,
     &typeid(std::bad_alloc), nullptr},
    {"the background writer's last batch throws", Where::Anywhere, ArmLastBatchThrows, NoTag, NoteTheLastBlock,
     &typeid(std::bad_alloc), nullptr},
    {"the file gets shorter during the run", Where::Anywhere, NoArm, ShortenAtAThird, NoTake, nullptr, "shorter"},
    {"the abort flag is raised", Where::Anywhere, NoArm, AbortAtAThird, NoTake, nullptr, "stopped"},
};

// Lines of every kind of end, and now and then one far longer than a block
// (the first begins in the second block: with helpers, a worker reads it
// while the calling thread waits in the first).
QByteArray Source(qint64 block) {
  QByteArray text;
  for (int i = 0; i < 6000; ++i) {
    text += "00000001\x01line " + QByteArray::number(i);
    if (i % 1500 == 300) text += QByteArray(kGrownPastBlock + 7 * block, char('a' + i % 26));
    text += i % 17 == 0 ? "\n" : i % 29 == 0 ? "\r" : "\r\n";
  }
  return text;
}

TEST(PipelineFailures, EveryFailureReachesTheCallerAndLeavesTheFileAsItWas) {
  constexpr qint64 kBlock = 4096;
  const zuv::ScopedLineBlockSize blockSize(kBlock);
  const QByteArray text = Source(kBlock);
  const QByteArray oldTarget = zuv::NewCatalogBytes() + "00000001\x01old entry\r\n";
  for (const Case& c : kCases) {
    for (int helpers : {0, 3}) {
      if (c.where == Where::Worker && helpers == 0) continue;  // no worker to fail on
      const std::string what = std::string(c.name) + ", " + std::to_string(helpers) + " helpers";
      SCOPED_TRACE(what);
      const Watchdog watchdog(what);
      zuvtest::CoreFixture fx;
      const QString source = fx.write(QStringLiteral("source.txt"), text);
      const QString target = fx.write(QStringLiteral("target.zuv"), oldTarget);
      Fired fired;
      fired.caller = std::this_thread::get_id();
      fired.helpers = helpers;
      g_fired = &fired;
      c.arm(source, text.size());
      zuv::AbortFlag abort;
      bool returned = false, read = false, threw = false;
      QString error;
      std::string thrownType, thrownWhat;
      {
        zuv::ThreadPool pool(helpers + 1);  // one more for the background writer
        pool.setFixedHelpers(helpers);
        const zuv::ThreadPool::Use use(pool);
        {
          zuv::CatalogRewriter out(*fx.core, target);
          ASSERT_TRUE(out.begin());
          out.endFolders();
          zuv::GatherWriter w(out, 0, /*background=*/true);
          try {
            read = zuv::RewriteTaggedBlocks(
                source, 0, text.size(),
                [&](QByteArrayView line, qint64 at, QByteArrayView) -> quint32 {
                  c.tagged(at, text.size(), source, abort);
                  return line.size() % 3 == 0 ? 1 : 0;
                },
                w,
                [&](const zuv::LineBlock& b, const zuv::MarkedLine& m) {
                  c.taken(b, text.size());
                  w.line(b, m);
                },
                {}, &error, &abort);
            returned = true;
          } catch (const std::exception& e) {
            threw = true;
            thrownType = typeid(e).name();
            thrownWhat = e.what();
          }
          // Whatever happened, the run's tasks have ended by now.
          EXPECT_EQ(zuv::ReadPipelineGauge().tasksRunning, 0);
          if (read) {
            QString why;
            EXPECT_FALSE(out.commit(&why)) << "the rewrite went through although " << c.name;
          }
        }
        zuv::SetPipelineFaultHook(nullptr);
        zuv::SetFileFaultHook(nullptr);
      }  // the pool ends here: its threads are joined
      g_fired = nullptr;
      EXPECT_TRUE(fired.fired) << "the fault never happened";
      if (c.throws) {
        EXPECT_TRUE(threw) << "returned " << read << ": " << error.toStdString();
        EXPECT_EQ(thrownType, c.throws->name()) << thrownWhat;
      } else {
        EXPECT_TRUE(returned && !read) << thrownWhat;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
      }
      EXPECT_EQ(fx.read(QStringLiteral("target.zuv")), oldTarget) << "the target changed";
      EXPECT_FALSE(QFile::exists(fx.core->file(QStringLiteral("tempfile.tmp")))) << "the scratch file is left";
      EXPECT_EQ(zuv::ReadPipelineGauge().heldBytes, 0) << "block memory is still held";
    }
  }
}

// A line of 64 MiB (a crash can leave such a stretch of NUL bytes) read with
// seven helpers: the reader of the block it begins in holds it, the readers
// of the blocks inside it hold no more than their own block, and every
// line is still handed over once, in order. Counted in bytes the readers'
// buffers hold, not in time or resident memory.
TEST(PipelineMemory, ALongLineIsHeldOnceHoweverManyHelpersRead) {
  constexpr qint64 kLine = qint64(64) << 20;
  zuvtest::CoreFixture fx;
  qint64 lineAt = 0, size = 0;
  {
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += "before " + QByteArray::number(i) + "\r\n";
    lineAt = text.size();
    text += QByteArray(kLine, '\0') + "\r\n";
    for (int i = 0; i < 3000; ++i) text += "after " + QByteArray::number(i) + (i % 2 ? "\n" : "\r\n");
    size = text.size();
    fx.write(QStringLiteral("long.txt"), text);
  }
  const Watchdog watchdog("a 64 MiB line with 7 helpers");
  zuv::ThreadPool pool(8);
  pool.setFixedHelpers(7);
  const zuv::ThreadPool::Use use(pool);
  zuv::ResetPipelinePeak();
  qint64 next = 0, lines = 0, longLines = 0;
  QString error;
  const bool ok = zuv::ForEachTaggedBlock(
      fx.path(QStringLiteral("long.txt")), 0, size,
      [](QByteArrayView line, qint64, QByteArrayView) -> quint32 { return line.size() == kLine ? 2 : 1; },
      [&](const zuv::LineBlock& b) {
        EXPECT_EQ(b.offset, next) << "a gap or an overlap before the block";
        next = b.offset + b.data.size();
        for (const zuv::MarkedLine& m : b.marks) {
          ++lines;
          if (m.tag == 2) {
            ++longLines;
            EXPECT_EQ(b.offset + m.at, lineAt);
          }
        }
        return true;
      },
      &error);
  ASSERT_TRUE(ok) << error.toStdString();
  EXPECT_EQ(next, size);
  EXPECT_EQ(lines, 6001);
  EXPECT_EQ(longLines, 1);
  EXPECT_LT(zuv::ReadPipelineGauge().peakBytes, 2 * kLine);
}

}  // namespace
