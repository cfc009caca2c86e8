#pragma once
#include "shellexecute.h"
#include "tunefetch_export.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tunefetch {

// The lookup control's about box: credits, a notice, two web addresses as
// links and "OK". It opens centred on the screen and above other
// windows, and does not hold up its host.
class TUNEFETCH_EXPORT CDDBAboutFrm : public QDialog {
  Q_OBJECT
 public:
  explicit CDDBAboutFrm(QWidget* parent = nullptr);

  // A link opens its address (its own caption) and closes the box. An
  // address that could not be opened is named with the reason (through warn,
  // else a message box over the box), and the box stays open.
  void openLink(const QString& address);
  std::function<void(const QString& title, const QString& text)> warn;

  QPlainTextEdit* Text1 = nullptr;      // the credits
  QLabel* Label1 = nullptr;             // the notice
  QLabel* FlatBttn1 = nullptr;          // first address, a link
  QLabel* FlatBttn2 = nullptr;          // second address, a link
  QPushButton* Command1 = nullptr;      // "OK"
  CShellExecute shell;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace tunefetch
