/*
 * Turns folder IDs into paths using the folder section of a catalog. load reads that section from
 * a file, parse takes it from memory; both fill paths_ with views into bytes_, which path decodes
 * on lookup. The views hold only while bytes_ is unchanged, so paths_ is cleared before bytes_ is
 * replaced.
 */
#include "search/folderpathmap.h"

#include "catalog/catalog.h"
#include "files/linereader.h"
#include "text/text.h"

#include <QFile>

namespace zuv {

namespace {

// Calls f(path, text, id) for the folder records from byte 6 on, up to a
// record whose first line is empty; returns whether that empty line came.
template <typename F>
bool ForEachFolderRecord(QByteArrayView data, F&& f) {
  QByteArrayView lines[3];
  int part = 0;
  bool ended = false;
  ForEachLine(data, kHeaderSize, [&](QByteArrayView line, qsizetype) {
    if (part == 0 && line.isEmpty()) {
      ended = true;
      return false;
    }
    lines[part] = line;
    // A group cut short by the end of the data is not handed to f.
    if (++part == 3) {
      f(lines[0], lines[1], lines[2]);
      part = 0;
    }
    return true;
  });
  return ended;
}

}  // namespace

bool FolderPathMap::parse(const QByteArray& head) {
  paths_.clear();
  bytes_ = head;
  const bool ended = ForEachFolderRecord(bytes_, [this](QByteArrayView path, QByteArrayView, QByteArrayView id) {
    if (const auto key = FolderKeyOf(id); key && !paths_.contains(*key)) paths_.insert(*key, path);
  });
  // Without the closing empty line folders may be missing, so the partial map is dropped.
  if (!ended) paths_.clear();
  return ended;
}

bool FolderPathMap::load(const QString& catalog, QString* error) {
  paths_.clear();
  QFile f(catalog);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  // The header and the folder section, line by line, as the records are read.
  QByteArray bytes = f.read(kHeaderSize);
  LineReader r(&f);
  if (f.size() > kHeaderSize && r.seek(kHeaderSize)) {
    QByteArray line;
    int part = 0;
    while (r.readLine(line)) {
      // Line breaks are put back so that ForEachFolderRecord can split the bytes again, closing
      // empty line included.
      bytes += line;
      bytes += "\r\n";
      if (part == 0 && line.isEmpty()) break;
      part = (part + 1) % 3;
    }
  }
  bytes_ = bytes;
  ForEachFolderRecord(bytes_, [this](QByteArrayView path, QByteArrayView, QByteArrayView id) {
    if (const auto key = FolderKeyOf(id); key && !paths_.contains(*key)) paths_.insert(*key, path);
  });
  // Unlike parse, this accepts a section that has no closing empty line.
  return !r.error();
}

QString FolderPathMap::path(FolderKey key) const {
  const auto it = paths_.constFind(key);
  return it == paths_.constEnd() ? QString::fromLatin1(kUnknownFolder) : DecodeLine(it.value());
}

QString FolderPathMap::path(QByteArrayView folderId) const {
  const auto key = FolderKeyOf(folderId);
  return key ? path(*key) : QString::fromLatin1(kUnknownFolder);
}

QString resolva(const QString& catalog, const QString& fID) {
  FolderPathMap map;
  // When the file can't be opened the map stays empty and path gives kUnknownFolder.
  map.load(catalog);
  return map.path(QByteArrayView(fID.toUtf8()));
}

}  // namespace zuv
