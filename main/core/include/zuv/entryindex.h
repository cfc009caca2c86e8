#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

// What the program knows of the entry identities of its working files, so
// that the duplicate check need not reread a catalog per new entry. Writers
// tell it what they did: an append keeps it valid, anything else drops it.
class EntryIndexCache {
 public:
  EntryIndexCache();
  ~EntryIndexCache();
  // The file was rewritten or changed otherwise: forget it.
  void invalidate(const QString& file);
  // One line was appended at byte offset 'at' (0-based) of the file.
  void appended(const QString& file, const QByteArray& line, qint64 at);
};

}  // namespace zuv
