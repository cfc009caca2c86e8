#pragma once
#include "program/prompter.h"

#include <QDialog>
#include <QString>

class QLabel;

namespace zuv {

// "ZUV - Entry does already exist": shows the old and the new file's name,
// size and date and asks what to do. Each button closes the dialog with its
// answer; closing it any other way answers nothing.
class DuplicateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DuplicateDialog(QWidget* parent = nullptr);
  // Fills the six value labels.
  void showing(const DuplicateQuestion& q);
  // "keepold", "keepall", "delold", "delall", or "" when no button was used.
  QString answer() const { return answer_; }

 private:
  void choose(const QString& answer);
  QLabel* oldname_;
  QLabel* oldsize_;
  QLabel* olddate_;
  QLabel* newname_;
  QLabel* newsize_;
  QLabel* newdate_;
  QString answer_;
};

// Shows the dialog modally and returns its answer ("" when it was closed
// without a button).
QString ShowDuplicateDialog(QWidget* parent, const DuplicateQuestion& q);

}  // namespace zuv
