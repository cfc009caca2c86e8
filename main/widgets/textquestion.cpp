#include "textquestion.h"

#include "dialogframe.h"

#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <memory>

namespace zuv {

QInputDialog* MakeTextQuestion(QWidget* owner, const QString& title, const QString& prompt, const QString& answer) {
  auto* box = new QInputDialog(owner);
  box->setInputMode(QInputDialog::TextInput);
  box->setTextEchoMode(QLineEdit::Normal);
  box->setWindowTitle(title);
  box->setLabelText(QString(prompt).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  box->setTextValue(answer);
  // Qt sizes the box for its prompt and text box only (and fixes its
  // least size from its layout): a title bar narrower than its title cuts it
  // in the middle. The prompt's line takes the room.
  if (auto* label = box->findChild<QLabel*>()) {
    const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
    label->setMinimumWidth(TitleBarWidth(title, box->font()) - m.left() - m.right());
  }
  return box;
}

std::optional<QString> AskForText(QWidget* owner, const QString& title, const QString& prompt, const QString& answer) {
  const std::unique_ptr<QInputDialog> box(MakeTextQuestion(owner, title, prompt, answer));
  if (box->exec() != QDialog::Accepted) return std::nullopt;
  return box->textValue();
}

}  // namespace zuv
