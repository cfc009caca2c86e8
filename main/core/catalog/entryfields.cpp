#include "catalog/entryfields.h"

#include <cstring>

namespace zuv {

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

}  // namespace zuv
