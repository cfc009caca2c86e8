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
class LinkLabel;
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
  void TabStrip1_Click();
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

  // The controls, by their names.
  QTabBar* TabStrip1 = nullptr;
  QWidget* Picture[8] = {};  // Picture[1] .. Picture[7]
  QPushButton* Command1 = nullptr;   // "Ok"
  QPushButton* FlatBttn1 = nullptr;  // "Cancel"
  QPushButton* Command4 = nullptr;   // "Register filetypes!"
  LinkLabel* Label4 = nullptr;       // download link
  QCheckBox* Check[15] = {};         // Check[1] .. Check[14] (7 and 13 unused)
  QRadioButton* Option[11] = {};     // Option[1] .. Option[10]
  QComboBox* Combo1 = nullptr;       // audio type
  QComboBox* Combo2 = nullptr;       // list style
  QComboBox* Combo3 = nullptr;       // column layout
  QLineEdit* Text1 = nullptr;        // comment
  QLineEdit* scheme = nullptr;
  QGroupBox* Frame7 = nullptr;
  QLabel* SchemeLabel[13] = {};      // Label7 .. Label12
  QTreeWidget* ListView1 = nullptr;  // add-ons
  QTreeWidget* ListView2 = nullptr;  // plug-ins
  QPushButton* Command6 = nullptr;   // add-on "Configure..."
  QPushButton* Command7 = nullptr;   // add-on "Information..."
  QPushButton* Command8 = nullptr;   // add-on "Disable"/"Enable"
  QPushButton* Command9 = nullptr;   // plug-in "Configure..."
  QPushButton* Command10 = nullptr;  // plug-in "Information..."
  QPushButton* Command11 = nullptr;  // plug-in "Disable"/"Enable"
  QTimer* Timer6 = nullptr;

  // Handlers, also called by tests as a user would trigger them.
  void Command1_Click();  // "Ok"
  void scheme_LostFocus();
  void Text1_LostFocus();
  void Command4_Click();
  void Label4_Click();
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
  void showForm();
  void boxClicked(int number, bool on);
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
