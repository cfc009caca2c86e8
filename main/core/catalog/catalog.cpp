#include "catalog/catalog.h"

#include "settings/casemode.h"
#include "program/core.h"
#include "catalog/duplicates.h"
#include "catalog/entryappender.h"
#include "catalog/entryindex.h"
#include "files/linereader.h"
#include "files/atomicfile.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace zuv {

const char* const kEntryFieldCaptions[kEntryFieldCount] = {
    "Filename", "Size",   "Path",  "Drive-ID", "Read-Only", "Drive Description", "File-Date", "Content-Type",
    "Title",    "Artist", "Album", "Genre",    "Producer",  "Style",             "Track",     "Year",
    "Comment",  "Description", "Length", "Bitrate (kbps)", "Frequency (hz)", "Mode"};

namespace {
const QString kTitle = QStringLiteral("ZUV");
const QString kErrorTitle = QStringLiteral("ZUV-Error");
}  // namespace

// --- header --------------------------------------------------------------

QByteArray EncodeCatalogHeader(qint64 entriesOffset, int version) {
  QByteArray h(kHeaderSize, '\0');
  h[0] = char(version);
  qint64 v = entriesOffset;
  for (int i = 4; i >= 1; --i) {
    h[i] = char(v % 100);
    v /= 100;
  }
  return h;
}

bool DecodeCatalogHeader(QByteArrayView bytes, int* version, qint64* entriesOffset) {
  if (bytes.size() < kHeaderSize) return false;
  qint64 v = 0;
  for (int i = 1; i <= 4; ++i) {
    const int pair = static_cast<unsigned char>(bytes[i]);
    if (pair > 99) return false;
    v = v * 100 + pair;
  }
  if (version) *version = static_cast<unsigned char>(bytes[0]);
  if (entriesOffset) *entriesOffset = v;
  return true;
}

QByteArray NewCatalogBytes() { return EncodeCatalogHeader(8) + "\r\n"; }

// --- folders -------------------------------------------------------------

QString FormatFolderId(qint64 id) { return QStringLiteral("%1").arg(id, kFolderIdLength, 10, QLatin1Char('0')); }

QByteArray TocEntry::toBytes() const {
  QByteArray b;
  b += EncodeLine(ReplaceControlChars(path));
  b += "\r\n";
  b += EncodeLine(ReplaceControlChars(description) + QChar(char16_t(kFolderIconBase + icon)));
  b += "\r\n";
  b += EncodeLine(ReplaceControlChars(id));
  b += "\r\n";
  return b;
}

TocEntry TocEntry::fromLines(QByteArrayView pathLine, QByteArrayView descLine, QByteArrayView idLine) {
  TocEntry t;
  t.path = DecodeLine(pathLine);
  const QString d = DecodeLine(descLine);
  if (!d.isEmpty()) {
    t.icon = int(d.back().unicode()) - kFolderIconBase;
    t.description = d.left(d.size() - 1);
  }
  t.id = DecodeLine(idLine);
  return t;
}

namespace {

// Reads the folder section with a line reader positioned at byte 6; calls
// f(path, desc, id) per record. Returns the 1-based position after the section.
template <typename Reader, typename F>
qint64 scanFolderSection(Reader& r, F&& f, bool* terminated, int* missingLines) {
  QByteArray l[3];
  *terminated = false;
  *missingLines = 0;
  for (;;) {
    for (int part = 0; part < 3; ++part) {
      const qint64 before = r.pos();
      if (!r.readLine(l[part])) {
        if (part > 0) {
          // A record cut short by the end of the file: missing lines are empty.
          for (int k = part; k < 3; ++k) l[k].clear();
          *missingLines = 3 - part;
          f(l[0], l[1], l[2]);
        }
        return r.pos() + 1;
      }
      switch (ClassifyFolderLine(l[part], part)) {
        case FolderLine::Record:
          break;
        case FolderLine::ClosingLine:
          *terminated = true;
          return r.pos() + 1;
        case FolderLine::EntryLine:
          if (part > 0) {
            for (int k = part; k < 3; ++k) l[k].clear();
            *missingLines = 3 - part;
            f(l[0], l[1], l[2]);
          }
          return before + 1;
      }
    }
    f(l[0], l[1], l[2]);
  }
}

// Line reading over an in-memory catalog, with the LineReader interface.
class BufferReader {
 public:
  BufferReader(QByteArrayView d, qsizetype start) : d_(d), p_(start) {}
  bool readLine(QByteArray& line) {
    if (p_ >= d_.size()) return false;
    p_ = ForEachLine(d_, p_, [&](QByteArrayView l, qsizetype) {
      line = l.toByteArray();
      return false;
    });
    return true;
  }
  qint64 pos() const { return p_; }

 private:
  QByteArrayView d_;
  qsizetype p_;
};

}  // namespace

FolderSection ParseFolderSection(QByteArrayView data) {
  FolderSection s;
  if (data.size() <= kHeaderSize) {
    s.entriesOffset = kHeaderSize + 1;
    return s;
  }
  BufferReader r(data, kHeaderSize);
  s.entriesOffset = scanFolderSection(
      r, [&](const QByteArray& a, const QByteArray& b, const QByteArray& c) { s.folders.append(TocEntry::fromLines(a, b, c)); },
      &s.terminated, &s.missingLines);
  return s;
}

bool ReadFolderSection(const QString& path, FolderSection& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  out = FolderSection();
  LineReader r(&f);
  if (!r.seek(kHeaderSize)) {
    out.entriesOffset = kHeaderSize + 1;
    return true;
  }
  out.entriesOffset = scanFolderSection(
      r, [&](const QByteArray& a, const QByteArray& b, const QByteArray& c) { out.folders.append(TocEntry::fromLines(a, b, c)); },
      &out.terminated, &out.missingLines);
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

// --- entries -------------------------------------------------------------

namespace {
// The one rule of both readers below: after the 8-character folder ID, field
// n is the text between the n-th and the (n+1)-th separator (or the end of the
// line). Text before the first separator belongs to no field; text after a
// 23rd separator neither.
template <typename F>
void SplitFields(QByteArrayView line, F&& f) {
  const char* const end = line.data() + line.size();
  const char* p = line.size() > kFolderIdLength ? line.data() + kFolderIdLength : end;
  p = static_cast<const char*>(std::memchr(p, kFieldSeparator, size_t(end - p)));
  for (int n = 1; n <= kEntryFieldCount && p; ++n) {
    const char* start = p + 1;
    p = static_cast<const char*>(std::memchr(start, kFieldSeparator, size_t(end - start)));
    if (!f(n, QByteArrayView(start, (p ? p : end) - start))) return;
  }
}
}  // namespace

QByteArrayView EntryField(QByteArrayView line, int n) {
  QByteArrayView out;
  if (n < 1 || n > kEntryFieldCount) return out;
  SplitFields(line, [&](int k, QByteArrayView field) {
    if (k < n) return true;
    out = field;
    return false;
  });
  return out;
}

QStringList EntryFields(QByteArrayView line) {
  QStringList out;
  out.reserve(kEntryFieldCount);
  SplitFields(line, [&](int, QByteArrayView field) {
    out.append(DecodeLine(field));
    return true;
  });
  while (out.size() < kEntryFieldCount) out.append(QString());
  return out;
}

QByteArray BuildEntry(const EntryValues& v, int renumberingLevel) {
  QString full = v.fullPath;
  if (!full.isEmpty()) full[0] = full[0].toLower();
  const PathParts parts = SplitNativePath(full);
  const QString name = parts.HasExtension ? parts.BaseName + u'.' + parts.Extension : parts.BaseName;
  QString track = v.track;
  const QString trackText = FormatTrackNumber(track, renumberingLevel);
  const QString fields[kEntryFieldCount] = {name,       v.size,    parts.Directory, v.mediumId, v.readOnly ? QStringLiteral("1") : QStringLiteral("0"),
                                            v.mediumDescription, v.date, v.contentType, v.title, v.artist,
                                            v.album,    v.genre,   v.producer,      v.styles,   trackText,
                                            v.year,     v.comment, v.description,   v.length,   v.bitrate,
                                            v.frequency, v.mode};
  QByteArray line = EncodeLine(ReplaceControlChars(v.folderId));
  for (const QString& f : fields) {
    line += kFieldSeparator;
    line += EncodeLine(ReplaceControlChars(f));
  }
  return line;
}

AddResult AddEntry(Core& core, const QString& file, EntryValues v, QString& skipFlag, QString* writeError) {
  const int mode = core.options.PUBCASEMODE;
  if (mode != 0) {
    for (QString* f : {&v.artist, &v.title, &v.album, &v.comment, &v.description, &v.producer})
      *f = ApplyCaseMode(*f, mode, true);
  }
  const QByteArray line = BuildEntry(v, core.options.RENUMBERINGLEVEL);
  core.markActiveChanged();
  const bool write = skipFlag == QLatin1String("yes") || CheckDuplicateEntry(core, file, line);
  skipFlag = QStringLiteral("no");
  if (!write) return AddResult::Dropped;

  QString why;
  const qint64 before = core.part<EntryAppender>().append(file, line + "\r\n", &why);
  if (before < 0) {
    if (writeError)
      *writeError = why;
    else
      core.prompter().tell(kErrorTitle, QStringLiteral("Unable to add an entry to \"%1\": %2").arg(file, why),
                           MsgIcon::Critical);
    core.part<EntryIndexCache>().invalidate(file);
    return AddResult::Failed;
  }
  core.part<EntryIndexCache>().appended(file, line, before);
  return AddResult::Written;
}

// --- header maintenance and rewrites --------------------------------------

qint64 ReadEntriesOffset(Core& core, const QString& file, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return -1;
  }
  const QByteArray h = f.read(kHeaderSize);
  qint64 off = 0;
  if (!DecodeCatalogHeader(h, nullptr, &off)) {
    if (error) *error = QStringLiteral("the catalog header is damaged");
    return -1;
  }
  core.EntriesOffset = off;
  return off;
}

bool WriteEntriesOffset(const QString& file, qint64 offset, QString* error) {
  if (offset > kMaxEntriesOffset) {
    if (error) *error = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
    return false;
  }
  // Four bytes in place: they cannot be torn apart in a way that matters.
  QFile f(file);
  const QByteArray h = EncodeCatalogHeader(offset);
  if (!f.open(QIODevice::ReadWrite) || f.size() < kHeaderSize || !f.seek(1) || f.write(h.constData() + 1, 4) != 4 ||
      !f.flush()) {
    if (error)
      *error = f.size() < kHeaderSize && f.isOpen() ? QStringLiteral("the file has no catalog header") : f.errorString();
    return false;
  }
  f.close();
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

namespace {
// Where the entries of a file begin, found as ReadFolderSection finds it but
// without decoding a folder: all a header update needs. -1 with the error.
qint64 ScanEntriesOffset(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return -1;
  }
  LineReader r(&f);
  if (!r.seek(kHeaderSize)) return kHeaderSize + 1;
  bool terminated = false;
  int missingLines = 0;
  const qint64 offset =
      scanFolderSection(r, [](const QByteArray&, const QByteArray&, const QByteArray&) {}, &terminated, &missingLines);
  if (r.error()) {
    if (error) *error = f.errorString();
    return -1;
  }
  return offset;
}
}  // namespace

bool UpdateEntriesOffset(Core& core, const QString& file) {
  core.markActiveChanged();
  QString why;
  const qint64 offset = ScanEntriesOffset(file, &why);
  bool ok = offset >= 0;
  if (ok) ok = WriteEntriesOffset(file, offset, &why);
  if (!ok) {
    core.prompter().tell(kErrorTitle,
                         QStringLiteral("Unable to update the header of \"%1\": %2").arg(file, why), MsgIcon::Critical);
  }
  return ok;
}

CatalogRewriter::CatalogRewriter(Core& core, QString target, const QString& scratchName)
    : core_(core), target_(std::move(target)), out_(std::make_unique<AtomicFile>(target_, core.file(scratchName))) {}

CatalogRewriter::~CatalogRewriter() { abandon(); }

QString CatalogRewriter::scratchPath() const { return out_->scratchPath(); }

void CatalogRewriter::setSizeEstimate(qint64 bytes) { out_->setSizeEstimate(bytes); }

bool CatalogRewriter::begin(QString* error) {
  entriesOffset_ = -1;
  if (!out_->open(error)) return false;
  // The header is filled in once the folder section's length is known.
  put(EncodeCatalogHeader(0));
  if (out_->failed() && error) *error = out_->errorString();
  return !out_->failed();
}

void CatalogRewriter::put(QByteArrayView bytes) { out_->write(bytes); }

void CatalogRewriter::writeFolder(const TocEntry& folder) { put(folder.toBytes()); }

void CatalogRewriter::writeFolderLines(QByteArrayView a, QByteArrayView b, QByteArrayView c) {
  for (QByteArrayView l : {a, b, c}) {
    put(l);
    put("\r\n");
  }
}

void CatalogRewriter::endFolders() {
  put("\r\n");
  entriesOffset_ = out_->written() + 1;
}

void CatalogRewriter::writeEntryLine(QByteArrayView line) {
  put(line);
  put("\r\n");
}

void CatalogRewriter::writeRaw(QByteArrayView bytes) { put(bytes); }

void CatalogRewriter::copyFrom(QFileDevice& in, qint64 offset, const std::function<void(qint64)>& progress) {
  copyRange(in, offset, std::max<qint64>(in.size() - offset, 0), progress);
}

void CatalogRewriter::copyRange(QFileDevice& in, qint64 offset, qint64 length,
                                const std::function<void(qint64)>& progress) {
  if (out_->failed()) return;
  // In slices, so that a long copy can show how far it got. A file that is
  // not open has no handle, and the copy fails on it.
  constexpr qint64 kSlice = 64 << 20;
  for (qint64 done = 0; done < length;) {
    const qint64 n = std::min(kSlice, length - done);
    if (!out_->copyFrom(in.handle(), offset + done, n)) return;
    done += n;
    if (progress) progress(done);
  }
}

void CatalogRewriter::writeEntryBytes(QByteArrayView bytes) {
  if (!bytes.isEmpty()) put(bytes);
}

bool CatalogRewriter::writeVector(const struct iovec* pieces, int count) { return out_->writeVector(pieces, count); }

QString CatalogRewriter::failure() const { return out_->failed() ? out_->errorString() : QString(); }

bool CatalogRewriter::commit(QString* error) {
  if (entriesOffset_ < 0) endFolders();
  if (!out_->failed() && entriesOffset_ > kMaxEntriesOffset) {
    out_->cancel();
    if (error) *error = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
    return false;
  }
  out_->writeAt(0, EncodeCatalogHeader(entriesOffset_));
  // A working file is a scratch copy itself: the rename is what must be
  // atomic, not the trip to the disk.
  if (!out_->commit(error, /*durable=*/false)) return false;
  core_.part<EntryIndexCache>().invalidate(target_);
  return true;
}

void CatalogRewriter::abandon() { out_->cancel(); }

// --- folder names and IDs -------------------------------------------------

QString CheckFolderName(const QString& name, Prompter& prompter) {
  if (name.contains(u'\\')) {
    prompter.tell(QStringLiteral("Syntax-Correction"), QStringLiteral("A backslash is not allowed in a folder-name"),
                  MsgIcon::Exclamation);
    return QString();
  }
  return name;
}

bool FindNextFolderId(Core& core, const QString& file, QString* error) {
  core.NextFolderId = 0;
  FolderSection s;
  if (!ReadFolderSection(file, s, error)) return false;
  for (const TocEntry& t : s.folders) {
    const qint64 v = RoundHalfEven(NumericValue(t.id));
    // IDs past the limit only need to stay past it; never overflow.
    if (v >= core.NextFolderId) core.NextFolderId = v > kMaxFolderId ? kMaxFolderId + 1 : v + 1;
  }
  return true;
}

QString NewFolderId(Core& core) {
  if (core.NextFolderId > kMaxFolderId) {
    core.prompter().tell(kTitle, QStringLiteral("Warning! FolderID is over the 99999999 limit!!!!"), MsgIcon::Critical);
    return QString();
  }
  return FormatFolderId(core.NextFolderId++);
}

}  // namespace zuv
