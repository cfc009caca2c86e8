#pragma once
#include "search/folderfinder.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zuv {

class ChildWindow;
class Core;

// The modal "Find ZUV-Folder" window ("findfolder"). It searches the folder tree
// of a document window by name or description and jumps to a found folder;
// after a jump it closes itself.
class FolderFinderDialog : public QDialog {
  Q_OBJECT
 public:
  FolderFinderDialog(Core& core, ChildWindow& document, QWidget* parent = nullptr);

  // "Find." (also Return in the search text): lists the matching folders.
  void findFolders();
  // The jump button (also a double click on a row): selects the found
  // folder in the document and closes the dialog.
  void jumpToSelectedFolder();

  QLineEdit* searchText() const { return searchText_; }
  QComboBox* fieldList() const { return fieldList_; }
  QComboBox* comparisonList() const { return comparisonList_; }
  QCheckBox* caseOption() const { return caseOption_; }
  QCheckBox* subPathOption() const { return subPathOption_; }
  QTreeWidget* results() const { return results_; }
  QPushButton* jumpButton() const { return jumpButton_; }
  QString countText() const;
  // The sort column (-1 while unsorted) and direction.
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applySort();
  Core& core_;
  ChildWindow& document_;
  QLineEdit* searchText_ = nullptr;
  QComboBox* fieldList_ = nullptr;
  QComboBox* comparisonList_ = nullptr;
  QCheckBox* caseOption_ = nullptr;
  QCheckBox* subPathOption_ = nullptr;
  QPushButton* findButton_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QPushButton* jumpButton_ = nullptr;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace zuv
