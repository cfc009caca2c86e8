#pragma once
// The folder benchmarks' catalog: 1,000,000 (or a given number of) generated
// entries in a given number of folders, the folders of the first tenth of its discs moved below
// one top folder "Tenth" (ID 00050000), so that deleting "Tenth" removes a
// tenth of the folders and of the entries. Made once into the benchmark
// folder and reused.
#include "benchfiles.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/foldersection.h"
#include "text/text.h"
#include "catalog/folderops.h"
#include "files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace zuvbench {

inline QString TenthCatalog(int folders, qint64 entries = 1000000) {
  // The catalogs of 1,000,000 entries keep the names they always had.
  const QString name = entries != 1000000 ? QStringLiteral("folders-%1-%2.zuv").arg(entries).arg(folders)
                       : folders == 50000 ? QStringLiteral("folders-1m.zuv")
                                          : QStringLiteral("folders-1m-%1.zuv").arg(folders);
  const QString path = QDir(BenchFolder()).filePath(name);
  if (QFileInfo::exists(path)) return path;
  const QString base = BenchCatalog(QStringLiteral("base-") + name, entries, folders, 14);
  zuv::CatalogHead head;
  if (!head.open(base)) std::exit(1);
  // Discs are numbered in file order; their folders follow each other.
  static const QRegularExpression disc(QStringLiteral("^Disc (\\d+)\\\\"));
  int discs = 0;
  for (const auto& r : head.records())
    if (auto m = disc.match(zuv::DecodeLine(r.path)); m.hasMatch()) discs = std::max(discs, m.captured(1).toInt());
  QByteArray toc = zuv::TocEntry{QStringLiteral("Tenth\\"), QStringLiteral("Ten percent"), 10,
                                 QStringLiteral("00050000")}
                       .toBytes();
  for (const auto& r : head.records()) {
    const QString p = zuv::DecodeLine(r.path);
    const auto m = disc.match(p);
    const bool below = m.hasMatch() && m.captured(1).toInt() * 10 <= discs;
    if (below) toc += "Tenth\\";
    toc += r.path;
    toc += "\r\n";
    toc += r.text;
    toc += "\r\n";
    toc += r.id;
    toc += "\r\n";
  }
  toc += "\r\n";
  QByteArray out = zuv::EncodeCatalogHeader(zuv::kHeaderSize + toc.size() + 1) + toc;
  head.readRest([&](QByteArrayView b) {
    out += b;
    return true;
  });
  if (!zuv::WriteFileAtomically(path, out)) std::exit(1);
  QFile::remove(base);
  return path;
}

}  // namespace zuvbench
