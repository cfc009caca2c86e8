#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace zuv {

class Core;
class LinkLabel;

// frmAbout: title and version, the support address, credits and "Ok".
class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(Core& core, QWidget* parent = nullptr);

  // "ZUV V. 1.0 (Build 1085)"
  static QString titleText(int major, int minor, int revision);

  QLabel* titleLabel() const { return lblTitle_; }
  LinkLabel* supportLink() const { return label8_; }
  LinkLabel* homeLink() const { return label7_; }
  QPushButton* okButton() const { return cmdOK_; }

 private:
  Core& core_;
  QLabel* lblTitle_ = nullptr;
  QLabel* label2_ = nullptr;
  LinkLabel* label8_ = nullptr;
  LinkLabel* label7_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
};

}  // namespace zuv
