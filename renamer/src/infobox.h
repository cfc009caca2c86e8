#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace quillset {

// The info box (Form4): the program's title and a short note, either closing
// itself after a time (zeigma) or closed by its OK button (Info).
class InfoBox : public QDialog {
  Q_OBJECT
 public:
  explicit InfoBox(QWidget* parent = nullptr);

  // Shows the note modally for zeit milliseconds, without an OK button.
  static void zeigma(int zeit, const QString& text, QWidget* parent = nullptr);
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
