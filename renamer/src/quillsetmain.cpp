/*
 * Runs the renamer once: after clearing stale scratch files, the command line selects a setup
 * notice, an info box or the options window, and the last two run between acquiring and releasing
 * the lock.
 */
#include "quillsetmain.h"

#include "context.h"
#include "infobox.h"
#include "optionswindow.h"

namespace quillset {

int QuillsetMain(const QStringList& arguments, const QString& renamerFolder, zuv::Prompter& prompter) {
  RemoveStaleScratchFiles(renamerFolder);
  const QString command = NormalizedCommandLine(arguments);
  if (command == QLatin1String("/st")) {
    InfoBox::zeigma(2000, QStringLiteral("SETTING UP..."));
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
  lock.release();
  return 0;
}

}  // namespace quillset
