#include "catalog/cataloghead.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entriesoffset.h"
#include "files/linereader.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace zuv {

namespace {
// True when every line of the bytes ends with CR LF, the last one included:
// then copying them line by line gives the same bytes.
bool AllLinesEndCrLf(QByteArrayView b) {
  if (b.isEmpty()) return true;
  if (b.size() < 2 || b[b.size() - 2] != '\r' || b.back() != '\n') return false;
  const char* p = b.data();
  const char* end = p + b.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
    if (!lf || lf == p || lf[-1] != '\r') return false;
    if (memchr(p, '\r', size_t(lf - 1 - p))) return false;  // a lone CR inside
    p = lf + 1;
  }
  return true;
}
}  // namespace

bool ReadCatalogHead(Core& core, const QString& catalog, QByteArray& head, QString* error) {
  const qint64 offset = ReadEntriesOffset(core, catalog, error);
  if (offset < 0) return false;
  QFile f(catalog);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  // Usually the section is taken as it stands, in one read.
  const qint64 end = std::clamp<qint64>(offset - 1, kHeaderSize, f.size());
  head = f.read(end);
  if (head.size() == end && AllLinesEndCrLf(QByteArrayView(head).sliced(kHeaderSize))) return true;
  head.truncate(kHeaderSize);
  LineReader r(&f);
  if (!r.seek(kHeaderSize)) return true;
  QByteArray line;
  while (r.pos() + 1 < offset && r.readLine(line)) {
    head += line;
    head += "\r\n";
  }
  if (r.error()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

qint64 FolderSectionEnd(QByteArrayView catalog, bool* ended) {
  if (ended) *ended = false;
  if (catalog.size() <= kHeaderSize) return kHeaderSize + 1;
  int part = 0;
  bool found = false;
  const qsizetype after = ForEachLine(catalog, kHeaderSize, [&](QByteArrayView line, qsizetype) {
    if (part == 0 && line.isEmpty()) {
      found = true;
      return false;
    }
    part = (part + 1) % 3;
    return true;
  });
  if (ended) *ended = found;
  return qint64(after) + 1;
}

bool SetHeadEntriesOffset(QByteArray& head, QByteArrayView entries) {
  if (head.size() < kHeaderSize) return false;
  bool ended = false;
  qint64 offset = FolderSectionEnd(head, &ended);
  // Without its empty line the section runs on into the entries.
  if (!ended && !entries.isEmpty()) offset = FolderSectionEnd(head + entries.toByteArray(), nullptr);
  if (offset > kMaxEntriesOffset) return false;
  const QByteArray h = EncodeCatalogHeader(offset);
  std::memcpy(head.data() + 1, h.constData() + 1, 4);
  return true;
}

}  // namespace zuv
