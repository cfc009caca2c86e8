#pragma once
#include "catalog/catalog.h"
#include "catalog/catalogrewriter.h"
#include "catalog/filestamp.h"

#include <QFile>
#include <QString>

namespace zuv {

class Core;

// The rewrite of a working file: its header read, the scratch file begun and
// the folder section copied. The section ends with the first empty line read
// once the header's entry offset is reached; the lines before it are copied
// as they are.
struct EntryRewrite {
  // The new file goes to 'into' (the working file itself unless given).
  EntryRewrite(Core& core, const QString& file, const QString& into = QString())
      : core(core), file(file), out(core, into.isEmpty() ? file : into), in(file) {}
  Core& core;
  QString file;
  CatalogRewriter out;
  QFile in;
  FileStamp stamp;
  qint64 size = 0;
  qint64 entryStart = 0;     // 0-based offset of the first entry line
  qint64 outEntryStart = 0;  // the same in the new file

  bool begin(QString* error);
  // Completes the new file; the working file must still be what was read.
  bool commit(QString* error);
  // Puts the new file in place of the working file.
  bool finish(QString* error);
  void abandon() { out.abandon(); }
};

}  // namespace zuv
