/*
 * Runs one mass-renaming and tagging job in short steps driven from outside. startTick resets the
 * engine and opens the selection; after that each call of step reads one line and passes it to
 * processLine, which fills engine_.entry and lets the engine tag and rename the file. When the
 * lines run out, a stop is requested or an exception leaves a line, finish closes the selection
 * and has the records the engine collected written to the working file. The results pile up in the
 * engine between steps, so startTick must come first and the engine, view and prompter must
 * outlive the job.
 */
#include "renamerjob.h"

#include "catalogupdate.h"
#include "context.h"

#include "catalog/catalog.h"
#include "catalog/entrybuilding.h"
#include "catalog/entryfields.h"
#include "program/prompter.h"
#include "settings/casemode.h"
#include "text/paths.h"
#include "text/text.h"

#include <QDir>

#include <exception>

namespace quillset {
namespace {
const QString kTitle = QStringLiteral("Quillset");
const QString kNoFiles = QStringLiteral("There were no files found to mass-rename/tag!");
}  // namespace

RenamerJob::RenamerJob(QString renamerFolder, QString workingFile, RenameEngine& engine, WorkerView& view,
                       zuv::Prompter& prompter)
    : folder_(std::move(renamerFolder)),
      workingFile_(std::move(workingFile)),
      engine_(engine),
      view_(view),
      prompter_(prompter) {}

QString RenamerJob::scratchPath() const { return QDir(folder_).filePath(QStringLiteral("qsetzuv.tmp")); }

bool RenamerJob::startTick() {
  view_.setHeadline(QStringLiteral("Mass-Renaming/ID3-Tagging In Progress..."), true);
  updated_ = 0;
  engine_.startRun();
  // The lambda holds this job's address, so the engine must not log through it once the job is
  // gone.
  engine_.setLog([this](const QString& t) { log(t); });
  return openSelection();
}

bool RenamerJob::openSelection() {
  selected_.setFileName(SelectedContextPath(folder_));
  if (!selected_.open(QIODevice::ReadOnly)) {
    prompter_.tell(kTitle, kNoFiles, zuv::MsgIcon::None);
    return false;
  }
  // One more than the file size: 500 bytes give 501 and an empty file gives 1, so the bar's range
  // is never zero.
  max_ = selected_.size() + 1;
  view_.setProgress(0, max_);
  if (selected_.size() == 0) {
    selected_.close();
    return false;
  }
  reader_.setDevice(&selected_);
  QByteArray skip;
  if (!reader_.readLine(skip) || !reader_.readLine(skip)) {
    selected_.close();
    prompter_.tell(kTitle, kNoFiles, zuv::MsgIcon::None);
    return false;
  }
  lineNumber_ = 2;
  view_.setProgress(0, max_);
  running_ = true;
  return true;
}

bool RenamerJob::step(bool stopNow) {
  // Tested ahead of running_, so a stop also brings the summary when the selection could not be
  // opened.
  if (stopNow) {
    finish();
    return false;
  }
  if (!running_) return false;
  QByteArray line;
  if (!reader_.readLine(line)) {
    finish();
    return false;
  }
  ++lineNumber_;
  if (firstStep_) {
    view_.setHeadline(QStringLiteral("Mass-Renaming/ID3-Tagging In Progress..."), false);
    view_.setSecondLine(QStringLiteral("Preparing Entry-Buffer for Mass-Renaming...Please wait."), true);
    firstStep_ = false;
  }
  view_.setProgress(reader_.pos(), max_);
  try {
    processLine(line);
  } catch (const std::exception&) {
    // Whatever went wrong, the files renamed so far still reach the catalog.
    log(QStringLiteral("! - UNKNOWN ERROR...Aborting!"));
    finish();
    return false;
  }
  return true;
}

// Takes one record through tagging and renaming. A record that cannot be used is skipped by
// returning, so the job goes on with the next line; only an exception from here ends it early.
void RenamerJob::processLine(const QByteArray& line) {
  if (line.isEmpty()) return;
  if (line.size() < zuv::kFolderIdLength || !line.contains(zuv::kFieldSeparator)) {
    log(QStringLiteral("! - Malformed ZUV-Entry skipped (line %1 of selected.zui)").arg(lineNumber_));
    return;
  }
  const QStringList f = zuv::EntryFields(line);
  EntryValues& e = engine_.entry;
  // The engine's entry object is reused for each line, so it is emptied first and nothing of the
  // previous record can linger.
  e = EntryValues();
  e.line = line;
  e.contentType = f[7];
  e.title = f[8];
  e.artist = f[9];
  e.album = f[10];
  e.genre = f[11];
  e.producer = f[12];
  e.track = f[14];
  e.year = f[15];
  e.comment = f[16];
  const QString name = zuv::TrimAll(f[0]);
  QString path = zuv::TrimAll(f[2]);
  if (name.isEmpty() || path.isEmpty()) return;
  // An entry names a file in its folder, never one elsewhere.
  if (name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) {
    log(QStringLiteral("! - Malformed ZUV-Entry skipped (line %1 of selected.zui)").arg(lineNumber_));
    return;
  }
  if (!path.endsWith(u'/')) path += u'/';
  const QString full = path + name;
  view_.setCurrent(QStringLiteral("File: ") + full);
  if (!zuv::FileExists(full)) {
    log(QStringLiteral("! - Unable To Rename/ID3-Tag ") + Quoted(full) +
        QStringLiteral(" : File Not Found / Not Accessable!"));
    return;
  }
  const EntryValues kept = e;
  // The outcome of the tagging is read from the engine's counter: a rise across the call means
  // this very file was tagged.
  const int taggedBefore = engine_.TaggedCount;
  if (engine_.options.tagging) engine_.ProcessFile(full, true);
  const bool tagged = engine_.TaggedCount > taggedBefore;
  // The renaming pass starts from the record's values again.
  e.artist = kept.artist;
  e.title = kept.title;
  e.album = kept.album;
  e.genre = kept.genre;
  e.year = kept.year;
  e.comment = kept.comment;
  if (!engine_.options.renaming) return;
  // A file that got its tag but kept its name is longer now: its record
  // gets the new size all the same.
  if (engine_.RenameByScheme(full).isEmpty() && tagged && zuv::FileExists(full)) engine_.RememberNewSize(full);
}

void RenamerJob::finish() {
  // A further stop after the end leads here again; the flag keeps the catalog update and the
  // summary from running twice.
  if (finished_) return;
  running_ = false;
  finished_ = true;
  selected_.close();
  // Resized records are asked for as well, because a file that was tagged but kept its name leaves
  // the renamed count at zero and still needs its record rewritten.
  if (engine_.RenamedCount() > 0 || !engine_.ResizedLines().isEmpty()) updateCatalog();
  log(QStringLiteral("INFO: %1 Files ID3-Tagged.").arg(engine_.TaggedCount));
  log(QStringLiteral("INFO: %1 Entries Renamed, %2 Entries Updated in ZUV.").arg(engine_.RenamedCount()).arg(updated_));
  log(QStringLiteral("OPERATION COMPLETED!"));
  showCompleted();
}

void RenamerJob::showCompleted() {
  view_.setProgress(0, max_);
  view_.setSecondLine(QStringLiteral("COMPLETED!"), true);
  view_.setCurrent(QString());
  view_.setHeadline(QStringLiteral("Ready..."), false);
  view_.showFinished();
}

void RenamerJob::updateCatalog() {
  log(QStringLiteral("INFO: Starting Update Of ZUV..."));
  view_.setCurrent(QStringLiteral("Updating ZUV (creating TempFile)..."));
  bool announced = false;
  // Lines and paths are joined in the same order, renamed before resized, so a position in one
  // list keeps matching the same position in the other.
  const CatalogUpdateResult r = UpdateWorkingFile(
      workingFile_, scratchPath(), engine_.RenamedLines() + engine_.ResizedLines(),
      engine_.RenamedPaths() + engine_.ResizedPaths(), [&](qint64 pos, qint64 max) {
        if (!announced) {
          view_.setCurrent(QStringLiteral("Updating ZUV..."));
          announced = true;
        }
        view_.setProgress(pos, max);
      });
  view_.setCurrent(QStringLiteral("Resetting TOC-Locator Of The Updated ZUV."));
  if (!r.ok) {
    log(QStringLiteral("! - Unable To Update ZUV! Please (Re-)Insert All Renamed Files manually."));
    // The files keep their new names even so; the summary then reads, for example, 12 entries
    // renamed and 0 updated.
    updated_ = 0;
    return;
  }
  updated_ = r.updated;
}

}  // namespace quillset
