#pragma once
#include <QString>
#include <QStringList>

namespace zuv {
class Prompter;
}

namespace quillset {

// The renamer's start: "/st" shows the set-up note; "/i" the info box while
// the lock is held; anything else the options window while the lock is held.
// arguments are the command-line arguments after the program name.
int QuillsetMain(const QStringList& arguments, const QString& renamerFolder, zuv::Prompter& prompter);

}  // namespace quillset
