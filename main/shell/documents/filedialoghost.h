#pragma once
#include "program/filedialogmodes.h"
#include "scanning/filepreview.h"

#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;

namespace zuv {

class Core;

// What one showing of the file dialog is asked to do.
struct FileDialogRequest {
  FileDialogMode mode;
  QString folder;    // the folder it opens in
  QString fileName;  // the proposed name
  bool flattenControls = false;  // the option FLATTENCONTROLS: the dialog's boxes take the flat look
};

// What the user did with it.
struct FileDialogAnswer {
  bool shown = true;       // false: the dialog could not be shown at all
  QStringList files;       // the chosen files, full paths; empty = cancelled
  QString folder;          // the folder of the selection
  bool readOnly = false;   // the Load dialog's read-only box
};

// The folder of the chosen files (a typed path may point elsewhere than the
// folder the dialog showed); the dialog's folder when nothing was chosen.
QString ChosenFolder(const FileDialogAnswer& answer);

// The information panel ("Quarnel-Information Window") that the file dialog
// shows beside its file list: a preview of the file under the cursor or of
// the whole selection.
class FilePreviewPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit FilePreviewPanel(QWidget* parent = nullptr);
  // The preview is computed only while this box is ticked.
  QCheckBox* enabledBox() const { return enabledBox_; }
  void show(const FilePreview& preview);
  QString line(int n) const;

 Q_SIGNALS:
  void enabledChanged();

 private:
  QCheckBox* enabledBox_;
  QLabel* lines_[3];
  QLabel* picture_;
};

// The file dialog of the program (expshowing) in its modes "load", "import",
// "save", "export" and "add". There are two dialogs, as in the windows that
// carry them: the main window's (load, import, export, add; shown again when
// showing fails) and the one Save As uses (a failure goes back to the
// caller). Each keeps its own start folder and proposed name between
// showings. The showing itself is a replaceable function so that tests never
// block on a real dialog.
class FileDialogHost {
 public:
  enum class Dialog { Main, Controls };

  // The last folders are the main window's program-wide values.
  FileDialogHost(Core& core, QWidget* owner, QString* lastLoadFolder, QString* lastSaveFolder,
                 QString* lastAddFolder);

  void setInitialFolder(Dialog d, const QString& folder) { state(d).folder = folder; }
  void setFileName(Dialog d, const QString& name) { state(d).fileName = name; }
  QString initialFolder(Dialog d) const { return stateC(d).folder; }

  // expshowing of the main window: "" when nothing was chosen. A multiple
  // selection ("add") comes back as the folder, then NUL and each name.
  QString expshowing(const QString& mode);
  // expshowing of the Save As dialog: failed is set when the dialog could not
  // be shown.
  QString expshowingControls(const QString& mode, bool* failed);

  // The Load dialog's read-only box, as it was when the dialog last closed.
  bool readOnlyTicked() const { return readOnly_; }

  // Asks whether an existing file is to be replaced; true when the file does
  // not exist or the user said Yes.
  bool confirmReplace(const QString& path, const QString& title);

  // DialogFolder: the folder at the last selection event.
  QString DialogFolder;

  // The newest recent catalog: the catalog dialogs open in its folder while
  // no folder has been chosen in them yet.
  std::function<QString()> newestCatalog;

  // Shows a dialog and waits for the user. Defaults to a non-native
  // QFileDialog with the information panel; tests replace it.
  std::function<FileDialogAnswer(const FileDialogRequest&)> show;

  // The real dialog (used by the default show).
  static FileDialogAnswer ShowQtDialog(QWidget* owner, const FileDialogRequest& request);

 private:
  struct DialogState {
    QString folder;
    QString fileName;
  };
  DialogState& state(Dialog d) { return d == Dialog::Main ? main_ : controls_; }
  const DialogState& stateC(Dialog d) const { return d == Dialog::Main ? main_ : controls_; }
  QString run(Dialog d, const QString& mode, bool retry, bool* failed);
  QString* lastFolder(FileDialogMode::LastFolder which);

  Core& core_;
  QPointer<QWidget> owner_;
  QString* lastLoad_;
  QString* lastSave_;
  QString* lastAdd_;
  DialogState main_;
  DialogState controls_;
  bool readOnly_ = false;
};

}  // namespace zuv
