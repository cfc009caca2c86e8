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

// The audio-CD wizard ("addaudio"): reads the CD in the chosen drive, fetches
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

  // The drive of the settings chosen in the drive list (a drive the list
  // lacks joins it when it exists).
  void LoadDefaultDrive();
  // The lookup: the disc's table of contents read, then the server asked.
  void StartLookup();
  void LoadDisc();
  void ClearDiscData();
  void AddTracksToCatalog();

  // The lookup's progress, as the lookup control reports it.
  void onDiscLoaded();  // the table of contents is read: connect
  void onConnected();
  void onDiscInfo(QString& Artist, QString& Title, QString& Genre);
  void onTrack(qint16& Number, QString& Title);  // one row per track
  void onDisconnected();  // done: the various-artists split, the controls back

  // The buttons and options.
  void lookUpDisc();                // "Get / Refresh CDDB-Data"
  void switchArtistAndTitle();      // "Switch artist && title"
  void onVariousArtistsToggled();   // "Detag-various-artists" (its pressed state already flipped)
  void onNewFolderToggled();        // "Create a new ZUV-folder for this CD"
  void onRootChosen();              // "Add as root-folder"
  void addToCatalog();              // "Add to ZUV"
  void cancelWizard();              // "Cancel"

  // The rows as the list holds them.
  QList<AudioTrackRow> rows() const;
  QString device() const;  // the chosen drive's device node
  QString discArtist() const { return DiscArtist; }
  bool dashSeparated() const { return DashSeparated; }
  bool slashSeparated() const { return SlashSeparated; }

  // The controls.
  QGroupBox* cddbFrame = nullptr;               // "CDDB-Data:"
  QLabel* titleLabel = nullptr;                 // "CD-Title:"
  QLineEdit* titleEdit = nullptr;               // the CD title
  QTreeWidget* trackList = nullptr;             // the tracks
  QPushButton* switchButton = nullptr;          // "Switch artist && title"
  QPushButton* variousArtistsButton = nullptr;  // "Detag-various-artists"
  QGroupBox* optionsFrame = nullptr;            // "Info && Options:"
  QLabel* driveLabel = nullptr;                 // what the drive list is for
  QComboBox* driveBox = nullptr;                // the CD drives
  QPushButton* lookupButton = nullptr;          // "Get / Refresh CDDB-Data"
  QLabel* cddbInfoLabel = nullptr;              // what CDDB is
  tunefetch::CDDB* cddb = nullptr;              // the lookup control
  QGroupBox* targetFrame = nullptr;             // "Target-Selection:"
  QCheckBox* newFolderCheck = nullptr;          // "Create a new ZUV-folder for this CD"
  QRadioButton* subDataOption = nullptr;        // "Add as sub-data of the selected ZUV-folder"
  QRadioButton* rootOption = nullptr;           // "Add as root-folder"
  QPushButton* addButton = nullptr;             // "Add to ZUV"
  QPushButton* cancelButton = nullptr;          // "Cancel"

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
