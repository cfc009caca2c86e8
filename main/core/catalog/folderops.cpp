#include "catalog/folderops.h"

#include "catalog/catalog.h"
#include "program/core.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"

#include <QSet>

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

bool CopyRest(CatalogHead& head, CatalogRewriter& rw, const FolderProgress& progress, QString* error) {
  qint64 done = 0;
  const qint64 total = std::max<qint64>(head.fileSize() - head.restOffset(), 0);
  return head.readRest(
      [&](QByteArrayView block) {
        rw.writeRaw(block);
        done += block.size();
        if (progress) progress(done, total);
        return true;
      },
      error);
}

FolderCommandResult Commit(Core& core, CatalogRewriter& rw, FolderCommandResult done) {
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
  bytes_.resize(old + want);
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
  while (bytes_.size() < kHeaderSize && !eof_)
    if (!fill(kHeaderSize)) return fail(file_.errorString());
  if (bytes_.size() < kHeaderSize) return fail(QStringLiteral("the file has no catalog header"));

  // One line from p: its start and length, whether a line end closed it, and
  // p moved past it. False at the end of the file.
  bool readFailed = false;
  auto nextLine = [&](qsizetype& p, qsizetype& start, qsizetype& len, bool& ended) {
    for (;;) {
      const qsizetype n = bytes_.size();
      if (p < n) {
        const char* b = bytes_.constData();
        const char* lf = static_cast<const char*>(std::memchr(b + p, '\n', size_t(n - p)));
        const qsizetype stop = lf ? lf - b : n;
        const char* cr = static_cast<const char*>(std::memchr(b + p, '\r', size_t(stop - p)));
        if (cr && (cr - b + 1 < n || eof_)) {
          const qsizetype c = cr - b;
          start = p;
          len = c - p;
          ended = true;
          p = (c + 1 < n && b[c + 1] == '\n') ? c + 2 : c + 1;
          return true;
        }
        if (!cr && lf) {
          start = p;
          len = stop - p;
          ended = true;
          p = stop + 1;
          return true;
        }
        if (!cr && eof_) {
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

  struct Raw {
    qsizetype begin, end, pathPos, pathLen, textPos, textLen, idPos, idLen;
    bool complete;
  };
  std::vector<Raw> raw;
  qsizetype p = kHeaderSize;
  for (;;) {
    Raw r{};
    r.begin = p;
    bool e1 = false, e2 = false, e3 = false;
    if (!nextLine(p, r.pathPos, r.pathLen, e1)) break;
    if (r.pathLen == 0) {
      terminated_ = true;
      break;
    }
    if (!nextLine(p, r.textPos, r.textLen, e2)) r.textPos = r.textLen = 0;
    if (!nextLine(p, r.idPos, r.idLen, e3)) r.idPos = r.idLen = 0;
    r.end = p;
    r.complete = e1 && e2 && e3;
    raw.push_back(r);
  }
  if (readFailed) return fail(file_.errorString());
  restOffset_ = p;
  const QByteArrayView all(bytes_);
  records_.reserve(raw.size());
  for (const Raw& r : raw)
    records_.push_back(Record{r.begin, r.end, all.sliced(r.pathPos, r.pathLen), all.sliced(r.textPos, r.textLen),
                              all.sliced(r.idPos, r.idLen), r.complete});
  return true;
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
    const double v = NumericValue(DecodeLine(r.id));
    if (v >= 0 && v < double(used.size()) && v == std::floor(v)) used[size_t(v)] = true;
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i]) return qint64(i) > kMaxFolderId ? QString() : FormatFolderId(qint64(i));
  return QString();
}

std::vector<FolderKey> SubTreeFolderKeys(const std::vector<CatalogHead::Record>& records, const QString& folderPath) {
  std::vector<FolderKey> out;
  const QString s = FolderPathWithSlash(folderPath);
  if (s.isEmpty()) return out;
  for (const auto& r : records)
    if (RecordPath(r).startsWith(s, Qt::CaseInsensitive)) out.push_back(KeyOfIdLine(r.id));
  return out;
}

void EntryLineFilter::feed(QByteArrayView block) {
  if (block.isEmpty()) return;
  qsizetype start = 0;
  if (!carry_.isEmpty()) {
    if (carry_.endsWith('\r')) {
      // Its line ended in CR; an LF right after it belongs to that end.
      if (!block.isEmpty() && block[0] == '\n') {
        carry_.append('\n');
        start = 1;
      }
    } else {
      const qsizetype e = lineEnd(block, 0);
      if (e < 0) {
        carry_.append(block);
        return;
      }
      carry_.append(block.first(e));
      start = e;
    }
    whole(carry_);
    carry_.clear();
  }
  const char* b = block.data();
  qsizetype run = start, p = start;
  while (p < block.size()) {
    const qsizetype next = lineEnd(block, p);
    if (next < 0) break;
    if (dropped(QByteArrayView(b + p, next - p))) {
      if (p > run) write_(block.sliced(run, p - run));
      run = next;
    }
    p = next;
  }
  if (p > run) write_(block.sliced(run, p - run));
  carry_ = block.sliced(p).toByteArray();
}

void EntryLineFilter::finish() {
  if (!carry_.isEmpty()) whole(carry_);
  carry_.clear();
}

qsizetype EntryLineFilter::lineEnd(QByteArrayView block, qsizetype p) {
  const char* b = block.data();
  const qsizetype n = block.size();
  const char* lf = static_cast<const char*>(std::memchr(b + p, '\n', size_t(n - p)));
  const qsizetype stop = lf ? lf - b : n;
  const char* cr = static_cast<const char*>(std::memchr(b + p, '\r', size_t(stop - p)));
  if (cr) {
    const qsizetype c = cr - b;
    if (c + 1 >= n) return -1;
    return b[c + 1] == '\n' ? c + 2 : c + 1;
  }
  return lf ? stop + 1 : -1;
}

bool EntryLineFilter::dropped(QByteArrayView lineWithEnd) {
  if (lineWithEnd.size() < kFolderIdLength) return false;
  const QByteArrayView id = lineWithEnd.first(kFolderIdLength);
  if (id.contains('\r') || id.contains('\n')) return false;
  if (!drop_.contains(*FolderKeyOf(id))) return false;
  ++removed_;
  return true;
}

void EntryLineFilter::whole(const QByteArray& line) {
  if (!dropped(line)) write_(line);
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
  for (const auto& r : head.records())
    if (SamePath(RecordPath(r), newPath)) return Refused(foldermsg::AlreadyExists(WithoutSlash(newPath)));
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
  if (!CopyRest(head, rw, {}, &why)) {
    rw.abandon();
    return Failed(why);
  }
  FolderCommandResult done;
  done.path = newPath;
  done.folderId = id;
  done.folders = 1;
  return Commit(core, rw, done);
}

FolderCommandResult DeleteFolder(Core& core, const QString& file, const QString& folderPath,
                                 const FolderProgress& progress) {
  const QString s = FolderPathWithSlash(folderPath);
  if (s.isEmpty()) return Refused(foldermsg::Gone(folderPath));
  QString why;
  CatalogHead head;
  if (!head.open(file, &why)) return Failed(why);

  QSet<FolderKey> deleted, kept;
  std::vector<bool> goes(head.records().size(), false);
  int count = 0;
  for (size_t i = 0; i < head.records().size(); ++i) {
    const auto& r = head.records()[i];
    if (RecordPath(r).startsWith(s, Qt::CaseInsensitive)) {
      goes[i] = true;
      deleted.insert(KeyOfIdLine(r.id));
      ++count;
    } else {
      kept.insert(KeyOfIdLine(r.id));
    }
  }
  if (count == 0) return Refused(foldermsg::Gone(WithoutSlash(s)));
  // An ID that a remaining folder also uses keeps its entries with that folder.
  QSet<FolderKey> drop = deleted;
  drop.subtract(kept);

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  {
    RecordCopier copy(rw, head);
    for (size_t i = 0; i < head.records().size(); ++i)
      if (!goes[i]) copy.keep(head.records()[i]);
  }
  rw.endFolders();
  qint64 removed = 0;
  if (drop.isEmpty()) {
    if (!CopyRest(head, rw, progress, &why)) {
      rw.abandon();
      return Failed(why);
    }
  } else {
    EntryLineFilter filter(drop, [&rw](QByteArrayView b) { rw.writeRaw(b); });
    qint64 done = 0;
    const qint64 total = std::max<qint64>(head.fileSize() - head.restOffset(), 0);
    const bool read = head.readRest(
        [&](QByteArrayView block) {
          filter.feed(block);
          done += block.size();
          if (progress) progress(done, total);
          return true;
        },
        &why);
    if (!read) {
      rw.abandon();
      return Failed(why);
    }
    filter.finish();
    removed = filter.removed();
  }
  FolderCommandResult result;
  result.folders = count;
  result.entriesRemoved = removed;
  return Commit(core, rw, result);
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
  std::vector<QString> paths;
  paths.reserve(head.records().size());
  bool found = false;
  for (const auto& r : head.records()) {
    paths.push_back(RecordPath(r));
    found = found || paths.back().startsWith(s, Qt::CaseInsensitive);
  }
  if (!found) return Refused(foldermsg::Gone(WithoutSlash(s)));
  // A change of letter case alone is never refused.
  if (!SamePath(cleanName, oldName))
    for (const QString& p : paths)
      if (SamePath(p, newPath)) return Refused(foldermsg::AlreadyExists(WithoutSlash(newPath)));

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  int changed = 0;
  {
    RecordCopier copy(rw, head);
    const QByteArray textLine = EncodeLine(CleanText(text) + TypeChar(image));
    for (size_t i = 0; i < head.records().size(); ++i) {
      const auto& r = head.records()[i];
      const QString& p = paths[i];
      if (!p.startsWith(s, Qt::CaseInsensitive)) {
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
  if (!CopyRest(head, rw, {}, &why)) {
    rw.abandon();
    return Failed(why);
  }
  FolderCommandResult done;
  done.path = newPath;
  done.folders = changed;
  return Commit(core, rw, done);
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
  std::vector<QString> paths;
  paths.reserve(head.records().size());
  bool found = false;
  for (const auto& r : head.records()) {
    paths.push_back(RecordPath(r));
    found = found || paths.back().startsWith(s, Qt::CaseInsensitive);
  }
  if (!found) return Refused(foldermsg::Gone(WithoutSlash(s)));
  auto inUse = [&](const QString& path) {
    for (const QString& p : paths)
      if (SamePath(p, path)) return true;
    return false;
  };
  if (!toTop && inUse(t + name + u'\\')) return Refused(QString::fromLatin1(foldermsg::SameNameInTarget));
  if (SamePath(t, parent)) return Refused(QString::fromLatin1(foldermsg::SameObjects));
  if (!toTop && t.size() >= s.size() && t.startsWith(s, Qt::CaseInsensitive))
    return Refused(QString::fromLatin1(foldermsg::IntoItself));
  if (toTop && inUse(name + u'\\')) return Refused(QString::fromLatin1(foldermsg::SameNameInTarget));

  CatalogRewriter rw(core, file);
  if (!rw.begin(&why)) return Failed(why);
  int moved = 0;
  {
    RecordCopier copy(rw, head);
    for (size_t i = 0; i < head.records().size(); ++i) {
      const auto& r = head.records()[i];
      if (!paths[i].startsWith(s, Qt::CaseInsensitive)) {
        copy.keep(r);
        continue;
      }
      copy.write(EncodeLine(t + paths[i].mid(parent.size())), r.text, r.id);
      ++moved;
    }
  }
  rw.endFolders();
  if (!CopyRest(head, rw, {}, &why)) {
    rw.abandon();
    return Failed(why);
  }
  FolderCommandResult done;
  done.path = t + name + u'\\';
  done.folders = moved;
  return Commit(core, rw, done);
}

}  // namespace zuv
