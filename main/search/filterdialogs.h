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

// What the import dialog ("ZUV-Import") and the export dialog ("ZUV-Export")
// share: the filter list (each row with its declaration's file name), the
// "Filter information:" frame, the download link and "Open filter".
class FilterDialog : public QDialog {
  Q_OBJECT
 public:
  FilterDialog(Core& core, FilterKind kind, ExchangeHost host, QWidget* parent = nullptr);

  // A row was chosen: its filter's information shows and "Open filter" can act.
  void showFilterInformation();
  // "Open filter": runs the chosen filter (the dialog's own run).
  void openFilter();
  // The download link: the filters' download page in the browser.
  void openDownloadPage();

  QListWidget* filterList() const { return filterList_; }
  const QList<FilterRow>& rows() const { return rows_; }  // one per list row
  // The information texts 1 to 4: file types, description, copyright, version.
  QString informationText(int label) const;
  QPushButton* openButton() const { return openButton_; }
  // "Close": leaves the dialog without a run (as Escape and the close box do).
  QPushButton* closeButton() const { return close_; }
  QLabel* downloadLink() const { return downloadLink_; }
  // Selects a row by program as a click would (its information shows).
  void chooseRow(int row);

 protected:
  // The frame of the dialog's own options, below the two upper frames.
  QGroupBox* optionsFrame() const { return options_; }
  // Called by each dialog once its own options are in place: the flat look.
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
  QLabel* infoLabels_[4] = {};
  QPushButton* openButton_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* downloadLink_ = nullptr;
  QGroupBox* options_ = nullptr;
};

// The import dialog ("import"): merges a catalog, from the built-in importer
// or an import filter, into the active document, below its selected folder
// or at the root.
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

// The export dialog ("export"): PLUGINS\export.tmp, prepared by the caller,
// with its folder section kept, optimised or replaced, to a new catalog or an
// export filter. The file is backed up when the dialog loads; every run
// starts from that copy.
class ExportDialog : public FilterDialog {
  Q_OBJECT
 public:
  ExportDialog(Core& core, ExchangeHost host, QWidget* parent = nullptr);
  // The folder-section choices 1 to 3, in the order the dialog shows them.
  QRadioButton* option(int n) const { return option_[n - 1]; }
  TocMode tocMode() const;
  // The date written by mode "new" (tests fix it).
  QString dateText;

 protected:
  void run(const FilterRow* row) override;

 private:
  QRadioButton* option_[3] = {};
  bool backedUp_ = false;
};

// The commands: the import dialog modal without an owner, the export dialog
// modal over the main window (after the export commands have written
// PLUGINS\export.tmp).
void ShowImportDialog(Core& core, const ExchangeHost& host);
void ShowExportDialog(Core& core, const ExchangeHost& host);

}  // namespace zuv
