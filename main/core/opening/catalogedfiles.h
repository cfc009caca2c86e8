#pragma once
// Finding the file an entry stands for: where it was catalogued, and where it
// is now when its medium is mounted somewhere else; and whether opening it
// with the desktop's default program could start a program.
#include <QByteArrayView>
#include <QString>

namespace zuv {

// The parts of an entry line that opening its file needs.
struct CatalogedFile {
  QString name;               // field 1, blanks trimmed
  QString path;               // field 3, blanks trimmed
  QString mediumId;           // field 4
  QString mediumDescription;  // field 6
  // Path and name joined by the path's own separator ("/" for a path of this
  // system, "\" for one catalogued on Windows, such as "d:\Music"); "" when
  // the name or the path is blank.
  QString fullPath;
};
CatalogedFile CatalogedFileOf(QByteArrayView line);

// True when the path names a file here: an absolute path of this system (a
// Windows path is never looked up relative to the current folder).
bool CatalogedFileExists(const QString& path);

// replaceme: the catalogued file's path rebuilt on another medium, given as
// the mount point it is mounted on ("drive"). What lies below the medium's own
// root is kept:
//   - a Windows path loses its drive part ("d:", or the "\\" of a network
//     path) and its "\" become "/": d:\Music\a.mp3 on /media/u/DISC gives
//     /media/u/DISC/Music/a.mp3;
//   - a path of this system loses the mount point it was catalogued under:
//     the folders up to one named like the medium ID, or else a mount point
//     of the usual places (/media/<user>/<label>, /run/media/<user>/<label>,
//     /media/<label>, /mnt/<label>), or else nothing (the root file system).
QString replaceme(const QString& oldname, const QString& drivename, const QString& mediumId = QString());

// Whether handing the file to the desktop's default program could start a
// program: executables and libraries, scripts, launchers (.desktop), Windows
// programs (which an installed Wine would run), Java archives; and any text
// or unknown file that carries an execute permission. kind gets the type's
// description for the question.
bool MayStartProgram(const QString& path, QString* kind = nullptr);

}  // namespace zuv
