/*
 * Clears old scratch files, then picks one of three runs from the normalized command line; the
 * set-up note returns before the lock object exists, while the other two runs acquire it first.
 */
#include "quillsetmain.h"

#include "context.h"
#include "infobox.h"
#include "optionswindow.h"
#include "windowicon.h"

#include <QApplication>

namespace quillset {

int QuillsetMain(const QStringList& arguments, const QString& renamerFolder, zuv::Prompter& prompter) {
  // The program's icon for every window, its message boxes included.
  QApplication::setWindowIcon(zuv::ProgramIcon());
  RemoveStaleScratchFiles(renamerFolder);
  const QString command = NormalizedCommandLine(arguments);
  if (command == QLatin1String("/st")) {
    InfoBox::showFor(2000, QStringLiteral("SETTING UP..."));
    return 0;
  }
  ExtensionLockFile lock(renamerFolder);
  lock.acquire();
  if (command == QLatin1String("/i")) {
    InfoBox::Info();
  } else {
    OptionsWindow window(renamerFolder, prompter, &lock);
    if (window.load()) window.exec();
  }
  // The options window already lets the lock go when it closes; this call also covers the info box
  // path.
  lock.release();
  return 0;
}

}  // namespace quillset
