#pragma once
#include "catalog/catalogindex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace zuv {

inline constexpr const char* kUnknownFolder = "<\?\?\?>";

// The folder records of a catalog copy by folder ID, as resolva reads them:
// groups of three lines from byte 6 up to a group whose first line is empty;
// the first record with an ID wins.
class FolderPathMap {
 public:
  bool load(const QString& catalog, QString* error = nullptr);
  // The same from a catalog's first bytes; false when its folder section
  // does not end within them.
  bool parse(const QByteArray& head);
  // The path for an 8-character ID, kUnknownFolder when no record has it.
  QString path(QByteArrayView folderId) const;
  QString path(FolderKey key) const;

 private:
  QByteArray bytes_;
  QHash<FolderKey, QByteArrayView> paths_;  // path lines in bytes_
};

// resolva: the path of the folder record whose ID equals fID in the catalog
// copy, kUnknownFolder when there is none (reads the folder section).
QString resolva(const QString& catalog, const QString& fID);

}  // namespace zuv
