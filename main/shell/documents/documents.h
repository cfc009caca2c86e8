#pragma once
#include "documenthost.h"
#include "filterdialogs.h"
#include "filedialoghost.h"

#include "session/documenttable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace zuv {

class ChildWindow;
class Core;
class Dispatcher;
class DocumentWindow;
class MainWindow;
class SearchWindows;

// The main window's document commands: new, open, save, save as, the
// document table, the recent files and the column-layout menu items, catalogs
// dropped on the frame and documents handed over by a second start. It also
// owns the file dialog host and the command dispatcher, and hooks them all
// into the main window when it is created:
//   auto* documents = new zuv::Documents(mainWindow);
class Documents : public QObject, public DocumentHost {
  Q_OBJECT
 public:
  explicit Documents(MainWindow& main);
  ~Documents() override;

  MainWindow& mainWindow() const { return main_; }
  Core& core() const { return core_; }
  DocumentTable& table() { return table_; }
  FileDialogHost& dialogs() { return *dialogs_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  // The search window, made when it is first opened.
  SearchWindows& searchWindows() { return *search_; }

  // LoadNewDoc: a new, empty catalog in a new window. Returns the window, or
  // null when none was made.
  DocumentWindow* LoadNewDoc();
  // LoadDoc: opens the main window's PendingDocument (and clears it) or, when
  // there is none, the catalog chosen in the Load dialog.
  DocumentWindow* LoadDoc();
  // Opens one path as LoadDoc does (a second start, the command line, a drop).
  DocumentWindow* openPath(const QString& path);
  // SaveDoc / SaveAsDoc for a window (the active child window when null).
  // True only when the catalog file was written.
  bool SaveDoc(ChildWindow* window = nullptr);
  bool SaveAsDoc(ChildWindow* window = nullptr);

  // Shell files dropped on the frame.
  void dropFiles(const QStringList& paths);
  // Files that are not all catalogs go to the file-adding list, once that
  // window exists; until then nothing happens.
  std::function<void(const QStringList& paths)> fileAddingHook;

  // Closes every child window; false when one of them stayed open.
  bool closeAll();

  void RecentAdd(const QString& path);
  void RecentRefresh();
  void CheadRefresh();

  // The open document windows, in the order they were made.
  QList<DocumentWindow*> documentWindows() const;

  // DocumentHost
  void status(const QString& text) override;
  void showProgress() override;
  void PLUGSTART(const QString& eventName) override;
  bool SaveDoc(DocumentWindow& window) override;
  void dispatch(const QString& command) override;
  void enableForSelection(QChar d, QChar e, QChar f, QChar x, bool quicklist) override;
  void summarizeCounts(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize) override;
  bool isMenuEnabled(const QString& key) const override;
  void popupMenu(const QString& key) override;
  QString popupCopyMoveMenu(const QPoint& globalPos) override;
  void addDroppedFiles(const QStringList& paths) override;
  void setMenuEnabled(const QString& key, bool enabled) override;
  void setMenuChecked(const QString& key, bool checked) override;
  void documentClosed(DocumentWindow& window) override;
  void openSearchWindow(const QString& caption) override;
  void showExportDialog() override;
  void showImportDialog() override;
  void showNameSelection(DocumentWindow& window) override;
  // What the import and export dialogs need of the main window.
  ExchangeHost exchangeHost();

 private:
  DocumentWindow* createWindow(int slot, const QString& caption);
  void loadFailed(DocumentWindow* window, const QString& catalog, const QString& error);
  void closeUnprompted(DocumentWindow* window);
  // Copies the working file over the catalog; a failure is reported with its
  // cause and the path, the catalog left as it was.
  bool saveCopy(DocumentWindow& window, const QString& target);
  DocumentWindow* documentOf(ChildWindow* window) const;

  MainWindow& main_;
  Core& core_;
  DocumentTable table_;
  std::unique_ptr<FileDialogHost> dialogs_;
  std::unique_ptr<Dispatcher> dispatcher_;
  SearchWindows* search_ = nullptr;
  QList<QPointer<DocumentWindow>> windows_;
};

}  // namespace zuv
