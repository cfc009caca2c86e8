/*
 * An empty message from the attempt means success; any other text goes to the user through the
 * prompter.
 */
#include "linklabel.h"

#include "shellopen.h"

#include "program/prompter.h"

namespace zuv {

bool OpenWebAddress(const QString& address, Prompter& prompter) {
  const QString message = OpenWebAddressAttempt(address, HandToDesktop);
  if (message.isEmpty()) return true;
  prompter.tell(QLatin1String(kCannotOpenTitle), message, MsgIcon::Exclamation);
  return false;
}

}  // namespace zuv
