/*
 * Gives tests scripted answers, a Core on a temporary folder, hand-built catalog bytes and a file
 * system small enough to fill. A test fills the prompter's queues first; a question put to the
 * prompter is then logged and takes the next answer from the front. Lines from MakeEntry go into
 * MakeCatalog, and CoreFixture::write can put the bytes on disk. ReadDiskFull turns a message back
 * into numbers that can be held against SmallFileSystem::freeBytes.
 */
#include "testsupport.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace zuvtest {

void ScriptedPrompter::tell(const QString& title, const QString& text, zuv::MsgIcon icon) {
  told.append({title, text, icon});
}

bool ScriptedPrompter::askYesNo(const QString& title, const QString& text, zuv::MsgIcon icon) {
  asked.append({title, text, icon});
  if (yesNoAnswers.empty()) return false;
  const bool a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

QString ScriptedPrompter::askDuplicate(const zuv::DuplicateQuestion& q) {
  duplicateQuestions.append(q);
  if (duplicateAnswers.empty()) return QString();
  const QString a = duplicateAnswers.front();
  duplicateAnswers.pop_front();
  return a;
}

zuv::FileErrorAnswer ScriptedPrompter::askFileError(const QString& title, const QString& text) {
  asked.append({title, text, zuv::MsgIcon::Critical});
  if (fileErrorAnswers.empty()) return zuv::FileErrorAnswer::Ignore;
  const auto a = fileErrorAnswers.front();
  fileErrorAnswers.pop_front();
  return a;
}

CoreFixture::CoreFixture() {
  // Core gets the prompter's address and a function that holds this fixture. It is the last member
  // declared, so it is destroyed first, while the prompter and the window still exist.
  core = std::make_unique<zuv::Core>(dir.path(), &prompter);
  window.cfn = dir.filePath(QStringLiteral("Document 1.tmp"));
  core->setActiveChildSource([this]() -> zuv::ActiveWindow* { return &window; });
}

QString CoreFixture::write(const QString& name, const QByteArray& bytes) const {
  const QString p = dir.filePath(name);
  WriteFile(p, bytes);
  return p;
}

QByteArray CoreFixture::read(const QString& name) const { return ReadFile(dir.filePath(name)); }

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return;
  }
  f.write(bytes);
}

QByteArray MakeCatalog(const QList<QStringList>& folders, const QList<QByteArray>& entries) {
  QByteArray body;
  for (const QStringList& f : folders) {
    // path, description, icon number, id
    zuv::TocEntry t;
    t.path = f.value(0);
    t.description = f.value(1);
    t.icon = f.value(2).toInt();
    t.id = f.value(3);
    body += t.toBytes();
  }
  body += "\r\n";
  // The offset is one more than header and body together: with a body of 30 bytes, blank line
  // included, it is kHeaderSize + 31. The body must be complete before this sum.
  const qint64 offset = zuv::kHeaderSize + body.size() + 1;
  QByteArray out = zuv::EncodeCatalogHeader(offset) + body;
  for (const QByteArray& e : entries) out += e + "\r\n";
  return out;
}

QByteArray MakeEntry(const QString& folderId, const QStringList& fields) {
  QByteArray line = folderId.toUtf8();
  // The loop runs over the field count, not the list: missing fields become empty and surplus ones
  // are dropped.
  for (int i = 0; i < zuv::kEntryFieldCount; ++i) {
    line += zuv::kFieldSeparator;
    line += fields.value(i).toUtf8();
  }
  return line;
}

namespace {
// "300.0 KB" -> bytes (the writers' own way of giving sizes).
qint64 ParseSize(const QString& number, const QString& unit) {
  // Units go in steps of 1024: "300.0 KB" gives 307200.
  const double n = number.toDouble();
  if (unit == QLatin1String("bytes")) return qint64(n);
  if (unit == QLatin1String("KB")) return qint64(n * 1024);
  if (unit == QLatin1String("MB")) return qint64(n * 1024 * 1024);
  return qint64(n * 1024 * 1024 * 1024);
}
}  // namespace

DiskFull ReadDiskFull(const QString& report) {
  static const QRegularExpression re(QStringLiteral(
      "No space left on device: the file needs (about |more than )?([0-9.]+) (bytes|KB|MB|GB), ([0-9.]+) "
      "(bytes|KB|MB|GB) (?:are|were) free"));
  DiskFull d;
  const QRegularExpressionMatch m = re.match(report);
  if (!m.hasMatch()) return d;
  d.found = true;
  // The captured qualifier ends in a space, and is empty when the message gives a plain number.
  d.qualifier = m.captured(1).trimmed();
  d.needed = ParseSize(m.captured(2), m.captured(3));
  d.free = ParseSize(m.captured(4), m.captured(5));
  return d;
}

SmallFileSystem::SmallFileSystem(const QString& folder, const char* size) : folder_(folder) {
  QDir().mkpath(folder);
  const QByteArray options = QByteArray("size=") + size;
  mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH takes the mount off the folder at once, even while a file on it is still open.
  if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

qint64 SmallFileSystem::freeBytes() const {
  struct statvfs vfs {};
  if (::statvfs(QFile::encodeName(folder_).constData(), &vfs) != 0) return -1;
  return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

}  // namespace zuvtest
