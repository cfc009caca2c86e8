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

// findfolder: the modal "Find ZUV-Folder" window. It searches the folder tree
// of a document window by name or description and jumps to a found folder;
// after a jump it closes itself.
class FolderFinderDialog : public QDialog {
  Q_OBJECT
 public:
  FolderFinderDialog(Core& core, ChildWindow& document, QWidget* parent = nullptr);

  void FlatBttn1_Click();  // "Find."
  void FlatBttn2_Click();  // the jump

  QLineEdit* searchText() const { return text1_; }
  QComboBox* fieldList() const { return combo1_; }
  QComboBox* comparisonList() const { return combo2_; }
  QCheckBox* caseOption() const { return check1_; }
  QCheckBox* subPathOption() const { return check2_; }
  QTreeWidget* results() const { return listView1_; }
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
  QLineEdit* text1_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QPushButton* flatBttn1_ = nullptr;
  QTreeWidget* listView1_ = nullptr;
  QLabel* label1_ = nullptr;
  QPushButton* flatBttn2_ = nullptr;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace zuv
