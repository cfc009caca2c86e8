/*
 * Guards an overwrite: an unprotected file passes without a question, a protected one needs a Yes
 * and a successful MakeWritable().
 */
#include "program/writeprotection.h"

#include "program/prompter.h"
#include "text/paths.h"

namespace zuv {

bool EnsureWritable(const QString& path, Prompter& prompter) {
  if (!IsWriteProtected(path)) return false;
  const QString q = QStringLiteral("The file \"") + path + QStringLiteral("\" is write-protected!\r") +
                    QStringLiteral("Would you like to try to overwrite it and set its mode to writeable?");
  if (!prompter.askYesNo(QStringLiteral("ZUV"), q, MsgIcon::None)) return true;
  // The mode change comes before the caller's write and stays on the file; nothing here puts the
  // protection back.
  if (!MakeWritable(path)) {
    prompter.tell(QStringLiteral("Error."), QStringLiteral("Filemode change to write-enabled was not possible!"),
                  MsgIcon::Critical);
    return true;
  }
  return false;
}

}  // namespace zuv
