#pragma once
#include "shellexecute.h"
#include "tunefetch_export.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tunefetch {

// The lookup control's about box: credits, a notice, two web addresses as
// link buttons and "OK". It opens centred on the screen and above other
// windows, and does not hold up its host.
class TUNEFETCH_EXPORT CDDBAboutFrm : public QDialog {
  Q_OBJECT
 public:
  explicit CDDBAboutFrm(QWidget* parent = nullptr);

  // A link button opens its own caption and closes the box.
  void linkClicked(QPushButton* button);

  QPlainTextEdit* Text1 = nullptr;      // the credits
  QLabel* Label1 = nullptr;             // the notice
  QPushButton* FlatBttn1 = nullptr;     // first address
  QPushButton* FlatBttn2 = nullptr;     // second address
  QPushButton* Command1 = nullptr;      // "OK"
  CShellExecute shell;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace tunefetch
