#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zuv {

// The parts of a path as SplitPath finds them ("\" is the level separator).
struct PathParts {
  QString Drive;       // up to and including the first ":"
  QString Directory;   // before the last "\", without it
  QString BaseName;    // last component without its extension
  QString Extension;   // after the last "." of the last component
  bool HasExtension = false;
};

PathParts SplitPath(const QString& path);
// The same on a native path ("/" separates levels on this system; a path that
// does not start with "/" is taken as a Windows path with "\"). The directory
// of a file in the root folder is "/".
PathParts SplitNativePath(const QString& path);
QString LastPathPart(const QString& path);
bool FileExists(const QString& path);
// True for an existing file whose owner may not write it (the read-only
// attribute, whoever runs the program).
bool IsWriteProtected(const QString& path);
// Lets the owner write the file; false when that could not be done.
bool MakeWritable(const QString& path);
QString CutAtNul(const QString& text);
QString CutAtTripleNul(const QString& text);
// "day.month.year [time]" -> "mm-dd-yyyy" as the catalog writes dates.
QString NormalizeDate(const QString& date);

// Where ShellOpen would go: a local file or folder, or a web address. Only
// http and https addresses are opened; anything else gives an invalid URL.
QUrl ShellOpenUrl(const QString& target);

// A reversible shift of every byte by a fixed offset, for drag payloads.
inline constexpr int kCharShiftOffset = 7;
QByteArray CharShiftUp(const QByteArray& text);
QByteArray CharShiftDown(const QByteArray& text);

}  // namespace zuv
