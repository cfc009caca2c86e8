/*
 * Checks that eight catalog commands give the same result however many threads share the work.
 * Each command runs on its own copy of the catalog, first with a pool of size 0 and then with two
 * larger pools. Its report and the bytes of the file it leaves must match the first run exactly.
 * That first run is only the yardstick; whether its result is right is not judged here.
 */
#include "harness_pipeline.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entryops.h"
#include "catalog/entryreader.h"
#include "catalog/folderops.h"
#include "catalog/linepipeline.h"
#include "editor/entryeditbuffer.h"
#include "exchange/exportpart.h"
#include "parallel/threadpool.h"
#include "program/core.h"
#include "program/prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace zuvfuzz {
namespace {

using namespace zuv;

// Answers every duplicate question the same way; says No to everything else.
class Answers : public Prompter {
 public:
  explicit Answers(QString answer) : answer_(std::move(answer)) {}
  void tell(const QString&, const QString&, MsgIcon) override {}
  bool askYesNo(const QString&, const QString&, MsgIcon) override { return false; }
  QString askDuplicate(const DuplicateQuestion&) override { return answer_; }

 private:
  QString answer_;
};

// The marker text keeps an unreadable file apart from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The entry lines of at least 8 bytes past the fixed folder section (as the
// list would show them), every k-th of them.
QList<QByteArray> Picked(const QByteArray& catalog, qint64 entriesStart, int every) {
  // 'every' must be at least 1, as it is used as a divisor.
  QList<QByteArray> out;
  int n = 0;
  qsizetype p = qsizetype(entriesStart);
  while (p < catalog.size()) {
    qsizetype e = p;
    while (e < catalog.size() && catalog[e] != '\r' && catalog[e] != '\n') ++e;
    const QByteArray line = catalog.mid(p, e - p);
    // The size test comes first, so short lines do not advance n. With 'every' at 3, the first,
    // fourth and seventh long enough lines are taken.
    if (line.size() >= kFolderIdLength && n++ % every == 0) out.append(line);
    // CR LF is stepped over as one line end; a lone CR or LF ends a line as well.
    if (e < catalog.size() && catalog[e] == '\r' && e + 1 < catalog.size() && catalog[e + 1] == '\n') ++e;
    p = e + 1;
  }
  return out;
}

// One command on a fresh program folder holding the catalog as its working
// file: what it reports and the file afterwards.
struct Outcome {
  QString report;
  QByteArray file;
};

using Command = std::function<QString(Core& core, const QString& work)>;

Outcome RunOnce(const QByteArray& catalog, const QString& answer, const Command& command) {
  // Declared first so that the folder is removed last, after the Core that works in it is gone.
  QTemporaryDir dir;
  Answers prompter(answer);
  Core core(dir.path(), &prompter);
  QDir(dir.path()).mkpath(QStringLiteral("PLUGINS"));
  const QString work = core.file(QStringLiteral("Document 1.tmp"));
  if (!WriteAll(work, catalog)) return {QStringLiteral("cannot write the working file"), {}};
  Outcome o;
  o.report = command(core, work);
  // Read while the temporary folder still exists; it is deleted on return.
  o.file = ReadAll(work);
  return o;
}

// Turning the counters into text lets one string comparison cover them all, and the text can go
// straight into the message.
QString Describe(const EntryCommandResult& r) {
  return QStringLiteral("ok %1 matched %2 new %3 refused %4 removed %5")
      .arg(r.ok)
      .arg(r.matched)
      .arg(r.newLines)
      .arg(r.refused)
      .arg(r.oldRemoved);
}

QString Describe(const FolderCommandResult& r) {
  return QStringLiteral("outcome %1 folders %2 removed %3").arg(int(r.outcome)).arg(r.folders).arg(r.entriesRemoved);
}

// The first place two files differ, for the message.
QString FirstDifference(const QByteArray& a, const QByteArray& b) {
  // If one file is the start of the other, i ends at the shorter length: "abc" and "abcd" give
  // byte 3, counted from zero.
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return QStringLiteral("sizes %1 and %2, first difference at byte %3").arg(a.size()).arg(b.size()).arg(i);
}

}  // namespace

// Returns an empty string if all runs agree, else the command, the settings and the first
// difference found.
QString RunPipelineCase(const QByteArray& catalog, qint64 blockSize, int selectEvery, const QString& answer) {
  qint64 entriesStart = 0;
  LocateEntrySection(catalog, &entriesStart);
  // Picked once from the original catalog and shared by all commands, so every run gets the same
  // selection. The lower limit of 1 prevents a division by zero.
  const QList<QByteArray> selected = Picked(catalog, entriesStart, std::max(selectEvery, 1));

  struct Named {
    const char* name;
    Command run;
  };
  const std::vector<Named> commands = {
      {"entry delete",
       [&](Core& core, const QString& work) { return Describe(DeleteEntries(core, work, selected)); }},
      {"entry copy",
       [&](Core& core, const QString& work) {
         return Describe(CopyMoveEntries(core, work, selected, EntryAction::Copy, QStringLiteral("00000003")));
       }},
      {"entry move",
       [&](Core& core, const QString& work) {
         return Describe(CopyMoveEntries(core, work, selected, EntryAction::Move, QStringLiteral("00000002")));
       }},
      {"folder delete",
       [&](Core& core, const QString& work) {
         return Describe(DeleteFolder(core, work, QStringLiteral("Disc 1\\")));
       }},
      {"folder rename",
       [&](Core& core, const QString& work) {
         return Describe(EditFolder(core, work, QStringLiteral("Disc 1\\"), QStringLiteral("00000001"),
                                    QStringLiteral("Disk One"), QStringLiteral("renamed"), 3));
       }},
      {"folder move",
       [&](Core& core, const QString& work) {
         return Describe(MoveFolder(core, work, QStringLiteral("Disc 1\\Sub\\"), QStringLiteral("Disc 2\\")));
       }},
      {"editor write-back",
       [&](Core& core, const QString& work) {
         EntryEditBuffer buffer;
         // Each selected line is recorded with a changed version of itself; lines that the flush
         // cannot find are counted in the report.
         for (const QByteArray& line : selected) buffer.record(line, line + "|edited");
         qint64 notFound = 0;
         QString error;
         const auto r = buffer.flush(core, work, &error, &notFound);
         return QStringLiteral("flush %1 not found %2").arg(int(r)).arg(notFound);
       }},
      {"export optimize",
       [&](Core& core, const QString& work) {
         QString error;
         // The date is a fixed text, so the file cannot differ between runs because of the clock.
         const bool ok = ApplyTocMode(core, work, TocMode::Optimize, QStringLiteral("01.01.2026"), &error);
         return QStringLiteral("optimize %1").arg(ok);
       }},
  };

  // Set once for plain and threaded runs alike, which leaves the pool as the only difference
  // between them. Very small blocks force even a short catalog to be split into many pieces.
  const ScopedLineBlockSize blocks(blockSize);
  ThreadPool plainPool(0);
  ThreadPool fewPool(2);
  fewPool.setFixedHelpers(1);
  ThreadPool manyPool(8);
  manyPool.setFixedHelpers(7);
  for (const Named& c : commands) {
    Outcome plain;
    {
      // The inner braces end the use of this pool before another one is put to use, while 'plain'
      // stays available for the comparisons.
      ThreadPool::Use use(plainPool);
      plain = RunOnce(catalog, answer, c.run);
    }
    for (ThreadPool* pool : {&fewPool, &manyPool}) {
      ThreadPool::Use use(*pool);
      const Outcome threaded = RunOnce(catalog, answer, c.run);
      const QString where = QStringLiteral("%1 (block %2, every %3, %4, %5 threads): ")
                                .arg(QString::fromLatin1(c.name))
                                .arg(blockSize)
                                .arg(selectEvery)
                                .arg(answer)
                                .arg(pool->capacity());
      // Reports are compared before files, since differing counters say more than a byte position.
      if (threaded.report != plain.report)
        return where + QStringLiteral("reports differ: \"%1\" threaded, \"%2\" plain").arg(threaded.report, plain.report);
      if (threaded.file != plain.file) return where + FirstDifference(threaded.file, plain.file);
    }
  }
  return QString();
}

QString RunPipelineInput(const QByteArray& data) {
  // The first three bytes hold the settings, so a shorter input has nothing to run.
  if (data.size() < 3) return QString();
  static const qint64 kBlocks[] = {1, 2, 7, 61, 997, 4096};
  static const char* const kAnswers[] = {"keepall", "delall", "keepold", "delold"};
  const auto byte = [&](int i) { return static_cast<unsigned char>(data[i]); };
  // The folder section is fixed and well-formed, so the folders named by the commands exist and
  // the input shapes only the entry part.
  const QByteArray folders = "Disc 1\\\r\nfirst\r\n00000001\r\nDisc 1\\Sub\\\r\n)\r\n00000002\r\n"
                             "Disc 2\\\r\n*\r\n00000003\r\n\r\n";
  // The position in the header counts from one, hence the added 1.
  QByteArray catalog = EncodeCatalogHeader(kHeaderSize + folders.size() + 1) + folders;
  catalog += data.mid(3);
  // Bytes 8, 7 and 5 give block size 7 (8 % 6 = 2), every third line (1 + 7 % 5 = 3) and the
  // answer "delall" (5 % 4 = 1).
  return RunPipelineCase(catalog, kBlocks[byte(0) % 6], 1 + byte(1) % 5, QString::fromLatin1(kAnswers[byte(2) % 4]));
}

}  // namespace zuvfuzz
