#include "catalog/folderops.h"
#include "catalog/linepipeline.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogrewriter.h"
#include "catalog/folderids.h"
#include "program/core.h"
#include "files/linesplitter.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"

#include <QSet>

#include <algorithm>
#include <sys/stat.h>
#include <optional>
#include <cmath>
#include <cstring>

namespace zuv {

namespace foldermsg {
QString AlreadyExists(const QString& path) {
  return QStringLiteral("The Folder \"") + path + QStringLiteral("\" does already exist!");
}
QString Gone(const QString& path) {
  return QStringLiteral("The Folder \"") + path +
         QStringLiteral("\" is not in the working file any more. Nothing was changed.");
}
}  // namespace foldermsg

namespace {

constexpr qsizetype kHeadBlock = 1 << 20;
constexpr qint64 kRestBlock = 8 << 20;

// The path without its closing "\" (for messages).
QString WithoutSlash(const QString& path) { return path.endsWith(u'\\') ? path.chopped(1) : path; }

bool SamePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString RecordPath(const CatalogHead::Record& r) { return FolderPathWithSlash(DecodeLine(r.path)); }


// Compares record path lines with one folder path (closing "\\" included)
// without regard to case. Plain ASCII is compared on the bytes, anything else
// decoded first: tens of thousands of records are looked at per command.
class PathMatcher {
 public:
  explicit PathMatcher(const QString& path) : path_(FolderPathWithSlash(path)) {
    ascii_ = std::all_of(path_.begin(), path_.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii_) lower_ = path_.toLatin1().toLower();
  }
  const QString& path() const { return path_; }
  // The line is this path.
  bool equals(QByteArrayView line) const { return match(line, true); }
  // The line is this path or a path below it.
  bool covers(QByteArrayView line) const { return match(line, false); }

 private:
  bool match(QByteArrayView line, bool whole) const {
    if (ascii_) {
      const qsizetype n = line.isEmpty() ? 0 : line.size() + (line.back() == '\\' ? 0 : 1);
      if (whole ? n != lower_.size() : n < lower_.size()) return false;
      bool plain = true;
      for (qsizetype i = 0; i < lower_.size(); ++i) {
        const char c = i < line.size() ? line[i] : '\\';
        if (static_cast<unsigned char>(c) >= 0x80) {
          plain = false;
          break;
        }
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != lower_[i]) return false;
      }
      if (plain) return true;
    }
    const QString p = FolderPathWithSlash(DecodeLine(line));
    return whole ? SamePath(p, path_) : p.startsWith(path_, Qt::CaseInsensitive);
  }
  QString path_;
  QByteArray lower_;
  bool ascii_ = false;
};

// Whether a record has the path (letter case does not count).
bool PathInUse(const CatalogHead& head, const QString& path) {
  const PathMatcher wanted(path);
  for (const auto& r : head.records())
    if (wanted.equals(r.path)) return true;
  return false;
}

// The decoded paths of the folder (path with "\") and of everything below
// it, by record; empty for the other records. Nothing when no record is it
// or below it.
std::optional<std::vector<QString>> SubTreePaths(const CatalogHead& head, const QString& folderPath) {
  const PathMatcher folder(folderPath);
  std::vector<QString> paths(head.records().size());
  bool found = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!folder.covers(head.records()[i].path)) continue;
    paths[i] = RecordPath(head.records()[i]);
    found = true;
  }
  if (!found) return std::nullopt;
  return paths;
}

// The first 8 characters of an ID line, short ones filled with blanks: what
// entry lines are compared with.
FolderKey KeyOfIdLine(QByteArrayView id) {
  char k[kFolderIdLength];
  std::memset(k, ' ', sizeof k);
  std::memcpy(k, id.data(), size_t(std::min<qsizetype>(id.size(), kFolderIdLength)));
  return *FolderKeyOf(QByteArrayView(k, kFolderIdLength));
}

// A name as it may go into a record: control characters become "_". Empty
// when it cannot be a folder name; 'why' then says so.
QString CleanName(const QString& name, QString* why) {
  const QString n = ReplaceControlChars(name);
  if (n.isEmpty()) *why = QString::fromLatin1(foldermsg::EmptyName);
  else if (n.contains(u'\\')) *why = QString::fromLatin1(foldermsg::BackslashInName);
  else return n;
  return QString();
}

QString CleanText(const QString& text) { return ReplaceControlChars(text).replace(u'\\', u'_'); }

// The type character of an image number; one that would make a control
// character (or no character at all) gives the plain folder.
QChar TypeChar(int image) {
  if (image < 32 - kFolderIconBase || image > 0xD7FF - kFolderIconBase) image = 10;
  return QChar(char16_t(kFolderIconBase + image));
}

FolderCommandResult Refused(const QString& message) {
  FolderCommandResult r;
  r.outcome = FolderCommandResult::Refused;
  r.message = message;
  return r;
}

FolderCommandResult Failed(const QString& why) {
  FolderCommandResult r;
  r.outcome = FolderCommandResult::Failed;
  r.message = why;
  return r;
}

// Writes kept records, runs of untouched ones in one piece as they stand. A
// record the file ended inside is written whole, so that what follows it
// cannot be read as its missing lines.
class RecordCopier {
 public:
  RecordCopier(CatalogRewriter& rw, const CatalogHead& head) : rw_(rw), bytes_(head.bytes()) {}
  ~RecordCopier() { flush(); }
  void keep(const CatalogHead::Record& r) {
    if (!r.complete) {
      flush();
      rw_.writeFolderLines(r.path, r.text, r.id);
      return;
    }
    if (begin_ >= 0 && end_ == r.begin) {
      end_ = r.end;
      return;
    }
    flush();
    begin_ = r.begin;
    end_ = r.end;
  }
  void write(QByteArrayView path, QByteArrayView text, QByteArrayView id) {
    flush();
    rw_.writeFolderLines(path, text, id);
  }
  void flush() {
    if (begin_ >= 0) rw_.writeRaw(QByteArrayView(bytes_).sliced(begin_, end_ - begin_));
    begin_ = -1;
  }

 private:
  CatalogRewriter& rw_;
  const QByteArray& bytes_;
  qsizetype begin_ = -1, end_ = -1;
};

void CopyRest(CatalogHead& head, CatalogRewriter& rw, const FolderProgress& progress) {
  const qint64 total = std::max<qint64>(head.fileSize() - head.restOffset(), 0);
  head.copyRest(rw, [&](qint64 done) {
    if (progress) progress(done, total);
  });
}

// The head's file is let go of first: the rewrite hands the replaced file to
// a thread of its own, where the system gives its space back, and that only
// helps when no other descriptor keeps the file until later.
FolderCommandResult Commit(Core& core, CatalogRewriter& rw, CatalogHead& head, FolderCommandResult done) {
  head.close();
  QString why;
  if (!rw.commit(&why)) return Failed(why);
  // As the header update after every rewrite does.
  core.markActiveChanged();
  done.outcome = FolderCommandResult::Done;
  return done;
}

}  // namespace

// --- reading ---------------------------------------------------------------------

bool CatalogHead::fill(qsizetype atLeast) {
  if (eof_) return true;
  const qsizetype want = std::max({atLeast, kHeadBlock, bytes_.size()});
  const qsizetype old = bytes_.size();
  const char* before = bytes_.constData();
  bytes_.resize(old + want);
  // Records read so far point into the buffer: move them along with it.
  if (bytes_.constData() != before && old > 0) {
    const auto rebase = [&](QByteArrayView& v) { v = QByteArrayView(bytes_.constData() + (v.data() - before), v.size()); };
    for (Record& r : records_) {
      rebase(r.path);
      rebase(r.text);
      rebase(r.id);
    }
  }
  const qint64 n = file_.read(bytes_.data() + old, want);
  if (n < 0) {
    bytes_.resize(old);
    return false;
  }
  bytes_.resize(old + qsizetype(n));
  if (n == 0) eof_ = true;
  return true;
}

bool CatalogHead::open(const QString& path, QString* error) {
  file_.close();
  bytes_.clear();
  records_.clear();
  terminated_ = eof_ = false;
  file_.setFileName(path);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    file_.close();
    return false;
  };
  if (!file_.open(QIODevice::ReadOnly)) return fail(file_.errorString());
  fileSize_ = file_.size();
  {
    struct stat st;
    stamp_ = ::fstat(file_.handle(), &st) == 0 ? FileStamp::of(st) : FileStamp();
  }
  // The header names where the entries begin: for the catalogs the program
  // writes, the whole folder section comes in one read.
  {
    char header[kHeaderSize];
    const qint64 n = file_.read(header, kHeaderSize);
    if (n < 0) return fail(file_.errorString());
    bytes_ = QByteArray(header, qsizetype(n));
    if (n < kHeaderSize) eof_ = true;
    qint64 offset = 0;
    if (n == kHeaderSize && DecodeCatalogHeader(bytes_, nullptr, &offset) && offset > kHeaderSize) {
      // A damaged header cannot make it read or reserve without bound.
      const qint64 hint = std::min<qint64>({offset + 4096, fileSize_, qint64(64) << 20}) - kHeaderSize;
      if (hint > 0 && !fill(qsizetype(hint))) return fail(file_.errorString());
      records_.reserve(size_t(std::min<qint64>(hint / 32, 1 << 20)));
    }
  }
  if (bytes_.size() < kHeaderSize) return fail(QStringLiteral("the file has no catalog header"));

  // One line from p: its start and length, whether a line end closed it, and
  // p moved past it. False at the end of the file.
  bool readFailed = false;
  auto nextLine = [&](qsizetype& p, qsizetype& start, qsizetype& len, bool& ended) {
    for (;;) {
      const qsizetype n = bytes_.size();
      if (p < n) {
        // One search for either line end (tens of thousands of short lines).
        const char* b = bytes_.constData();
        const qsizetype e = FindLineEnd(b + p, b + n) - b;
        if (e < n && b[e] == '\n') {
          start = p;
          len = e - p;
          ended = true;
          p = e + 1;
          return true;
        }
        if (e < n && (e + 1 < n || eof_)) {  // a CR, and whether LF follows can be told
          start = p;
          len = e - p;
          ended = true;
          p = (e + 1 < n && b[e + 1] == '\n') ? e + 2 : e + 1;
          return true;
        }
        if (e == n && eof_) {
          start = p;
          len = n - p;
          ended = false;
          p = n;
          return true;
        }
      } else if (eof_) {
        return false;
      }
      if (!fill(0)) {
        readFailed = true;
        return false;
      }
    }
  };

  struct Line {
    qsizetype pos = 0, len = 0;
    bool ended = false;
  };
  qsizetype p = kHeaderSize;
  for (;;) {
    Line l1, l2, l3;
    const qsizetype begin = p;
    if (!nextLine(p, l1.pos, l1.len, l1.ended)) break;
    if (l1.len == 0) {
      terminated_ = true;
      break;
    }
    if (!nextLine(p, l2.pos, l2.len, l2.ended)) l2 = Line{};
    if (!nextLine(p, l3.pos, l3.len, l3.ended)) l3 = Line{};
    // The lines are in the buffer now; it only grows (and moves) in fill().
    const char* b = bytes_.constData();
    records_.push_back(Record{begin, p, QByteArrayView(b + l1.pos, l1.len), QByteArrayView(b + l2.pos, l2.len),
                              QByteArrayView(b + l3.pos, l3.len), l1.ended && l2.ended && l3.ended});
  }
  if (readFailed) return fail(file_.errorString());
  restOffset_ = p;
  return true;
}

void CatalogHead::copyRest(CatalogRewriter& rw, const std::function<void(qint64)>& progress) {
  const qint64 inMemory = std::max<qint64>(bytes_.size() - restOffset_, 0);
  if (inMemory > 0) rw.writeRaw(QByteArrayView(bytes_).sliced(restOffset_));
  if (progress) progress(inMemory);
  if (eof_) return;
  rw.copyFrom(file_, bytes_.size(), [&](qint64 done) {
    if (progress) progress(inMemory + done);
  });
}

std::vector<CatalogSnapshot::FolderRecord> CatalogHead::folderRecords() const {
  std::vector<CatalogSnapshot::FolderRecord> out;
  out.reserve(records_.size());
  for (const Record& r : records_) out.push_back({r.path, r.text, r.id});
  return out;
}

bool CatalogHead::readRest(const std::function<bool(QByteArrayView block)>& f, QString* error) {
  if (restOffset_ < bytes_.size()) {
    if (!f(QByteArrayView(bytes_).sliced(restOffset_))) return true;
  }
  if (eof_) return true;
  QByteArray buf(qsizetype(kRestBlock), Qt::Uninitialized);
  for (;;) {
    const qint64 n = file_.read(buf.data(), buf.size());
    if (n < 0) {
      if (error) *error = file_.errorString();
      return false;
    }
    if (n == 0) return true;
    if (!f(QByteArrayView(buf.constData(), qsizetype(n)))) return true;
  }
}

// --- folder paths and IDs ------------------------------------------------------------

QString FolderPathWithSlash(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'\\')) return path;
  return path + u'\\';
}

QString LowestFreeFolderId(const std::vector<CatalogHead::Record>& records) {
  std::vector<bool> used(records.size() + 1, false);
  for (const auto& r : records) {
    // Plain digits are read directly; anything else by the number rule.
    double v = 0;
    if (!r.id.isEmpty() && r.id.size() <= 15 && std::all_of(r.id.begin(), r.id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      qint64 n = 0;
      for (char c : r.id) n = n * 10 + (c - '0');
      v = double(n);
    } else {
      v = NumericValue(DecodeLine(r.id));
    }
    if (v >= 0 && v < double(used.size()) && v == std::floor(v)) used[size_t(v)] = true;
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i]) return qint64(i) > kMaxFolderId ? QString() : FormatFolderId(qint64(i));
  return QString();
}

QString LowestFreeFolderId(const QString& file, QString* error) {
  CatalogHead head;
  if (!head.open(file, error)) return QString();
  const QString id = LowestFreeFolderId(head.records());
  if (id.isEmpty() && error) *error = QStringLiteral("every folder ID is in use");
  return id;
}

// --- commands ------------------------------------------------------------------------

FolderCommandResult CreateFolder(Core& core, const QString& file, const QString& parentPath, const QString& name,
                                 const QString& text, int image) {
  QString why;
  const QString cleanName = CleanName(name, &why);
  if (cleanName.isEmpty()) return Refused(why);
  const QString newPath = FolderPathWithSlash(ReplaceControlChars(parentPath)) + cleanName + u'\\';

  CatalogHead head;
  if (!head.open(file, &why)) return Failed(why);
  if (PathInUse(head, newPath)) return Refused(foldermsg::AlreadyExists(WithoutSlash(newPath)));
  const QString id = LowestFreeFolderId(head.records());
  if (id.isEmpty()) return Failed(QStringLiteral("every folder ID is in use"));

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  {
    RecordCopier copy(rw, head);
    for (const auto& r : head.records()) copy.keep(r);
  }
  rw.writeFolderLines(EncodeLine(newPath), EncodeLine(CleanText(text) + TypeChar(image)), EncodeLine(id));
  rw.endFolders();
  CopyRest(head, rw, {});
  FolderCommandResult done;
  done.path = newPath;
  done.folderId = id;
  done.folders = 1;
  return Commit(core, rw, head, done);
}

FolderCommandResult DeleteFolder(Core& core, const QString& file, const QString& folderPath,
                                 const FolderProgress& progress) {
  const QString s = FolderPathWithSlash(folderPath);
  if (s.isEmpty()) return Refused(foldermsg::Gone(folderPath));
  QString why;
  CatalogHead head;
  if (!head.open(file, &why)) return Failed(why);

  QSet<FolderKey> drop;
  std::vector<bool> goes(head.records().size(), false);
  int count = 0;
  const PathMatcher folder(s);
  for (size_t i = 0; i < head.records().size(); ++i) {
    if (folder.covers(head.records()[i].path)) {
      goes[i] = true;
      drop.insert(KeyOfIdLine(head.records()[i].id));
      ++count;
    }
  }
  if (count == 0) return Refused(foldermsg::Gone(WithoutSlash(s)));
  // An ID that a remaining folder also uses keeps its entries with that
  // folder. (Looked up in the small set, not gathered into a large one.)
  for (size_t i = 0; i < head.records().size() && !drop.isEmpty(); ++i)
    if (!goes[i]) drop.remove(KeyOfIdLine(head.records()[i].id));

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  {
    RecordCopier copy(rw, head);
    for (size_t i = 0; i < head.records().size(); ++i)
      if (!goes[i]) copy.keep(head.records()[i]);
  }
  rw.endFolders();
  qint64 removed = 0;
  LineEdits gone;  // the lines taken out, for the indexes of the file
  qint64 afterCr = -1;         // where a line after one ended by a CR alone begins
  bool crThenGone = false, linesJoined = false;
  if (drop.isEmpty()) {
    CopyRest(head, rw, progress);
  } else {
    // Worker threads pick out the entries of the dropped IDs block by block;
    // everything else goes over as it stands, line ends and all.
    const qint64 total = std::max<qint64>(head.fileSize() - head.restOffset(), 0);
    GatherWriter w(rw, 0, /*background=*/true);
    const bool read = RewriteTaggedBlocks(
        file, head.restOffset(), head.fileSize(),
        [&drop](QByteArrayView line, qint64, QByteArrayView) -> quint32 {
          return line.size() >= kFolderIdLength && drop.contains(*FolderKeyOf(line.first(kFolderIdLength))) ? 1 : 0;
        },
        w,
        [&](const LineBlock& b, const MarkedLine& m) {
          const qint64 at = b.offset + m.at;
          if (m.tag) {
            ++removed;
            gone.push_back(LineEdit{at, m.next - m.at, 0});
            if (at == afterCr) {
              afterCr = b.offset + m.next;
              crThenGone = true;
            }
          } else {
            w.bytes(b.lineWithEnd(m));
            // A line ended by a CR alone, the lines after it taken out, and
            // then an empty line ended by LF: CR and LF now make one line
            // end, and the file one line less than the lines that went.
            if (crThenGone && at == afterCr && b.data[m.at] == '\n') linesJoined = true;
            crThenGone = false;
            afterCr = m.next == m.at + m.length + 1 && b.data[m.at + m.length] == '\r' ? b.offset + m.next : -1;
          }
        },
        [&](const LineBlock& b) {
          if (progress) progress(b.offset + b.data.size() - head.restOffset(), total);
        },
        &why);
    if (!read) {
      rw.abandon();
      return Failed(why);
    }
  }
  FolderCommandResult result;
  result.folders = count;
  result.entriesRemoved = removed;
  const FileStamp read = head.stamp();
  result = Commit(core, rw, head, result);
  // (Line ends that now meet as one are more than taking lines out: the
  // file is read again.)
  if (result.done() && !linesJoined) NoteEntryLinesRemoved(file, read, std::move(gone));
  return result;
}

FolderCommandResult EditFolder(Core& core, const QString& file, const QString& folderPath, const QString& folderId,
                               const QString& newName, const QString& text, int image) {
  QString why;
  const QString cleanName = CleanName(newName, &why);
  if (cleanName.isEmpty()) return Refused(why);
  const QString s = FolderPathWithSlash(folderPath);
  if (s.isEmpty()) return Refused(foldermsg::Gone(folderPath));
  const QString oldName = LastPathPart(s);
  const QString parent = s.left(s.size() - oldName.size() - 1);
  const QString newPath = parent + cleanName + u'\\';
  const QByteArray id = folderId.toUtf8();

  CatalogHead head;
  if (!head.open(file, &why)) return Failed(why);
  const auto subTree = SubTreePaths(head, s);
  if (!subTree) return Refused(foldermsg::Gone(WithoutSlash(s)));
  const std::vector<QString>& paths = *subTree;
  // A change of letter case alone is never refused.
  if (!SamePath(cleanName, oldName) && PathInUse(head, newPath))
    return Refused(foldermsg::AlreadyExists(WithoutSlash(newPath)));

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  int changed = 0;
  {
    RecordCopier copy(rw, head);
    const QByteArray textLine = EncodeLine(CleanText(text) + TypeChar(image));
    for (size_t i = 0; i < head.records().size(); ++i) {
      const auto& r = head.records()[i];
      const QString& p = paths[i];
      if (p.isEmpty()) {
        copy.keep(r);
        continue;
      }
      const QByteArray pathLine = EncodeLine(newPath + p.mid(s.size()));
      const bool edited = p.size() == s.size() && r.id.first(std::min<qsizetype>(r.id.size(), kFolderIdLength)) == id;
      if (!edited && pathLine == r.path) {
        copy.keep(r);
        continue;
      }
      copy.write(pathLine, edited ? QByteArrayView(textLine) : r.text, r.id);
      ++changed;
    }
  }
  rw.endFolders();
  CopyRest(head, rw, {});
  FolderCommandResult done;
  done.path = newPath;
  done.folders = changed;
  return Commit(core, rw, head, done);
}

QString FolderMoveRefusal(const QString& folderPath, const QString& target,
                          const std::function<bool(const QString& path)>& inUse) {
  const QString s = FolderPathWithSlash(folderPath);
  const QString name = LastPathPart(s);
  const QString parent = s.left(s.size() - name.size() - 1);  // "" for a top-level folder
  const bool toTop = target == QLatin1String("\\");
  const QString t = toTop ? QString() : FolderPathWithSlash(target);
  if (!toTop && inUse(t + name + u'\\')) return QString::fromLatin1(foldermsg::SameNameInTarget);
  if (SamePath(t, parent)) return QString::fromLatin1(foldermsg::SameObjects);
  if (!toTop && t.size() >= s.size() && t.startsWith(s, Qt::CaseInsensitive))
    return QString::fromLatin1(foldermsg::IntoItself);
  if (toTop && inUse(name + u'\\')) return QString::fromLatin1(foldermsg::SameNameInTarget);
  return QString();
}

FolderCommandResult MoveFolder(Core& core, const QString& file, const QString& folderPath, const QString& target) {
  const QString s = FolderPathWithSlash(folderPath);
  if (s.isEmpty()) return Refused(foldermsg::Gone(folderPath));
  if (target.isEmpty()) return Refused(QString());
  const QString name = LastPathPart(s);
  const QString parent = s.left(s.size() - name.size() - 1);  // "" for a top-level folder
  const bool toTop = target == QLatin1String("\\");
  const QString t = toTop ? QString() : FolderPathWithSlash(target);

  QString why;
  CatalogHead head;
  if (!head.open(file, &why)) return Failed(why);
  const auto subTree = SubTreePaths(head, s);
  if (!subTree) return Refused(foldermsg::Gone(WithoutSlash(s)));
  const std::vector<QString>& paths = *subTree;
  const QString refusal =
      FolderMoveRefusal(s, target, [&head](const QString& path) { return PathInUse(head, path); });
  if (!refusal.isEmpty()) return Refused(refusal);

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  int moved = 0;
  {
    RecordCopier copy(rw, head);
    for (size_t i = 0; i < head.records().size(); ++i) {
      const auto& r = head.records()[i];
      if (paths[i].isEmpty()) {
        copy.keep(r);
        continue;
      }
      copy.write(EncodeLine(t + paths[i].mid(parent.size())), r.text, r.id);
      ++moved;
    }
  }
  rw.endFolders();
  CopyRest(head, rw, {});
  FolderCommandResult done;
  done.path = t + name + u'\\';
  done.folders = moved;
  return Commit(core, rw, head, done);
}

}  // namespace zuv
