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

  // Controls, with their names in the window.
  QGroupBox* fileFrame = nullptr;            // Frame1: "This File was not found on the given device:"
  QLabel* fileLabel = nullptr;               // Label4: the missing file
  QLabel* requestLabel = nullptr;            // Label1: insert the medium
  QLabel* mediumIdLabel = nullptr;           // Label3: "Device ID: <...>"
  QLabel* mediumDescriptionLabel = nullptr;  // Label2: "Device description: <...>"
  QGroupBox* driveFrame = nullptr;           // Frame2: "Select the device where the file is located on"
  DriveList* driveList = nullptr;            // Drive1
  QPushButton* attemptButton = nullptr;      // FlatBttn1
  QPushButton* skipButton = nullptr;         // FlatBttn4
  QPushButton* skipAllButton = nullptr;      // FlatBttn2
  QPushButton* abortButton = nullptr;        // FlatBttn3

  // Reads the mounted volumes into the drive list, keeping the choice.
  void fillDrives();

 private:
  ExecuteWindow& run_;
};

}  // namespace zuv
