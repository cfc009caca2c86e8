#pragma once
#include "desktoplauncher.h"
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
class TUNEFETCH_EXPORT AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);

  // A link opens its address (its own caption) and closes the box. An
  // address that could not be opened is named with the reason (through warn,
  // else a message box over the box), and the box stays open.
  void openLink(const QString& address);
  std::function<void(const QString& title, const QString& text)> warn;

  QPlainTextEdit* creditsText = nullptr;  // the credits
  QLabel* noticeLabel = nullptr;          // the notice on the titles
  QLabel* databaseLink = nullptr;         // the first address: the free database
  QLabel* articleLink = nullptr;          // the second address: what CDDB is
  QPushButton* okButton = nullptr;        // "OK"
  DesktopLauncher launcher;               // opens the links

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace tunefetch
