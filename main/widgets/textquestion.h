#pragma once
// A one-line question: a prompt, a text box with a proposed answer, Ok and
// Cancel, in a box wide enough for its title to read whole.
//
//   if (const auto name = zuv::AskForText(this, "Title", "Please enter a name.", "<no name>"))
//     use(*name);  // Ok: the text as typed, possibly empty
//   // nothing: Cancel, Esc or the close box
#include <QString>

#include <optional>

class QInputDialog;
class QWidget;

namespace zuv {

// The box, not shown yet; the caller owns it. Line breaks in the prompt
// ("\r" as well as "\n") break its lines.
QInputDialog* MakeTextQuestion(QWidget* owner, const QString& title, const QString& prompt, const QString& answer);

// Shows the box modally: the text on Ok, nothing when it was cancelled.
std::optional<QString> AskForText(QWidget* owner, const QString& title, const QString& prompt,
                                  const QString& answer);

}  // namespace zuv
