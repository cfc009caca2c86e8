#pragma once
#include "extmanager.h"
#include "optionsform.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeWidget;

namespace zuv {

class Core;
class EntryListView;
class WebLink;
class MainWindow;

// options: the settings dialog, with the extension manager on its second
// page. Shown modally over the main window by the command dispatcher:
//   OptionsDialog dlg(core, mainWindow, openLists);
//   dlg.exec();
// It reads every key it shows when it is made, writes them all in one step
// on "Ok" (a failed write is told and the dialog stays open), then re-applies
// the list looks to the open documents' entry lists and reloads the option
// values. "Cancel" writes nothing; extension toggles are written at once.
class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  // openLists: the entry lists of the open document windows.
  OptionsDialog(Core& core, MainWindow& main, std::function<QList<EntryListView*>()> openLists,
                QWidget* parent = nullptr);
  ~OptionsDialog() override;

  // A plug-in was enabled or disabled while the dialog was open: the plug-in
  // list is rebuilt when it closes.
  bool plugInsChanged = false;

  void settingsLoader();
  // Writes and applies the controls; false (with the failure told) when the
  // settings file could not be written.
  bool applyChanges();
  void showChosenTab();
  void updateEnabledBoxes();
  // The extension manager.
  void extensionINI();
  void PLUGini();
  void Addini();
  void extselect();
  void ConfigInfo(const QString& filename, const QString& ConfigOrInfo);

  // The controls' state.
  const OptionsForm& form() const { return form_; }

  // What the dialog hands on (replaceable by tests).
  std::function<void()> registerFileTypes;                   // "Register filetypes!"
  std::function<void(const QString& addOnTag)> addOnStart;  // configuration and information programs
  std::function<bool(const QString& address)> openAddress;  // the download link

  // The controls; their object names are the form's control names (in
  // brackets where they differ from the member).
  QTabBar* tabStrip = nullptr;
  // The pages, in tab order.
  QWidget* generalPage = nullptr;
  QWidget* extensionsPage = nullptr;
  QWidget* listViewPage = nullptr;
  QWidget* fileAddingPage = nullptr;
  QWidget* scanningPage = nullptr;
  QWidget* optimizingPage = nullptr;
  QWidget* scriptingPage = nullptr;
  QPushButton* okButton = nullptr;            // "Ok"
  QPushButton* cancelButton = nullptr;        // "Cancel"
  QPushButton* registerButton = nullptr;      // "Register filetypes!"
  WebLink* downloadLink = nullptr;
  // Check boxes, with the setting each stands for.
  QCheckBox* ignoreEmptyFilesBox = nullptr;   // IGNORENULLSIZEDFILES
  QCheckBox* renumberBox = nullptr;           // RENUMBERINGLEVEL on
  QCheckBox* scanFileNamesBox = nullptr;      // ALLOWFILESCAN
  QCheckBox* viewRenumberedBox = nullptr;     // VIEWRENUMBERING
  QCheckBox* tagIconsBox = nullptr;           // USEENHANCEDVIEW
  QCheckBox* extensionIconsBox = nullptr;     // ENHANCENORMALVIEW
  QCheckBox* folderNamesBox = nullptr;        // ALLOWFOLDERSCAN
  QCheckBox* tagOtherAudioBox = nullptr;      // ALLOWNONMP3DETAGGING
  QCheckBox* titleFirstBox = nullptr;         // SONGGOTPRIORITY
  QCheckBox* readTagsBox = nullptr;           // ALLOWDETAGGING
  QCheckBox* backgroundBox = nullptr;         // LISTVIEWSHOWBACK
  QCheckBox* gridLinesBox = nullptr;          // LISTVIEWSHOWGRID
  // Option buttons, with what each chooses.
  QRadioButton* folderOnlyButton = nullptr;   // DEFAULTSUBVIEWING off
  QRadioButton* subFoldersButton = nullptr;   // DEFAULTSUBVIEWING on
  QRadioButton* twoDigitsButton = nullptr;    // renumbering level 1
  QRadioButton* threeDigitsButton = nullptr;  // level 2
  QRadioButton* fourDigitsButton = nullptr;   // level 3
  QRadioButton* untouchedCaseButton = nullptr;  // case mode 0
  QRadioButton* nameCapitalButton = nullptr;    // case mode 1
  QRadioButton* wordCapitalsButton = nullptr;   // case mode 2
  QRadioButton* upperCaseButton = nullptr;      // case mode 3
  QRadioButton* lowerCaseButton = nullptr;      // case mode 4
  QComboBox* audioTypeCombo = nullptr;
  QComboBox* listStyleCombo = nullptr;
  QComboBox* layoutCombo = nullptr;           // column layout
  QLineEdit* commentEdit = nullptr;
  QLineEdit* scheme = nullptr;
  QGroupBox* schemeFrame = nullptr;
  QLabel* schemeLegend[6] = {};
  QTreeWidget* addOnList = nullptr;
  QTreeWidget* plugInList = nullptr;
  QPushButton* addOnConfigureButton = nullptr;   // "Configure..."
  QPushButton* addOnInfoButton = nullptr;        // "Information..."
  QPushButton* addOnToggleButton = nullptr;      // "Disable"/"Enable"
  QPushButton* plugInConfigureButton = nullptr;
  QPushButton* plugInInfoButton = nullptr;
  QPushButton* plugInToggleButton = nullptr;
  QTimer* hiddenWindowsTimer = nullptr;

  // Handlers, also called by tests as a user would trigger them.
  void confirm();  // "Ok"
  void schemeFocusLost();
  void commentFocusLost();
  void associateFileTypes();
  void openExtensionsPage();
  void toggleExtension(ExtensionKind kind);
  void configOrInfo(ExtensionKind kind, const QString& which);

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  QWidget* buildGeneral();
  QWidget* buildExtensions();
  QWidget* buildListView();
  QWidget* buildFileAdding();
  QWidget* buildScanning();
  QWidget* buildOptimizing();
  QWidget* buildScripting();
  QWidget* page(const QString& title, const QIcon& image, QWidget** slot, int number);
  // The check boxes with the form's box each shows and its control name.
  struct BoxRow {
    OptionsForm::Box box;
    QCheckBox* check;
    const char* name;
  };
  QList<BoxRow> boxes() const;
  void showForm();
  void boxClicked(OptionsForm::Box box, bool on);
  void fillList(QTreeWidget* list, const QList<ExtensionRow>& rows);
  void selectRow(QTreeWidget* list, QPushButton* configure, QPushButton* info, QPushButton* toggle,
                 ExtensionKind kind);
  void status(const QString& text);
  static void selectNone(QButtonGroup* group);

  Core& core_;
  MainWindow& main_;
  std::function<QList<EntryListView*>()> openLists_;
  OptionsForm form_;
  QStackedWidget* pages_ = nullptr;
  QButtonGroup* caseGroup_ = nullptr;
  QButtonGroup* renumberGroup_ = nullptr;
  QButtonGroup* subViewGroup_ = nullptr;
  bool showing_ = false;
  bool checkingScheme_ = false;
  bool unloaded_ = false;
};

}  // namespace zuv
