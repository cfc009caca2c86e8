#pragma once
#include "program/prompter.h"

#include <QPointer>
#include <QWidget>

namespace zuv {

// Set on every window that asks the user something whose dismissal would be
// an answer (save changes?, duplicates, scan errors): a signal that ends the
// program never closes such a window.
inline constexpr const char* kQuestionProperty = "zuvQuestion";

// Messages and questions as message boxes, and the duplicate and scan-error
// dialogs: over the modal dialog that is up (About, the start window, a
// wizard), else over the main window. Texts are shown as plain text (they may
// carry file names and other outside text); a carriage return in a text
// starts a new line.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParentWidget(QWidget* parent) { parent_ = parent; }

  void tell(const QString& title, const QString& text, MsgIcon icon) override;
  bool askYesNo(const QString& title, const QString& text, MsgIcon icon) override;
  bool askYesNoDefaultNo(const QString& title, const QString& text, MsgIcon icon) override;
  QString askDuplicate(const DuplicateQuestion& q) override;
  FileErrorAnswer askFileError(const QString& title, const QString& text) override;
  FileErrorAnswer askScanError(const QString& title, const QString& text, bool knownError) override;

  // "\r\n" and lone "\r" become line breaks.
  static QString displayText(const QString& text);

  // The window a box stands over.
  QWidget* owner() const;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace zuv
