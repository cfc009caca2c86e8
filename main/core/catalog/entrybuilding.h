#pragma once
#include <QByteArray>
#include <QString>

namespace zuv {

// The values AddEntry and BuildEntry take, in the order of their arguments.
struct EntryValues {
  QString folderId;
  QString fullPath;  // the file's full path; name and path field are cut from it
  QString date, artist, title, album, genre, comment, size, track, year, contentType, styles, description;
  bool readOnly = false;
  QString producer, mediumId, mediumDescription, length, bitrate, frequency, mode;
};

// Steps shared by AddEntry and BuildEntry: lower-case the path's first
// character, cut name and path, format the track number, and join the line.
// Control characters in values become "_". No case mode, nothing written.
QByteArray BuildEntry(const EntryValues& values, int renumberingLevel);

}  // namespace zuv
