#pragma once
#include <QComboBox>
#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zuv {

class ExecuteWindow;

// The drive list: the mounted volumes, read again whenever it opens (a disc
// put in meanwhile shows up). Each item's data is its mount point.
class DriveList : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> refresh;
  void showPopup() override {
    if (refresh) refresh();
    QComboBox::showPopup();
  }
};

// Where the missing-file dialog goes so that the opening window it belongs to
// stays in sight: below it, else above it, else beside it, always on the
// screen (centred over it only when nothing else fits).
QPoint PlaceBesideOwner(const QSize& box, const QRect& owner, const QRect& screen);

// ZUVPlay02, the missing-file dialog: names the file that is not where it was
// catalogued and the medium it was catalogued from, lets the user pick the
// mounted volume that holds it and try again ("Attempt!"), skip it, skip all
// further missing files, or stop opening files.
class MissingFileDialog : public QDialog {
  Q_OBJECT
 public:
  MissingFileDialog(ExecuteWindow& run, QWidget* parent = nullptr);

  // Fills the dialog and shows it modally; returns when it has closed.
  void showing(const QString& filename, const QString& DeviceID, const QString& DeviceDesc);

  QString OLDfname;  // the missing file as catalogued
  QString NEWfname;  // that file on the chosen volume, by the last "Attempt!"
  QString deviceId;  // the medium ID, which tells where the old mount point ended

  void attemptAgain();  // "Attempt!"
  void skipFile();  // "Skip File"
  void skipAll();  // "Skip All"
  void abortAll();  // "Abort All"

  // Controls.
  QGroupBox* fileFrame = nullptr;            // "This File was not found on the given device:"
  QLabel* fileLabel = nullptr;               // the missing file
  QLabel* requestLabel = nullptr;            // insert the medium
  QLabel* mediumIdLabel = nullptr;           // "Device ID: <...>"
  QLabel* mediumDescriptionLabel = nullptr;  // "Device description: <...>"
  QGroupBox* driveFrame = nullptr;           // "Select the device where the file is located on"
  DriveList* driveList = nullptr;
  QPushButton* attemptButton = nullptr;
  QPushButton* skipButton = nullptr;
  QPushButton* skipAllButton = nullptr;
  QPushButton* abortButton = nullptr;

  // Reads the mounted volumes into the drive list, keeping the choice.
  void fillDrives();

 private:
  ExecuteWindow& run_;
};

}  // namespace zuv
