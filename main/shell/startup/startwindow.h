#pragma once
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QLabel;

namespace zuv {

class Core;
class LinkLabel;
class MainWindow;

// Form1: the start window shown when no document was given: New, Load, the
// recent documents, Quit. Closing it, for whatever reason, records that the
// first start is over.
class StartWindow : public QDialog {
  Q_OBJECT
 public:
  StartWindow(Core& core, MainWindow& main, QWidget* parent = nullptr);
  ~StartWindow() override;

  QPushButton* newButton() const { return commandButtons_[0]; }
  QPushButton* loadButton() const { return commandButtons_[1]; }
  QPushButton* recentButton() const { return commandButtons_[2]; }
  QPushButton* quitButton() const { return commandButtons_[3]; }
  QWidget* recentPanel() const { return recentPanel_; }
  QTreeWidget* recentList() const { return recentList_; }
  LinkLabel* homeLink() const { return homeLink_; }

  // Opens the selected recent document; with none selected only clears
  // PendingDocument.
  void openChosenRecentFile();

  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void runCommand(const QString& command);
  void writeFirstStartDone();

  Core& core_;
  MainWindow& main_;
  QPushButton* commandButtons_[4] = {nullptr, nullptr, nullptr, nullptr};
  QWidget* recentPanel_ = nullptr;
  QLabel* recentCaption_ = nullptr;
  QTreeWidget* recentList_ = nullptr;
  LinkLabel* homeLink_ = nullptr;
  bool keysWritten_ = false;
  bool placed_ = false;
};

}  // namespace zuv
