#pragma once
#include "search/criteria.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

namespace zuv {

class LineMatcher;

// The filtering pass of a run: the entry section of a catalog file from the
// header's entry offset (1-based) on, in blocks; keep(line) gets every line of
// at least 8 bytes that is a hit (removing: that is not) and returns false to
// stop. progress(n) reports the bytes read so far.
bool ScanEntryLines(QFile& in, qint64 entriesOffset, const LineMatcher& matcher, bool removing,
                    const std::function<bool(QByteArrayView)>& keep, const std::function<void(qint64)>& progress,
                    QString* error = nullptr);
// The number of hits in a catalog file, the filtering pass alone (nothing is
// written); -1 (and why) when the file cannot be read. Not called by the
// program: the benchmark times the filtering pass alone with it beside grep.
qint64 CountSearchHits(const QString& catalog, const SearchCriteria& criteria, QString* error = nullptr);

}  // namespace zuv
