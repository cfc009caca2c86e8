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

// The file-adding list (insertlist): single files collected from the add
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
    // ZUVCoreCalls("folder_create").
    std::function<void()> createFolder;
    FileScanner scanner;  // empty: the program's scanner
  };

  InsertList(Core& core, Host host, QWidget* parent = nullptr);
  ~InsertList() override;

  // The load steps; false when the list closed again (no folder to add to).
  bool Form_Load();

  // Public procedures.
  void FlatBttn1_Click();  // "Add file(s)...": the add dialog, then the list shown modally
  void listmore(const QString& name, const QString& directory);
  void dataact();
  void Command2_Click();  // "Remove file(s)"
  void Command4_Click();  // "Cancel"
  void Command3_Click();  // "Add to ZUV"
  // Rows for dropped files, then dataact.
  void addDroppedFiles(const QStringList& paths);

  QList<FileRow> rows() const;

  // The controls, with their names in the window.
  QTreeWidget* fileList = nullptr;        // ListView1: the files to add
  QLabel* countLabel = nullptr;           // Label1
  QCheckBox* autoDetag = nullptr;         // Check1: "Auto-detag audio-files"
  QPushButton* removeButton = nullptr;    // command2: "Remove file(s)"
  QPushButton* addFilesButton = nullptr;  // FlatBttn1: "Add file(s)..."
  QPushButton* addButton = nullptr;       // Command3: "Add to ZUV"
  QPushButton* cancelButton = nullptr;    // Command4: "Cancel"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ListView1_ColumnClick(int column);
  void resortRows();
  void clearRows();
  void unload();

  Core& core_;
  Host host_;
  int sortKey_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool sorted_ = false;
  bool unloading_ = false;
  bool inModalLoop_ = false;  // FlatBttn1_Click's exec() is running
};

}  // namespace zuv
