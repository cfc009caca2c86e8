#pragma once
#include "adding/drives.h"

#include <QList>
#include <QString>

#include <functional>

namespace zuv {

// Hands a file to the desktop's default program for its type.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // False when the file could not be handed on at all.
  virtual bool open(const QString& path) = 0;
};

// QDesktopServices with a file URL: the desktop's own handler, never a shell
// and never the file itself run as a command.
class DesktopFileOpener : public FileOpener {
 public:
  bool open(const QString& path) override;
};

// What the windows that open catalogued files take from the system. Tests
// put in a fake opener and drives of their own.
struct OpeningEnvironment {
  FileOpener* opener = nullptr;                // null: the desktop
  std::function<QList<Drive>()> drives;        // empty: the mounted volumes
  FileOpener& fileOpener() const;
  QList<Drive> mountedDrives() const;
};

// The environment the program's commands use.
OpeningEnvironment& ProgramOpeningEnvironment();

}  // namespace zuv
