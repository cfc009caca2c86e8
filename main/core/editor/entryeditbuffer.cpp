#include "editor/entryeditbuffer.h"

#include "catalog/catalog.h"
#include "catalog/entrydisplay.h"
#include "text/text.h"

#include <QFile>
#include <QSet>

#include <cstring>
#include <vector>

namespace zuv {

// --- rebuilding a line -----------------------------------------------------------

QByteArray RebuildEntryLine(QByteArrayView line, const FieldValues& values, int renumberingLevel) {
  const std::array<QString, kEditorFieldCount + 1> stored = EditorFieldsOf(line);
  std::array<std::optional<QString>, kEditorFieldCount + 1> changes;
  QString contentType = stored[FieldContentType];
  if (values[FieldContentType])
    contentType = StoredValueOf(FieldContentType, *values[FieldContentType], renumberingLevel);
  const bool audio = IsAudioContentType(contentType);
  int last = 0;
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    if (!values[size_t(k)]) continue;
    const FieldKind kind = KindOfField(k);
    if ((kind == FieldKind::Audio && !audio) || (kind == FieldKind::Other && audio)) continue;
    const QString v = ReplaceControlChars(StoredValueOf(k, *values[size_t(k)], renumberingLevel));
    if (v == stored[size_t(k)]) continue;
    changes[size_t(k)] = v;
    last = k;
  }
  if (last == 0) return line.toByteArray();

  // Cut the line into its pieces; a line of the Windows program is written
  // back in UTF-8 as a whole, so that it stays one encoding.
  const QByteArrayView rest = Sub(line, kFolderIdLength);
  QByteArray out = Sub(line, 0, kFolderIdLength).toByteArray();
  const QByteArray restBytes = IsUtf8(rest) ? rest.toByteArray() : EncodeLine(DecodeWindows1252(rest));
  QList<QByteArray> pieces = restBytes.split(kFieldSeparator);
  while (pieces.size() <= last) pieces.append(QByteArray());
  for (int k = 1; k <= last; ++k)
    if (changes[size_t(k)]) pieces[k] = EncodeLine(*changes[size_t(k)]);
  out += pieces.join(kFieldSeparator);
  return out;
}

// --- the buffer ----------------------------------------------------------------

void EntryEditBuffer::record(const QByteArray& oldLine, const QByteArray& newLine) {
  if (newLine == oldLine) {
    pairs_.remove(oldLine);
  } else {
    pairs_.insert(oldLine, newLine);
  }
}

const QByteArray* EntryEditBuffer::editedLine(QByteArrayView oldLine) const {
  if (pairs_.isEmpty()) return nullptr;
  const QByteArray key = QByteArray::fromRawData(oldLine.data(), oldLine.size());
  auto it = pairs_.constFind(key);
  return it == pairs_.constEnd() ? nullptr : &it.value();
}

void EntryEditBuffer::clear() { pairs_.clear(); }

namespace {

// The line starting at p: its end (before the terminator) and where the next
// one starts. CR LF, LF and a lone CR end a line.
void NextLine(QByteArrayView data, qsizetype p, qsizetype* end, qsizetype* next) {
  const char* base = data.data();
  const qsizetype n = data.size();
  const char* lf = static_cast<const char*>(memchr(base + p, '\n', size_t(n - p)));
  qsizetype e = lf ? lf - base : n;
  const char* cr = static_cast<const char*>(memchr(base + p, '\r', size_t(e - p)));
  if (cr) {
    const qsizetype c = cr - base;
    *next = (c + 1 < n && base[c + 1] == '\n') ? c + 2 : c + 1;
    *end = c;
  } else {
    *next = lf ? e + 1 : n;
    *end = e;
  }
}

}  // namespace

EntryEditBuffer::FlushResult EntryEditBuffer::flush(Core& core, const QString& workingFile, QString* error,
                                                    qint64* notFound) {
  if (notFound) *notFound = 0;
  if (pairs_.isEmpty()) return FlushResult::Nothing;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return FlushResult::Failed;
  };

  QFile in(workingFile);
  if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
  const qint64 size = in.size();
  QByteArray owned;
  QByteArrayView data;
  if (uchar* map = size > 0 ? in.map(0, size) : nullptr) {
    data = QByteArrayView(reinterpret_cast<const char*>(map), size);
  } else {
    owned = in.readAll();
    if (in.error() != QFileDevice::NoError) return fail(in.errorString());
    data = owned;
  }
  if (data.size() < kHeaderSize) return fail(QStringLiteral("the catalog header is damaged"));

  // Only lines as long as some old line need a look into the hash.
  QSet<qsizetype> lengths;
  for (auto it = pairs_.cbegin(); it != pairs_.cend(); ++it) lengths.insert(it.key().size());
  QHash<QByteArray, QByteArray> remaining = pairs_;

  CatalogRewriter out(core, workingFile);
  if (!out.begin(error)) return FlushResult::Failed;

  // The folder section, record by record, up to the empty line.
  qsizetype p = kHeaderSize;
  qsizetype e = 0, next = 0;
  while (p < data.size()) {
    NextLine(data, p, &e, &next);
    const QByteArrayView l1 = data.sliced(p, e - p);
    p = next;
    if (l1.isEmpty()) break;
    QByteArrayView l2, l3;
    if (p < data.size()) {
      NextLine(data, p, &e, &next);
      l2 = data.sliced(p, e - p);
      p = next;
    }
    if (p < data.size()) {
      NextLine(data, p, &e, &next);
      l3 = data.sliced(p, e - p);
      p = next;
    }
    out.writeFolderLines(l1, l2, l3);
  }
  out.endFolders();

  // The entry lines: unchanged stretches are copied as they stand, with their
  // own line ends; a line with a pair is replaced and its pair used up.
  qsizetype copyFrom = p;
  qint64 replaced = 0;
  while (p < data.size() && !remaining.isEmpty()) {
    NextLine(data, p, &e, &next);
    if (lengths.contains(e - p)) {
      auto it = remaining.find(QByteArray::fromRawData(data.data() + p, e - p));
      if (it != remaining.end()) {
        out.writeEntryBytes(data.sliced(copyFrom, p - copyFrom));
        out.writeEntryBytes(it.value());
        remaining.erase(it);
        copyFrom = e;
        ++replaced;
      }
    }
    p = next;
  }
  if (notFound) *notFound = remaining.size();
  if (replaced == 0) {
    // None of the old lines is in the file any more: nothing to write.
    out.abandon();
    pairs_.clear();
    return FlushResult::Nothing;
  }
  out.writeEntryBytes(data.sliced(copyFrom));
  if (!out.commit(error)) return FlushResult::Failed;
  pairs_.clear();
  return FlushResult::Written;
}

// --- the locked-field run ----------------------------------------------------------

void ApplyLockedValues(EntryEditBuffer& buffer, const QList<QByteArray>& oldLines, const FieldValues& locked,
                       int renumberingLevel, const std::function<void(qint64)>& progress) {
  qint64 done = 0;
  for (const QByteArray& oldLine : oldLines) {
    const QByteArray* edited = buffer.editedLine(oldLine);
    const QByteArray current = edited ? *edited : oldLine;
    buffer.record(oldLine, RebuildEntryLine(current, locked, renumberingLevel));
    ++done;
    if (progress && (done & 0x3FFF) == 0) progress(done);
  }
  if (progress) progress(done);
}

}  // namespace zuv
