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

  QLabel* titleLabel() const { return titleLabel_; }
  LinkLabel* supportLink() const { return supportLink_; }
  LinkLabel* homeLink() const { return homeLink_; }
  QPushButton* okButton() const { return okButton_; }

 private:
  Core& core_;
  QLabel* titleLabel_ = nullptr;
  QLabel* supportCaption_ = nullptr;
  LinkLabel* supportLink_ = nullptr;
  LinkLabel* homeLink_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace zuv
