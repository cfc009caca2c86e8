#pragma once
#include "zuv/core.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QSplitter;
class QTreeView;
class QTableView;

namespace zuv {

// The tree of catalog folders and the list of entries of a document window,
// side by side in a splitter.
class DocumentView : public QWidget {
  Q_OBJECT
 public:
  explicit DocumentView(Core& core, QWidget* parent = nullptr);
  ~DocumentView() override;

  // Rebuilds the tree from the working file (keeping the selected folder),
  // then lists the entries.
  void refreshFromFile(const QString& workingFile);
  void ShowEntries();

  QString selectedFolderId() const;
  QString selectedFolderPath() const;
  int folderCount() const;

  bool subViewing() const;
  void setSubViewing(bool on);

  QList<QByteArray> selectedEntryLines() const;
  int selectedEntryCount() const;

  // 0 large icons, 1 small icons, 2 list, 3 report
  int listViewMode() const;
  void setListViewMode(int mode);

  void selectAll();
  void invertSelection();

  QTreeView* treeView() const { return tree_; }
  QTableView* listView() const { return list_; }
  QSplitter* splitter() const { return splitter_; }

 Q_SIGNALS:
  // The folder or entry selection changed: the window recomputes menu states.
  void selectionStateChanged();
  // An entry was double-clicked.
  void entryActivated();
  // A key or context-menu command for the main window's dispatcher.
  void commandRequested(const QString& command);

 private:
  Core& core_;
  QSplitter* splitter_ = nullptr;
  QTreeView* tree_ = nullptr;
  QTableView* list_ = nullptr;
  QString workingFile_;
  bool subViewing_ = false;
  int listViewMode_ = 3;
};

}  // namespace zuv
