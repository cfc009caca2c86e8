#pragma once
// Where the windows start the core's work. A command that a user starts (a
// menu item, a toolbar button, a window's own button or click that reads or
// rewrites the catalog) runs through RunCommand: what the core throws ends
// the command, not the program. Qt's event loop cannot pass an exception on:
// one thrown from a slot ends the program.
//
//   connect(button, &QPushButton::clicked, this,
//           GuardedSlot(core_, QStringLiteral("the search"), [this] { startSearch(); }));
#include <QString>

#include <functional>

namespace zuv {

class Core;

// Runs the command. When it throws, the user is told (title "ZUV-Error")
// what failed: "There is not enough memory to finish <what>." for a failed
// allocation, "<what> could not be finished: <reason>" for any other failure
// the core reports by an exception. A catalog the command was rewriting is
// as it was (rewrites replace a file only once they are complete). True when
// the command ran to its end.
bool RunCommand(Core& core, const QString& what, const std::function<void()>& command);

// The texts of that message.
QString CommandFailedText(const QString& what, const QString& reason, bool outOfMemory);

// A slot that runs the command through RunCommand.
template <class F>
auto GuardedSlot(Core& core, QString what, F command) {
  return [&core, what = std::move(what), command = std::move(command)] { RunCommand(core, what, command); };
}

}  // namespace zuv
