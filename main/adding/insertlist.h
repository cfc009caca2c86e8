#pragma once
#include "adding/fileadding.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace zuv {

class Core;

// The file-adding list ("insertlist"): single files collected from the add
// dialog or dropped from the desktop, added to the selected folder of the
// active document by "Add to ZUV".
class InsertList : public QDialog {
  Q_OBJECT
 public:
  // What the list needs of the main window.
  struct Host {
    // expshowing("add"): a full path, or a folder followed by NUL-separated
    // names; "" when cancelled.
    std::function<QString()> showAddDialog;
    // dispatch("folder_create").
    std::function<void()> createFolder;
    FileScanner scanner;  // empty: the program's scanner
  };

  InsertList(Core& core, Host host, QWidget* parent = nullptr);
  ~InsertList() override;

  // Shows the list; when the active document has no folder the user is
  // offered to create one, and without one the list closes again (false).
  bool showForActiveFolder();

  // "Add file(s)...": the add dialog, then the list shown modally.
  void addFilesFromDialog();
  void appendRow(const QString& name, const QString& directory);
  // Drops rows that name no file (ending in "."), then shows the count and
  // lets "Remove file(s)" follow the selection.
  void updateRowsAndCount();
  void removeSelectedFiles();  // "Remove file(s)"
  void cancelAdding();         // "Cancel": the rows go, the list closes
  // "Add to ZUV": the rows into the document's selected folder, then the
  // list closes.
  void addToCatalog();
  // Rows for dropped files.
  void addDroppedFiles(const QStringList& paths);

  QList<FileRow> rows() const;

  // The controls.
  QTreeWidget* fileList = nullptr;        // the files to add
  QLabel* countLabel = nullptr;           // how many files there are
  QCheckBox* autoDetag = nullptr;         // "Auto-detag audio-files"
  QPushButton* removeButton = nullptr;    // "Remove file(s)"
  QPushButton* addFilesButton = nullptr;  // "Add file(s)..."
  QPushButton* addButton = nullptr;       // "Add to ZUV"
  QPushButton* cancelButton = nullptr;    // "Cancel"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The same column again reverses the order.
  void onHeaderClicked(int column);
  void resortRows();
  void clearRows();
  void unload();

  Core& core_;
  Host host_;
  int sortKey_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool sorted_ = false;
  bool unloading_ = false;
  bool inModalLoop_ = false;  // the list is shown modally by addFilesFromDialog
};

}  // namespace zuv
