#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace quillset {

// The info box: the program's title and a short note, either closing itself
// after a time (showFor) or closed by its OK button (Info).
class InfoBox : public QDialog {
  Q_OBJECT
 public:
  explicit InfoBox(QWidget* parent = nullptr);

  // Shows the note modally for that many milliseconds, without an OK button.
  static void showFor(int milliseconds, const QString& text, QWidget* parent = nullptr);
  // Shows the box modally with its OK button.
  static void Info(QWidget* parent = nullptr);

 private:
  QLabel* noteLabel_;
  QLabel* titleLabel_;
  QLabel* subtitleLabel_;
  QPushButton* okButton_;
  QTimer* closeTimer_;
};

}  // namespace quillset
