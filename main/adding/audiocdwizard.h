#pragma once
#include "adding/audiocdadding.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tunefetch {
class CDDB;
class TocReader;
}  // namespace tunefetch

namespace zuv {

class Core;

// The CD devices of the drive list: /dev/sr0, /dev/sr1, ... with the drive's
// model where the system names it.
struct CdDevice {
  QString path;  // "/dev/sr0"
  QString text;  // what the list shows
};
QList<CdDevice> CdDevices();

// The audio-CD wizard (addaudio): reads the CD in the chosen drive, fetches
// its titles from the first CDDB server of the settings, lets the user mend
// them and adds one entry per ticked track to the active document.
class AudioCdWizard : public QDialog {
  Q_OBJECT
 public:
  // What the wizard reaches outside itself; tests give their own.
  struct Environment {
    std::function<QList<CdDevice>()> devices;     // empty: CdDevices()
    std::shared_ptr<tunefetch::TocReader> reader;  // null: the program's reader
  };

  explicit AudioCdWizard(Core& core, QWidget* parent = nullptr, Environment env = {});
  ~AudioCdWizard() override;

  // Procedures.
  void LoadDefaultDrive();
  void StartLookup();
  void LoadDisc();
  void ClearDiscData();
  void AddTracksToCatalog();

  // Handlers of the lookup control.
  void CDDB1_DiskLoaded();
  void CDDB1_Connected();
  void CDDB1_CDInfo(QString& Artist, QString& Title, QString& Genre);
  void CDDB1_Tracks(qint16& Number, QString& Title);
  void CDDB1_Disconnected();

  // Handlers of the buttons and options.
  void FlatBttn2_Click();  // "Get / Refresh CDDB-Data"
  void FlatBttn3_Click();  // "Switch artist && title"
  void FlatBttn4_Click();  // "Detag-various-artists" (its pressed state already flipped)
  void Check1_Click();     // "Create a new ZUV-folder for this CD"
  void Option2_Click();    // "Add as root-folder"
  void FlatBttn1_Click();  // "Add to ZUV"
  void FlatBttn5_Click();  // "Cancel"

  // The rows as the list holds them.
  QList<AudioTrackRow> rows() const;
  QString device() const;  // the chosen drive's device node
  QString discArtist() const { return DiscArtist; }
  bool dashSeparated() const { return DashSeparated; }
  bool slashSeparated() const { return SlashSeparated; }

  // The controls, with their names in the window.
  QGroupBox* cddbFrame = nullptr;               // Frame2: "CDDB-Data:"
  QLabel* titleLabel = nullptr;                 // Label1: "CD-Title:"
  QLineEdit* titleEdit = nullptr;               // Text2: the CD title
  QTreeWidget* trackList = nullptr;             // ListView1: the tracks
  QPushButton* switchButton = nullptr;          // FlatBttn3: "Switch artist && title"
  QPushButton* variousArtistsButton = nullptr;  // FlatBttn4: "Detag-various-artists"
  QGroupBox* optionsFrame = nullptr;            // Frame1: "Info && Options:"
  QLabel* driveLabel = nullptr;                 // Label3
  QComboBox* driveBox = nullptr;                // Drive1
  QPushButton* lookupButton = nullptr;          // FlatBttn2: "Get / Refresh CDDB-Data"
  QLabel* cddbInfoLabel = nullptr;              // Label2
  tunefetch::CDDB* cddb = nullptr;              // CDDB1: the lookup control
  QGroupBox* targetFrame = nullptr;             // Frame3: "Target-Selection:"
  QCheckBox* newFolderCheck = nullptr;          // Check1: "Create a new ZUV-folder for this CD"
  QRadioButton* subDataOption = nullptr;        // Option1: "Add as sub-data of the selected ZUV-folder"
  QRadioButton* rootOption = nullptr;           // Option2: "Add as root-folder"
  QPushButton* addButton = nullptr;             // FlatBttn1: "Add to ZUV"
  QPushButton* cancelButton = nullptr;          // FlatBttn5: "Cancel"

 protected:
  void done(int result) override;

 private:
  void build();
  void setPointer(Qt::CursorShape shape);
  void idlePointer();
  void backToIdle();
  void enableTrackButtons();
  void setRow(int index, const AudioTrackRow& row);
  void splitRows();

  Core& core_;
  Environment env_;
  bool DashSeparated = false;
  bool SlashSeparated = false;
  QString DiscArtist;
  QString DiscDrive;
  bool CloseAfterAdd = false;
  QString listTag_;        // the track list's tag: the drive text of the last lookup
  bool lookupStarted_ = false;
  QString failure_;        // why the last lookup brought no titles
  bool pointerSet_ = false;
  bool unloaded_ = false;
};

}  // namespace zuv
