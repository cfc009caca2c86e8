#pragma once
// The search tests' catalog: four entries in four folders, one entry each.
#include "testsupport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace searchtest {

// CD1\ (00000001), CD1\Music\ (00000002), CD1\Music\Rock\ (00000003) and
// CD1\Musicals\ (00000004).
inline QList<QStringList> Folders() {
  return {{"CD1\\", "Disc one", "3", "00000001"},
          {"CD1\\Music\\", "Albums", "0", "00000002"},
          {"CD1\\Music\\Rock\\", "Loud", "0", "00000003"},
          {"CD1\\Musicals\\", "Stage", "0", "00000004"}};
}

// Fields: name, size, path, medium ID, read-only, medium description, date,
// content type, title, artist, album, genre, producer, styles, track, year,
// comment, description, length, bitrate, frequency, mode.
inline QByteArray Readme() {
  return zuvtest::MakeEntry("00000001", {"readme.txt", "1234", "/media/cd1", "CD1", "1", "Backup", "01-02-2001",
                                         "Document: Text", "2001 Space", "", "", "", "", "", "0", "0", "",
                                         "Read me first", "0", "0", "0", ""});
}
inline QByteArray Anthem() {
  return zuvtest::MakeEntry("00000002",
                            {"01 - Rock Anthem.mp3", "1048576", "/media/cd1/Music", "CD1", "0", "Backup",
                             "05-06-2002", "Audio: Album", "Rock Anthem", "The Quiet Rivers", "Loud Album", "Rock",
                             "Rick Vale", "Live", "1", "1999", "ripped", "", "3:45", "192", "44100", "Joint-Stereo"});
}
inline QByteArray Heavy() {
  return zuvtest::MakeEntry("00000003", {"02 - ROCK.mp3", "999", "/media/cd1/heavy", "CD1", "0", "Backup",
                                         "05-06-2002", "Audio: Album", "ROCK", "Iron Meadow", "Heavy", "Metal", "",
                                         "", "2", "2005", "", "", "4:10", "128", "48000", "Stereo"});
}
inline QByteArray Cats() {
  return zuvtest::MakeEntry("00000004", {"Cats.avi", "5000000", "/media/cd1/stage", "CD1", "0", "Backup",
                                         "11-12-2003", "Document: Video/Animation", "Memory", "", "", "", "", "", "0",
                                         "0", "", "rock opera", "0", "0", "0", ""});
}
inline QList<QByteArray> Entries() { return {Readme(), Anthem(), Heavy(), Cats()}; }
inline QByteArray Catalog() { return zuvtest::MakeCatalog(Folders(), Entries()); }

}  // namespace searchtest
