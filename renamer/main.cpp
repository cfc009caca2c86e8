#include "context.h"
#include "dialogframe.h"
#include "messageprompter.h"
#include "quillsetmain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillset"));
  // Its windows over the options window never go out of sight alone.
  zuv::KeepModalWindowsInSight(&app);
  quillset::MessagePrompter prompter;
  return quillset::QuillsetMain(QApplication::arguments().mid(1),
                                quillset::RenamerFolder(QApplication::applicationDirPath()), prompter);
}
