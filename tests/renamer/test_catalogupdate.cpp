// The catalog update in blocks against the plain line-by-line update it
// replaced (kept here as the reference): the same bytes and the same count
// on random working files with every kind of line end, empty lines, lines
// longer than a block, bytes that are no UTF-8 and blanks around lines.
#include "catalogupdate.h"
#include "settings/casemode.h"
#include "renameengine.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/entryfields.h"
#include "files/linereader.h"
#include "program/core.h"
#include "text/text.h"

#include "renamertestsupport.h"

#include <QFileInfo>
#include <QHash>

#include <random>

using namespace quillset;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

namespace {

// The update as it was first written: every line read, trimmed, looked up
// and written on its own.
CatalogUpdateResult ReferenceUpdate(const QString& workingFile, const QString& scratchPath,
                                    const QList<QByteArray>& renamedLines, const QStringList& renamedPaths) {
  const auto trimBlanks = [](QByteArrayView v) {
    qsizetype b = 0, e = v.size();
    while (b < e && v[b] == ' ') ++b;
    while (e > b && v[e - 1] == ' ') --e;
    return v.sliced(b, e - b);
  };
  CatalogUpdateResult result;
  QFile in(workingFile);
  if (!in.open(QIODevice::ReadOnly)) return result;
  const QByteArray head = in.read(zuv::kHeaderSize);
  int version = 0;
  qint64 offset = 0;
  if (head.size() < zuv::kHeaderSize || !zuv::DecodeCatalogHeader(head, &version, &offset) ||
      version != zuv::Core::CatalogFormatVersion)
    return result;
  QHash<QByteArray, int> rowOf;
  for (int k = 0; k < renamedLines.size() && k < renamedPaths.size(); ++k) {
    const QByteArray key = trimBlanks(renamedLines[k]).toByteArray();
    if (!rowOf.contains(key)) rowOf.insert(key, k);
  }
  const QFileInfo scratchInfo(scratchPath);
  zuv::Core scratchFolder(scratchInfo.absolutePath());
  zuv::CatalogRewriter out(scratchFolder, workingFile, scratchInfo.fileName());
  if (!out.begin()) return result;
  zuv::LineReader r(&in);
  r.seek(zuv::kHeaderSize);
  QByteArray a, b, c;
  bool folderEnd = false;
  while (!folderEnd && r.readLine(a)) {
    if (a.isEmpty()) {
      folderEnd = true;
      break;
    }
    const bool gotB = r.readLine(b);
    const bool gotC = gotB && r.readLine(c);
    out.writeFolderLines(a, gotB ? b : QByteArray(), gotC ? c : QByteArray());
  }
  out.endFolders();
  QByteArray line;
  while (folderEnd && r.readLine(line)) {
    const auto it = rowOf.constFind(trimBlanks(line).toByteArray());
    if (it == rowOf.constEnd()) {
      out.writeEntryLine(line);
      continue;
    }
    const QString& newPath = renamedPaths[it.value()];
    const FileParts p = RenameEngine::SplitFilePath(newPath);
    const QString name = p.hasExtension ? p.baseName + QLatin1Char('.') + p.extension : p.baseName;
    const QFileInfo fi(newPath);
    const QString oldName = zuv::DecodeLine(zuv::EntryField(line, 1));
    const QString oldSize = zuv::DecodeLine(zuv::EntryField(line, 2));
    const QString oldPath = zuv::DecodeLine(zuv::EntryField(line, 3));
    QString folder = zuv::TrimAll(oldPath);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    if (zuv::TrimAll(oldName) == name && folder == p.folder) {
      // Not renamed (only tagged): the size alone changes.
      QList<QByteArray> parts = line.split(zuv::kFieldSeparator);
      if (parts.size() >= 3 && fi.exists()) parts[2] = QByteArray::number(fi.size());
      out.writeEntryLine(parts.join(zuv::kFieldSeparator));
    } else {
      out.writeEntryLine(RebuildEntryLine(line, name, fi.exists() ? QString::number(fi.size()) : oldSize,
                                          p.folder.isEmpty() ? oldPath : p.folder));
    }
    ++result.updated;
  }
  if (r.error() || !out.commit()) {
    result.updated = 0;
    return result;
  }
  result.ok = true;
  return result;
}

// A random working file and a random list of renamed rows taken from it.
struct Case {
  QByteArray file;
  QList<QByteArray> renamedLines;
  QStringList renamedPaths;
};

class CaseMaker {
 public:
  CaseMaker(unsigned seed, const ProgramFolder& folder) : rnd_(seed), folder_(folder) {
    for (int k = 0; k < 8; ++k)
      files_ << folder_.mediaFile(QStringLiteral("file %1.mp3").arg(k), QByteArray(pick(0, 3000), 'x'));
  }

  Case make(qint64 targetSize) {
    Case c;
    c.file = zuv::EncodeCatalogHeader(1234);
    const int folders = pick(0, 5);
    for (int f = 0; f < folders; ++f) {
      c.file += text(pick(0, 3) ? pick(1, 40) : 0) + end();
      c.file += text(pick(0, 3) ? pick(0, 40) : 0) + end();  // an empty description does not end the section
      c.file += QByteArray::number(f + 1).rightJustified(8, '0') + end();
    }
    if (pick(0, 15) == 0) return finish(c, {});  // no empty line: no entry section
    c.file += end();
    QList<QByteArray> lines;
    qint64 bytes = c.file.size();
    while (bytes < targetSize) {
      QByteArray line;
      switch (pick(0, 40)) {
        case 0: break;  // an empty line
        case 1: line = QByteArray(pick(1, 3), ' '); break;
        default: line = entry(); break;
      }
      if (pick(0, 10) == 0) line = QByteArray(pick(1, 3), ' ') + line;
      if (pick(0, 10) == 0) line += QByteArray(pick(1, 3), ' ');
      bytes += line.size() + 2;
      lines << line;
    }
    // A line or two longer than a block now and then, among the plain ones.
    for (int k = pick(0, 3) ? pick(0, 2) : 0; k > 0; --k)
      lines.insert(pick(0, int(lines.size())), entry() + QByteArray(qsizetype(pick(2, 3)) << 20, 'L') + entry());
    for (const QByteArray& line : std::as_const(lines)) c.file += line + end();
    if (pick(0, 1)) c.file += entry();  // the last line without its end
    return finish(c, lines);
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd_); }
  // CR LF mostly, else LF, a lone CR (before LF: one CR LF), none before CR.
  QByteArray end() {
    const int k = pick(0, 9);
    return k < 7 ? "\r\n" : k < 9 ? "\n" : "\r";
  }
  // Any bytes but the line ends: Windows-1252 text, broken UTF-8, NUL, tabs.
  QByteArray text(int n) {
    QByteArray t;
    for (int i = 0; i < n; ++i) {
      char ch;
      do ch = char(pick(0, 255));
      while (ch == '\r' || ch == '\n');
      t += pick(0, 3) ? char(pick('a', 'z')) : ch;
    }
    return t;
  }
  QByteArray entry() {
    QByteArray e = QByteArray::number(pick(1, 5)).rightJustified(8, '0');
    const int fields = pick(0, 3) ? zuv::kEntryFieldCount : pick(0, 4);
    for (int f = 0; f < fields; ++f) e += zuv::kFieldSeparator + text(pick(0, 3) ? pick(1, 12) : 0);
    return e;
  }
  QString path() {
    switch (pick(0, 5)) {
      case 0: return QStringLiteral("/at the root %1.mp3").arg(pick(0, 99));  // no folder of its own
      case 1: return folder_.media(QStringLiteral("missing %1").arg(pick(0, 99)));  // no extension, no file
      case 2: return QString::fromUtf8("/mnt/Überall/Lied №%1.MP3").arg(pick(0, 99));
      default: return files_[pick(0, int(files_.size()) - 1)];
    }
  }
  Case finish(Case c, const QList<QByteArray>& lines) {
    const int rows = lines.isEmpty() ? pick(0, 3) : std::max<int>(1, int(lines.size()) / 15);
    for (int k = 0; k < rows; ++k) {
      QByteArray line = lines.isEmpty() || pick(0, 9) == 0 ? entry() : lines[pick(0, int(lines.size()) - 1)];
      if (pick(0, 5) == 0) line = QByteArray(pick(1, 2), ' ') + line + ' ';  // blanks around still match
      c.renamedLines << line;
      c.renamedPaths << path();
      if (pick(0, 8) == 0) {  // the same line again: the first row wins
        c.renamedLines << line;
        c.renamedPaths << path();
      }
    }
    if (pick(0, 4) == 0) c.renamedLines << entry();  // a line without a path is ignored
    return c;
  }

  std::mt19937 rnd_;
  const ProgramFolder& folder_;
  QStringList files_;  // renamed files that exist, with their sizes
};

TEST(CatalogUpdate, SameBytesAsTheLineByLineUpdate) {
  ProgramFolder f;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    CaseMaker maker(seed, f);
    // Mostly files of several blocks; now and then a tiny one.
    const Case c = maker.make(seed % 6 == 0 ? 200 : qint64(seed % 4 + 2) << 20);
    const QString ours = f.write(QStringLiteral("program/ours.tmp"), c.file);
    const QString theirs = f.write(QStringLiteral("program/reference.tmp"), c.file);
    const CatalogUpdateResult got = UpdateWorkingFile(ours, f.plugins() + "/qsetzuv.tmp", c.renamedLines, c.renamedPaths);
    const CatalogUpdateResult want = ReferenceUpdate(theirs, f.plugins() + "/qsetzuv.tmp", c.renamedLines, c.renamedPaths);
    ASSERT_TRUE(want.ok) << "seed " << seed;
    EXPECT_TRUE(got.ok) << "seed " << seed << ": " << got.error.toStdString();
    EXPECT_EQ(got.updated, want.updated) << "seed " << seed;
    const QByteArray a = ReadFile(ours), b = ReadFile(theirs);
    if (a != b) {
      qsizetype at = 0;
      while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
      ADD_FAILURE() << "seed " << seed << ": the files differ from byte " << at << " (sizes " << a.size() << ", "
                    << b.size() << ")";
    }
  }
}

// Where the block pipeline treats lines on their own, the line ends and the
// blanks around a renamed line are the places that go wrong: a few by hand.
TEST(CatalogUpdate, LineEndsAroundRenamedLines) {
  ProgramFolder f;
  const QString newPath = f.mediaFile("New.mp3", "1234");
  const QByteArray old = "00000001\x01old.mp3\x01" "7\x01/p\x01M";
  const QByteArray head = zuv::EncodeCatalogHeader(12) + "A\\\r\n\r\n00000001\r\n\r\n";
  const struct {
    const char* what;
    QByteArray entries;
  } cases[] = {
      {"LF after it", old + "\nx\r\n"},
      {"a lone CR after it", old + "\rx\r\n"},
      {"CR CR LF: a lone CR, then an empty line", old + "\r\r\nx"},
      {"at the end without a line end", "x\r\n" + old},
      {"blanks only on one side", " " + old + "\r\n" + old + "  \r\n"},
      {"an empty line before it", "\r\n" + old + "\r\n"},
  };
  for (const auto& c : cases) {
    const QString ours = f.write(QStringLiteral("program/ours.tmp"), head + c.entries);
    const QString theirs = f.write(QStringLiteral("program/reference.tmp"), head + c.entries);
    const CatalogUpdateResult got = UpdateWorkingFile(ours, f.plugins() + "/qsetzuv.tmp", {old}, {newPath});
    const CatalogUpdateResult want = ReferenceUpdate(theirs, f.plugins() + "/qsetzuv.tmp", {old}, {newPath});
    EXPECT_TRUE(got.ok) << c.what;
    EXPECT_GE(got.updated, 1) << c.what;
    EXPECT_EQ(got.updated, want.updated) << c.what;
    EXPECT_EQ(ReadFile(ours), ReadFile(theirs)) << c.what;
  }
}

// A file that cannot be read leaves the working file as it was.
TEST(CatalogUpdate, NoHeaderLeavesTheFile) {
  ProgramFolder f;
  const QString working = f.write(QStringLiteral("program/w.tmp"), "not a catalog\r\n");
  const CatalogUpdateResult r = UpdateWorkingFile(working, f.plugins() + "/qsetzuv.tmp", {"x"}, {"/a/b.mp3"});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  EXPECT_EQ(ReadFile(working), QByteArray("not a catalog\r\n"));
  EXPECT_FALSE(QFileInfo::exists(f.plugins() + "/qsetzuv.tmp"));
}

}  // namespace
