/*
 * Runs a command and turns a standard exception from it into one message to the user. RunCommand
 * picks the wording through CommandFailedText, then clears the status and progress before it tells
 * the user and returns false.
 */
#include "commandguard.h"

#include "program/core.h"
#include "program/prompter.h"

#include <new>
#include <stdexcept>

namespace zuv {

QString CommandFailedText(const QString& what, const QString& reason, bool outOfMemory) {
  QString subject = what;
  if (!subject.isEmpty()) subject[0] = subject[0].toUpper();
  // Passing both texts to one arg() call keeps a "%1" inside the subject or the reason from being
  // replaced.
  const QString first = outOfMemory ? QStringLiteral("There is not enough memory to finish %1.").arg(what)
                                     : QStringLiteral("%1 could not be finished: %2").arg(subject, reason);
  return first + QStringLiteral("\rThe command was stopped; a catalog it was rewriting is as it was before.");
}

bool RunCommand(Core& core, const QString& what, const std::function<void()>& command) {
  QString text;
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to come first.
    text = CommandFailedText(what, QString(), true);
  } catch (const std::exception& e) {
    text = CommandFailedText(what, QString::fromLocal8Bit(e.what()), false);
  }
  // Told once the command's frames are gone, with the memory they held.
  core.status(QString());
  core.ProgressValue = 0;
  core.reportProgress();
  core.prompter().tell(QStringLiteral("ZUV-Error"), text, MsgIcon::Critical);
  return false;
}

}  // namespace zuv
