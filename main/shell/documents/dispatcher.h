#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "addingcommands.h"

namespace zuv {

class ChildWindow;
class Documents;
class DocumentWindow;
class MainWindow;

// dispatch: every menu item (its lower-cased key), toolbar button (the
// command part of its tag) and inter-window command (its name) ends here. A
// fixed table of rows, each a menu key and a command name for the same
// command, is compared exactly and in order; the first row that matches runs.
// Then three prefixes of menu keys made at run time. Anything else, also a
// known command in another case, does nothing.
class Dispatcher {
 public:
  explicit Dispatcher(Documents& documents);

  void dispatch(const QString& command);

  // The input box of the layout name: (prompt, title, default) -> answer,
  // nothing when cancelled. Tests replace it.
  std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& def)> inputBox;

  // CopyMoveChoice: "init" while a document window shows the copy/move menu
  // of an entries drop; "copy" or "move" once the user picked an item.
  QString CopyMoveChoice;

  using Handler = void (Dispatcher::*)();
  struct Row {
    const char* menuKey;  // null: the row has no menu key
    const char* name;     // null: the row has no command name
    Handler handler;
  };
  // The rows in the order they are compared.
  static const std::vector<Row>& rows();
  // The row a command runs, or null (prefix commands are not rows).
  static const Row* find(const QString& command);
  // The prefix branch a command takes: "entryaddons(", "recentfile", "chset"
  // or "" for none.
  static QString prefixOf(const QString& command);

  // The commands of the rows. dispatch runs them under the command guard;
  // tests compare a row's handler with them.
  void toolbarStandard();
  void toolbarProgress();
  void toolbarNews();
  void windowsCascade();
  void windowsTileHorizontally();
  void windowsTileVertically();
  void windowsArrangeIcons();
  void about();
  void documentNew();
  void documentOpen();
  void documentSave();
  void documentSaveAs();
  void documentClose();
  void quit();
  void documentExport();
  void documentImport();
  void exportSelection();
  void exportSelSub();
  void selectNamed();
  void addWizard();
  void addAudioCd();
  void addManually();
  void folderFind();
  void documentFind();
  void selectAll();
  void selectInvert();
  void folderCreate();
  void folderProperties();
  void folderMove();
  void folderDelete();
  void folderExpandSelected();
  void folderCollapseSelected();
  void folderExpandAll();
  void folderCollapseAll();
  void viewSubView();
  void viewList();
  void viewSmallIcons();
  void viewLargeIcons();
  void viewReport();
  void setView(int mode);
  void saveColumnLayout();
  void showOptions();
  void entryDelete();
  void entryCopy();
  void entryMove();
  void entryExecute();
  void editStart();
  void editSelected();
  void editAll();

 private:
  AddingHost addingHost();
  ChildWindow* active() const;
  // The active child window when it is a document window.
  DocumentWindow* activeDocument() const;
  MainWindow& main() const;
  // The command as the user knows it, for messages: its menu item's caption
  // in double quotes, or its name.
  QString describe(const QString& command) const;

  void startEditor(int selectedOnly);

  // Prefixes.
  void startAddOn(const QString& key);
  void openRecent(const QString& key);
  void applyColumnLayout(const QString& key);

  Documents& documents_;
};

}  // namespace zuv
