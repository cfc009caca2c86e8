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
  bool PLUGReloadyO = false;

  void settingsLoader();
  // Writes and applies the controls; false (with the failure told) when the
  // settings file could not be written.
  bool changeApplyer();
  void showChosenTab();
  void allowtabbies();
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
  QTabBar* tabStrip = nullptr;                // TabStrip1
  // The pages, in tab order (Picture1, Picture2, Picture5, Picture3,
  // Picture4, Picture6, Picture7).
  QWidget* generalPage = nullptr;
  QWidget* extensionsPage = nullptr;
  QWidget* listViewPage = nullptr;
  QWidget* fileAddingPage = nullptr;
  QWidget* scanningPage = nullptr;
  QWidget* optimizingPage = nullptr;
  QWidget* scriptingPage = nullptr;
  QPushButton* okButton = nullptr;            // Command1 "Ok"
  QPushButton* cancelButton = nullptr;        // FlatBttn1 "Cancel"
  QPushButton* registerButton = nullptr;      // Command4 "Register filetypes!"
  WebLink* downloadLink = nullptr;            // Label4
  // Check boxes (Check1 .. Check14, without 7 and 13).
  QCheckBox* ignoreEmptyFilesBox = nullptr;   // Check1 IGNORENULLSIZEDFILES
  QCheckBox* renumberBox = nullptr;           // Check2 RENUMBERINGLEVEL on
  QCheckBox* scanFileNamesBox = nullptr;      // Check3 ALLOWFILESCAN
  QCheckBox* viewRenumberedBox = nullptr;     // Check4 VIEWRENUMBERING
  QCheckBox* tagIconsBox = nullptr;           // Check5 USEENHANCEDVIEW
  QCheckBox* extensionIconsBox = nullptr;     // Check6 ENHANCENORMALVIEW
  QCheckBox* folderNamesBox = nullptr;        // Check8 ALLOWFOLDERSCAN
  QCheckBox* tagOtherAudioBox = nullptr;      // Check9 ALLOWNONMP3DETAGGING
  QCheckBox* titleFirstBox = nullptr;         // Check10 SONGGOTPRIORITY
  QCheckBox* readTagsBox = nullptr;           // Check11 ALLOWDETAGGING
  QCheckBox* backgroundBox = nullptr;         // Check12 LISTVIEWSHOWBACK
  QCheckBox* gridLinesBox = nullptr;          // Check14 LISTVIEWSHOWGRID
  // Option buttons (Option1 .. Option10).
  QRadioButton* folderOnlyButton = nullptr;   // Option1 DEFAULTSUBVIEWING off
  QRadioButton* subFoldersButton = nullptr;   // Option2 DEFAULTSUBVIEWING on
  QRadioButton* twoDigitsButton = nullptr;    // Option5 renumbering level 1
  QRadioButton* threeDigitsButton = nullptr;  // Option6 level 2
  QRadioButton* fourDigitsButton = nullptr;   // Option7 level 3
  QRadioButton* untouchedCaseButton = nullptr;  // Option10 case mode 0
  QRadioButton* nameCapitalButton = nullptr;    // Option9 case mode 1
  QRadioButton* wordCapitalsButton = nullptr;   // Option8 case mode 2
  QRadioButton* upperCaseButton = nullptr;      // Option4 case mode 3
  QRadioButton* lowerCaseButton = nullptr;      // Option3 case mode 4
  QComboBox* audioTypeCombo = nullptr;        // Combo1
  QComboBox* listStyleCombo = nullptr;        // Combo2
  QComboBox* layoutCombo = nullptr;           // Combo3 column layout
  QLineEdit* commentEdit = nullptr;           // Text1
  QLineEdit* scheme = nullptr;
  QGroupBox* schemeFrame = nullptr;           // Frame7
  QLabel* schemeLegend[6] = {};               // Label7 .. Label12
  QTreeWidget* addOnList = nullptr;           // ListView1
  QTreeWidget* plugInList = nullptr;          // ListView2
  QPushButton* addOnConfigureButton = nullptr;   // Command6 "Configure..."
  QPushButton* addOnInfoButton = nullptr;        // Command7 "Information..."
  QPushButton* addOnToggleButton = nullptr;      // Command8 "Disable"/"Enable"
  QPushButton* plugInConfigureButton = nullptr;  // Command9
  QPushButton* plugInInfoButton = nullptr;       // Command10
  QPushButton* plugInToggleButton = nullptr;     // Command11
  QTimer* hiddenWindowsTimer = nullptr;          // Timer6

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
