#include "catalog/catalog.h"

#include "settings/casemode.h"
#include "program/core.h"
#include "catalog/duplicates.h"
#include "catalog/entryappender.h"
#include "catalog/entryindex.h"
#include "catalog/lineio.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"

#include <QFileInfo>

#include <cmath>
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
qint64 scanFolderSection(Reader& r, F&& f, bool* terminated) {
  QByteArray l1, l2, l3;
  *terminated = false;
  for (;;) {
    if (!r.readLine(l1)) return r.pos() + 1;
    if (l1.isEmpty()) {
      *terminated = true;
      return r.pos() + 1;
    }
    if (!r.readLine(l2)) l2.clear();
    if (!r.readLine(l3)) l3.clear();
    f(l1, l2, l3);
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
      &s.terminated);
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
      &out.terminated);
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

// --- entries -------------------------------------------------------------

QByteArrayView EntryField(QByteArrayView line, int n) {
  if (n < 1) return {};
  qsizetype p = kFolderIdLength;
  if (p >= line.size()) return {};
  // p points at the separator before field 1.
  for (int i = 1; i < n; ++i) {
    const qsizetype s = line.indexOf(kFieldSeparator, p + 1);
    if (s < 0) return {};
    p = s;
  }
  if (line[p] != kFieldSeparator) {
    // Malformed: the line does not begin its fields with a separator.
    p = line.indexOf(kFieldSeparator, p);
    if (p < 0) return {};
  }
  const qsizetype e = line.indexOf(kFieldSeparator, p + 1);
  return Sub(line, p + 1, (e < 0 ? line.size() : e) - (p + 1));
}

QStringList EntryFields(QByteArrayView line) {
  QStringList out;
  out.reserve(kEntryFieldCount);
  QByteArrayView rest = Sub(line, kFolderIdLength);
  // rest starts with a separator in a well-formed line.
  if (!rest.isEmpty() && rest[0] == kFieldSeparator) rest = Sub(rest, 1);
  qsizetype p = 0;
  for (int i = 0; i < kEntryFieldCount; ++i) {
    if (rest.isEmpty() && i > 0 && p >= rest.size()) {
      out.append(QString());
      continue;
    }
    const qsizetype s = rest.indexOf(kFieldSeparator, p);
    const bool last = (i == kEntryFieldCount - 1) || s < 0;
    const qsizetype end = last ? rest.size() : s;
    out.append(p <= rest.size() ? DecodeLine(Sub(rest, p, end - p)) : QString());
    p = last ? rest.size() + 1 : s + 1;
  }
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
  const qint64 before = core.entryAppender().append(file, line + "\r\n", &why);
  if (before < 0) {
    if (writeError)
      *writeError = why;
    else
      core.prompter().tell(kErrorTitle, QStringLiteral("Unable to add an entry to \"%1\": %2").arg(file, why),
                           MsgIcon::Critical);
    core.entryIndexes().invalidate(file);
    return AddResult::Failed;
  }
  core.entryIndexes().appended(file, line, before);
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

bool UpdateEntriesOffset(Core& core, const QString& file) {
  core.markActiveChanged();
  QString why;
  FolderSection s;
  bool ok = ReadFolderSection(file, s, &why);
  if (ok && s.entriesOffset > kMaxEntriesOffset) {
    why = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
    ok = false;
  }
  if (ok) {
    QFile f(file);
    const QByteArray h = EncodeCatalogHeader(s.entriesOffset);
    if (!f.open(QIODevice::ReadWrite) || f.size() < kHeaderSize || !f.seek(1) || f.write(h.constData() + 1, 4) != 4 ||
        !f.flush()) {
      why = f.size() < kHeaderSize && f.isOpen() ? QStringLiteral("the file has no catalog header") : f.errorString();
      ok = false;
    }
  }
  if (!ok) {
    core.prompter().tell(kErrorTitle,
                         QStringLiteral("Unable to update the header of \"%1\": %2").arg(file, why), MsgIcon::Critical);
  }
  return ok;
}

bool ResetTempFile(Core& core) {
  QFile f(core.file(QStringLiteral("tempfile.tmp")));
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool CopyHeaderToTempFile(Core& core, const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray h = in.read(kHeaderSize);
  QFile out(core.file(QStringLiteral("tempfile.tmp")));
  if (!out.open(QIODevice::ReadWrite)) return false;
  QByteArray rest = out.readAll();
  if (rest.size() < kHeaderSize) rest.resize(kHeaderSize, '\0');
  rest.replace(0, h.size(), h);
  return out.seek(0) && out.write(rest) == rest.size();
}

bool ReplaceWithTempFile(Core& core, const QString& file, QString* error) {
  const QString tmp = core.file(QStringLiteral("tempfile.tmp"));
  if (!QFileInfo::exists(tmp)) {
    if (error) *error = QStringLiteral("the scratch file is missing");
    return false;
  }
  if (!ReplaceFile(tmp, file, error)) return false;
  core.entryIndexes().invalidate(file);
  return true;
}

CatalogRewriter::CatalogRewriter(Core& core, QString target, const QString& scratchName)
    : core_(core), target_(std::move(target)), scratch_(core.file(scratchName)) {}

CatalogRewriter::~CatalogRewriter() {
  if (out_.isOpen()) abandon();
}

QString CatalogRewriter::scratchPath() const { return scratch_; }

bool CatalogRewriter::begin(QString* error) {
  out_.setFileName(scratch_);
  if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = out_.errorString();
    failed_ = true;
    error_ = out_.errorString();
    return false;
  }
  written_ = 0;
  entriesOffset_ = -1;
  failed_ = false;
  put(EncodeCatalogHeader(0));
  return !failed_;
}

void CatalogRewriter::put(QByteArrayView bytes) {
  if (failed_) return;
  if (out_.write(bytes.data(), bytes.size()) != bytes.size()) {
    failed_ = true;
    error_ = out_.errorString();
  }
  written_ += bytes.size();
}

void CatalogRewriter::writeFolder(const TocEntry& folder) { put(folder.toBytes()); }

void CatalogRewriter::writeFolderLines(QByteArrayView a, QByteArrayView b, QByteArrayView c) {
  for (QByteArrayView l : {a, b, c}) {
    put(l);
    put("\r\n");
  }
}

void CatalogRewriter::endFolders() {
  put("\r\n");
  entriesOffset_ = written_ + 1;
}

void CatalogRewriter::writeEntryLine(QByteArrayView line) {
  put(line);
  put("\r\n");
}

bool CatalogRewriter::commit(QString* error) {
  if (entriesOffset_ < 0) endFolders();
  if (!failed_ && entriesOffset_ > kMaxEntriesOffset) {
    failed_ = true;
    error_ = QStringLiteral("the folder section is too long: the entry offset would pass 99999999");
  }
  if (!failed_) {
    const QByteArray h = EncodeCatalogHeader(entriesOffset_);
    if (!out_.seek(0) || out_.write(h) != h.size() || !out_.flush()) {
      failed_ = true;
      error_ = out_.errorString();
    }
  }
  out_.close();
  if (!failed_ && !ReplaceFile(scratch_, target_, &error_)) failed_ = true;
  if (failed_) {
    QFile::remove(scratch_);
    if (error) *error = error_;
    return false;
  }
  core_.entryIndexes().invalidate(target_);
  return true;
}

void CatalogRewriter::abandon() {
  out_.close();
  QFile::remove(scratch_);
}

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

QString LowestFreeFolderId(const QString& file, QString* error) {
  FolderSection s;
  if (!ReadFolderSection(file, s, error)) return QString();
  std::vector<bool> used(size_t(s.folders.size()) + 1, false);
  for (const TocEntry& t : s.folders) {
    const double v = NumericValue(t.id);
    if (v >= 0 && v < double(used.size()) && v == std::floor(v)) used[size_t(v)] = true;
  }
  for (size_t i = 0; i < used.size(); ++i)
    if (!used[i]) {
      if (qint64(i) > kMaxFolderId) break;
      return FormatFolderId(qint64(i));
    }
  if (error) *error = QStringLiteral("every folder ID is in use");
  return QString();
}

}  // namespace zuv
