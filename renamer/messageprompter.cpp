/*
 * Turns the program's messages and yes/no questions into modal message boxes, blocking the caller
 * in exec until the user has answered.
 */
#include "messageprompter.h"

#include "dialogframe.h"

#include <QApplication>
#include <QMessageBox>

namespace quillset {
namespace {

QMessageBox::Icon boxIcon(zuv::MsgIcon icon) {
  switch (icon) {
    case zuv::MsgIcon::Information: return QMessageBox::Information;
    case zuv::MsgIcon::Exclamation: return QMessageBox::Warning;
    case zuv::MsgIcon::Critical: return QMessageBox::Critical;
    case zuv::MsgIcon::Question: return QMessageBox::Question;
    case zuv::MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QWidget* MessagePrompter::owner() const {
  // Over the window the user is looking at: the worker while it runs.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  // Held in a QPointer, so this is null once that window has been destroyed, and the box then
  // simply has no parent.
  return parent_;
}

void MessagePrompter::tell(const QString& title, const QString& text, zuv::MsgIcon icon) {
  QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner());
  // By default the box guesses the format, and a file name that looks like markup would be shown
  // as rich text.
  box.setTextFormat(Qt::PlainText);
  zuv::UseFixedDialogFrame(&box);
  box.exec();
}

bool MessagePrompter::askYesNo(const QString& title, const QString& text, zuv::MsgIcon icon) {
  QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, owner());
  box.setTextFormat(Qt::PlainText);
  zuv::UseFixedDialogFrame(&box);
  // Anything but the Yes button counts as no, closing the box with Escape included.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace quillset
