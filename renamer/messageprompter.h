#pragma once
#include "program/prompter.h"

#include <QPointer>
#include <QWidget>

namespace quillset {

// Messages as message boxes over the renamer's window, in plain text.
class MessagePrompter : public zuv::Prompter {
 public:
  explicit MessagePrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParentWidget(QWidget* parent) { parent_ = parent; }
  void tell(const QString& title, const QString& text, zuv::MsgIcon icon) override;
  bool askYesNo(const QString& title, const QString& text, zuv::MsgIcon icon) override;
  QString askDuplicate(const zuv::DuplicateQuestion&) override { return QString(); }

 private:
  QWidget* owner() const;
  QPointer<QWidget> parent_;
};

}  // namespace quillset
