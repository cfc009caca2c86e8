#pragma once
// The update window: tells that a newer release is out, shows the builds
// since the running one and offers the download address.
#include "newslists.h"
#include "zuvnews_global.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ZUVNewsClient {

class ZUVNEWS_EXPORT UpdateWindow : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateWindow(QWidget* owner = nullptr);

  // "major.minor.release" of the running and of the announced version.
  void setVersions(const QString& yourVersion, const QString& newVersion);
  // The address the download button opens.
  void setDownloadAddress(const QString& address) { downloadAddress_ = address; }
  QString downloadAddress() const { return downloadAddress_; }

  // The build tree: emptied, then one top-level node per build with a child
  // per change; finishBuilds expands every node and scrolls to the first.
  void clearBuilds();
  void addBuild(const Build& build);
  void finishBuilds();

  // Opens the address in the web browser (http and https only); when that
  // does not happen, OpenFailed says why.
  void openAddress(const QString& address);

  QTreeWidget* buildTree() const { return tree_; }
  QPushButton* downloadButton() const { return download_; }
  QLabel* yourVersionLabel() const { return yours_; }
  QLabel* newVersionLabel() const { return newer_; }

 Q_SIGNALS:
  void OpenFailed(const QString& address, const QString& why);

 private:
  QLabel* yours_ = nullptr;
  QLabel* newer_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* download_ = nullptr;
  QString downloadAddress_;
};

}  // namespace ZUVNewsClient
