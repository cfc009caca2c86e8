#pragma once
// Helpers shared by the renamer's tests: a temporary program folder with its
// PLUGINS folder (the renamer's own), files in it, and readable QStrings.
#include "catalog/catalog.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace renamertest {

inline QString Fixture(const char* name) { return QStringLiteral(ZUV_TEST_DATA "/mp3/") + QLatin1String(name); }

// program/ with program/PLUGINS (the renamer's folder) and program/media.
struct ProgramFolder {
  ProgramFolder() {
    EXPECT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("program/PLUGINS"));
    QDir(dir.path()).mkpath(QStringLiteral("media"));
  }
  QString program() const { return dir.filePath(QStringLiteral("program")); }
  QString plugins() const { return dir.filePath(QStringLiteral("program/PLUGINS")); }
  QString media(const QString& name = QString()) const {
    return name.isEmpty() ? dir.filePath(QStringLiteral("media")) : dir.filePath(QStringLiteral("media/") + name);
  }
  QString write(const QString& relative, const QByteArray& bytes) const {
    const QString p = dir.filePath(relative);
    zuvtest::WriteFile(p, bytes);
    return p;
  }
  // A media file with the given bytes (or a copy of a fixture).
  QString mediaFile(const QString& name, const QByteArray& bytes) const { return write(QStringLiteral("media/") + name, bytes); }
  QString copyFixture(const char* fixture, const QString& name) const {
    const QString p = media(name);
    QFile::remove(p);
    EXPECT_TRUE(QFile::copy(Fixture(fixture), p));
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
    return p;
  }
  QStringList mediaNames() const { return QDir(media()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
};

// An entry record of a file in media/ with the audio fields given.
struct EntryRow {
  QString name{}, path{}, contentType = QStringLiteral("Audio: Album"), title{}, artist{}, album{}, genre{},
      producer{}, track{}, year{}, comment{}, size = QStringLiteral("1");
};
inline QByteArray Entry(const EntryRow& e, const QString& folderId = QStringLiteral("00000001")) {
  QStringList f(zuv::kEntryFieldCount);
  f[0] = e.name;
  f[1] = e.size;
  f[2] = e.path;
  f[3] = QStringLiteral("DISC1");
  f[4] = QStringLiteral("0");
  f[5] = QStringLiteral("Disc One");
  f[6] = QStringLiteral("01-02-2003");
  f[7] = e.contentType;
  f[8] = e.title;
  f[9] = e.artist;
  f[10] = e.album;
  f[11] = e.genre;
  f[12] = e.producer;
  f[13] = QStringLiteral("Calm");
  f[14] = e.track;
  f[15] = e.year;
  f[16] = e.comment;
  f[17] = QStringLiteral("desc");
  f[18] = QStringLiteral("3:00");
  f[19] = QStringLiteral("128");
  f[20] = QStringLiteral("44100");
  f[21] = QStringLiteral("Joint-Stereo");
  return zuvtest::MakeEntry(folderId, f);
}

}  // namespace renamertest
