#pragma once
// What the news-list fuzz targets do with one input, shared with the unit
// test that replays the inputs kept in tests/data/fuzz/newslist and
// tests/data/fuzz/buildlist. Each returns "" or the promise that was broken.
#include <QByteArray>
#include <QString>

namespace zuvfuzz {

// The bytes as a downloaded news list: read, checked, written back and read
// again; the version check on every announcement.
QString RunNewsListInput(const QByteArray& data);

// The bytes as a downloaded build list: read, checked, written back and read
// again.
QString RunBuildListInput(const QByteArray& data);

}  // namespace zuvfuzz
