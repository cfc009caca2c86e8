/*
 * Keeps what one adding run must remember between files, so that a cause of failure is asked about
 * once. Read errors are remembered under their described message and store errors under their
 * reason, and both feed the report at the end. Only a store failure can set the stop flag here.
 * The run also owns one directory descriptor, which is replaced when another directory is asked
 * for.
 */
#include "adding/addingrun.h"

#include "program/core.h"
#include "adding/scanfile.h"
#include "text/text.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace zuv {
namespace {
constexpr int kShownPaths = 5;
}  // namespace

QString DecodeFileName(QByteArrayView nativeName) { return DecodeLine(nativeName); }

ScanPath ScanPath::fromText(const QString& path) { return {QFile::encodeName(path), path}; }

ScanPath ScanPath::child(const QByteArray& nativeName) const {
  ScanPath p;
  p.native = native;
  p.text = text;
  // A root already ends in a slash: "a" below "/" gives "/a", below "/mnt" it gives "/mnt/a".
  if (!p.native.endsWith('/')) p.native += '/';
  if (!p.text.endsWith(u'/')) p.text += u'/';
  p.native += nativeName;
  p.text += DecodeFileName(nativeName);
  return p;
}

AddingRun::AddingRun(Core& core, EntrySink* sink) : core_(&core), sink_(sink) {}

AddingRun::~AddingRun() {
  if (dirFd_ >= 0) ::close(dirFd_);
}

int AddingRun::directoryHandle(QByteArrayView directory) {
  if (dirFd_ >= 0 && directory == dirName_) return dirFd_;
  if (dirFd_ >= 0) ::close(dirFd_);
  dirName_ = directory.toByteArray();
  // O_PATH gives a handle for lookups only and needs no read permission on the directory. The run
  // owns it, so callers must not close it, and it is gone once another directory is asked for.
  // After a failed open dirFd_ is -1, so the next request tries again.
  dirFd_ = ::open(dirName_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return dirFd_;
}

void AddingRun::forgetDirectory() {
  if (dirFd_ >= 0) ::close(dirFd_);
  dirFd_ = -1;
  dirName_.clear();
}

void AddingRun::reset() {
  forgetDirectory();
  answered_.clear();
  storeAnswers_.clear();
  storeCauses_.clear();
  storeFailures_.clear();
  causes_.clear();
  skipped_.clear();
  stopped_ = false;
}

FileErrorAnswer AddingRun::fileError(int errnum, const ScanPath& file) {
  const FileErrorDescription d = DescribeFileError(errnum, file.native);
  const auto it = answered_.constFind(d.message);
  if (it != answered_.cend()) {
    // The file that raised the question is not counted. Eight files with one ignored cause give a
    // count of 7, five listed paths and then "...".
    Skipped& s = skipped_[d.message];
    if (s.count == 0) causes_.append(d.message);
    ++s.count;
    if (s.first.size() < kShownPaths) s.first.append(file.text);
    core_->AbortAdding = false;
    return FileErrorAnswer::Ignore;
  }
  const FileErrorAnswer a = AskFileError(*core_, d, file.text);
  // Retry is an answer for this file only; the others stand for the cause.
  if (a != FileErrorAnswer::Retry) answered_.insert(d.message, a);
  return a;
}

bool AddingRun::storeFailed(const QString& question, const QString& why, bool lost) {
  if (lost) {
    // Must come before the increment, which inserts the key; otherwise the cause would never reach
    // storeCauses_.
    if (!storeFailures_.contains(why)) storeCauses_.append(why);
    ++storeFailures_[why];
  }
  const auto it = storeAnswers_.constFind(why);
  if (it != storeAnswers_.cend()) {
    if (*it) stopped_ = true;
    return *it;
  }
  const bool stop = core_->prompter().askYesNo(kFileErrorTitle, question, MsgIcon::Critical);
  storeAnswers_.insert(why, stop);
  if (stop) stopped_ = true;
  return stop;
}

QString AddingRun::skippedReport() const {
  QStringList parts;
  if (!causes_.isEmpty()) {
    QString text = QStringLiteral("These files could not be read either and were left out without asking again:");
    for (const QString& cause : causes_) {
      const Skipped& s = skipped_.value(cause);
      text += QStringLiteral("\n\n%1 (%2 %3)").arg(cause).arg(s.count).arg(s.count == 1 ? "file" : "files");
      for (const QString& p : s.first) text += u'\n' + p;
      if (s.count > s.first.size()) text += QStringLiteral("\n...");
    }
    parts << text;
  }
  for (const QString& why : storeCauses_) {
    // A cause whose question said "stop" ended the run with that answer.
    if (storeAnswers_.value(why, true)) continue;
    const qsizetype n = storeFailures_.value(why);
    parts << QStringLiteral("%1 %2 could not be stored: %3.").arg(n).arg(n == 1 ? "entry" : "entries", why);
  }
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace zuv
