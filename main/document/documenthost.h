#pragma once
#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace zuv {

class DocumentWindow;

// What a document window needs of the main window: its status line, the
// extension events, the save command, the command dispatcher, the menu items
// it switches and the selection report. The shell implements it on the main
// window; tests give a fake.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual void status(const QString& text) = 0;
  virtual void showProgress() {}
  virtual void PLUGSTART(const QString& eventName) = 0;
  // SaveDoc for this window; true only when the catalog was written.
  virtual bool SaveDoc(DocumentWindow& window) = 0;
  // Runs a menu, toolbar or inter-window command by its key.
  virtual void dispatch(const QString& command) = 0;
  virtual void enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quicklist) = 0;
  // Status-bar panel 1 from figures the entry list keeps itself, without a
  // pass over its rows (a list can hold a million entries).
  virtual void summarizeCounts(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize) = 0;
  // Whether a main-window menu item can be chosen, and the pop-up of a
  // main-window menu ("foldermnutop", "pathmnutop") at the pointer.
  virtual bool isMenuEnabled(const QString& key) const {
    (void)key;
    return false;
  }
  virtual void popupMenu(const QString& key) { (void)key; }
  // The main window's "&Copy / Move" menu as the pop-up of an entries drop,
  // at a point of the screen: "copy" or "move" as chosen, "" when dismissed.
  virtual QString popupCopyMoveMenu(const QPoint& globalPos) {
    (void)globalPos;
    return QString();
  }
  // Files dropped from the desktop on an entry list: the file-adding list.
  virtual void addDroppedFiles(const QStringList& paths) { (void)paths; }
  // Switches a main-window menu item on or off by its key; ticks a view item.
  virtual void setMenuEnabled(const QString& key, bool enabled) = 0;
  virtual void setMenuChecked(const QString& key, bool checked) = 0;
  // The window has closed (its working file deleted, its slot freed): the
  // main window resets itself when no child window is left.
  virtual void documentClosed(DocumentWindow& window) = 0;
  // openSearch's part on the search window: the source list is
  // refreshed, the caption chosen in it, and the window shown.
  virtual void openSearchWindow(const QString& caption) { (void)caption; }
  // The export dialog on PLUGINS\export.tmp, modal over the main window.
  virtual void showExportDialog() {}
  // The import dialog on this window (importIntoDocument), modal.
  virtual void showImportDialog() {}
  // The name selection dialog on this window's entry list, modal.
  virtual void showNameSelection(DocumentWindow& window) { (void)window; }
};

}  // namespace zuv
