#pragma once
#include "exchange/exchangerun.h"
#include "exchange/filterlist.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zuv {

class ChildWindow;
class Core;

// What the import and export dialogs need of the main window.
struct ExchangeHost {
  QWidget* owner = nullptr;  // the main window
  // expshowing of the main window ("import", "export") with a proposed file
  // name ("" for none): the chosen path, "" when cancelled.
  std::function<QString(const QString& mode, const QString& proposal)> fileDialog;
  // The file dialog's replace question for an existing file (true: replace).
  std::function<bool(const QString& path, const QString& title)> confirmReplace;
  // AddOnStart for a filter (extension runner).
  FilterStarter startFilter;
  // ShellOpen of a web address (which tells the user when nothing opens).
  std::function<void(const QUrl& address)> openAddress;
  // The main window's active child window (the document receiving an import).
  std::function<ChildWindow*()> activeWindow;
  // The document's pending entry-editor changes, written before its file is touched.
  std::function<void()> flushEdits;
};

// The part the import dialog ("ZUV-Import") and the export dialog
// ("ZUV-Export") share: the filter list (List1, with the hidden List2 kept
// as the rows' file names), the "Filter information:" frame, the download
// link and "Open filter".
class FilterDialog : public QDialog {
  Q_OBJECT
 public:
  FilterDialog(Core& core, FilterKind kind, ExchangeHost host, QWidget* parent = nullptr);

  // Event procedures.
  void List1_Click();
  void Command1_Click();
  void Label6_Click();

  QListWidget* filterList() const { return filterList_; }
  const QList<FilterRow>& rows() const { return rows_; }  // List2 beside List1
  // Label1 .. Label4: file types, description, copyright, version.
  QString informationText(int label) const;
  QPushButton* openButton() const { return openButton_; }
  // "Close": leaves the dialog without a run (as Escape and the close box do).
  QPushButton* closeButton() const { return close_; }
  QLabel* downloadLink() const { return downloadLink_; }
  // Selects a row by program as a click would (List1_Click follows).
  void chooseRow(int row);

 protected:
  // The frame of the dialog's own options, below the two upper frames.
  QGroupBox* optionsFrame() const { return options_; }
  // Form_Load's part after the list: the flat look.
  void finishLoad(int flatWindow);
  virtual void run(const FilterRow* row) = 0;
  const FilterRow* selectedRow() const;

  Core& core_;
  FilterKind kind_;
  ExchangeHost host_;

 private:
  void loadFilterList();

  QList<FilterRow> rows_;
  QListWidget* filterList_ = nullptr;
  QLabel* label_[4] = {};
  QPushButton* openButton_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* downloadLink_ = nullptr;
  QGroupBox* options_ = nullptr;
};

// import: merges a catalog, from the built-in importer or an import filter,
// into the active document, below its selected folder or at the root.
class ImportDialog : public FilterDialog {
  Q_OBJECT
 public:
  ImportDialog(Core& core, ExchangeHost host, QWidget* parent = nullptr);
  QRadioButton* subDataOption() const { return subDataOption_; }  // "As sub-data of the selected folder"
  QRadioButton* rootOption() const { return rootOption_; }     // "As root"

 protected:
  void run(const FilterRow* row) override;

 private:
  QRadioButton* subDataOption_ = nullptr;
  QRadioButton* rootOption_ = nullptr;
};

// export: PLUGINS\export.tmp, prepared by the caller, with its folder section
// kept, optimised or replaced, to a new catalog or an export filter. The
// part is backed up when the dialog loads; every run starts from it.
class ExportDialog : public FilterDialog {
  Q_OBJECT
 public:
  ExportDialog(Core& core, ExchangeHost host, QWidget* parent = nullptr);
  QRadioButton* option(int n) const { return option_[n - 1]; }  // Option1 .. Option3
  TocMode tocMode() const;
  // The date written by mode "new" (tests fix it).
  QString dateText;

 protected:
  void run(const FilterRow* row) override;

 private:
  QRadioButton* option_[3] = {};
  bool backedUp_ = false;
};

// The commands: the import dialog modal without an owner (impfromfile_Click),
// the export dialog modal over the main window (exportall_Click and the
// others, after they have written PLUGINS\export.tmp).
void ShowImportDialog(Core& core, const ExchangeHost& host);
void ShowExportDialog(Core& core, const ExchangeHost& host);

}  // namespace zuv
