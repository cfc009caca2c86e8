/*
 * Turns the folder section of a catalog into records and back, and finds the position where the
 * entry lines begin. The loop exists once, in scanFolderSection, which needs just readLine and pos
 * from its reader; LineReader supplies them for a file and BufferReader for bytes in memory, so
 * both end the section by the same rule. Scanning starts right after the header, and each record
 * goes to a callback that either decodes it or ignores it.
 */
#include "catalog/foldersection.h"

#include "files/linereader.h"
#include "text/text.h"

#include <QFile>

namespace zuv {

QByteArray TocEntry::toBytes() const {
  QByteArray b;
  b += EncodeLine(ReplaceControlChars(path));
  b += "\r\n";
  // The icon is one extra character after the text: with a base of 40, icon 3 is stored as "+"
  // (code 43). It is added after the control characters are replaced, so that step cannot touch
  // it.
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
  // An empty line has no icon character to strip, so icon stays 0 and the description empty. A
  // record cut short after its path ends up the same way.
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
      // The start of the line is needed when it turns out to be an entry line, which must stay
      // outside the section.
      const qint64 before = r.pos();
      if (!r.readLine(l[part])) {
        // At part 0 the file ended between two records and nothing is pending. At part 2 the path
        // and description were read, so missingLines becomes 1.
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
            // l[part] holds the entry line just read and later elements may still hold the
            // previous record, so they are emptied before f sees them.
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
    // Returning false stops ForEachLine after one line; its result is the offset past the
    // terminator, where the next call starts.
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
  // The scan takes a failed read for the end of the file, and this check tells them apart. On
  // failure, out may already hold some records.
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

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

}  // namespace zuv
