#pragma once
#include "childwindow.h"
#include "search/criteria.h"
#include "search/searchengine.h"
#include "search/searchresult.h"

#include <QChar>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace zuv {

class Core;
class EntryListView;
class SearchResultModel;

// What the search window needs of the main window.
struct SearchHost {
  QWidget* owner = nullptr;  // the main window, owner of the modal dialogs
  // The windows of the used slots of the document table, in slot order.
  std::function<std::vector<ChildWindow*>()> documents;
  // Makes a document window the active child window.
  std::function<void(ChildWindow*)> activate;
  std::function<void(const QString& key, bool enabled)> setMenuEnabled;
  std::function<void(QChar d, QChar e, QChar f, QChar x, bool quicklist)> applySelectionStates;
  // enableMenusForSelection: "E&xecute" follows the selection of the results.
  std::function<void()> menuSelectionizer;
  std::function<void(qint64 rows, qint64 selectedRows, double totalSize, double selectedSize)> summarizeCounts;
  // Pops up a main-window menu at the pointer ("viewrootmnu0").
  std::function<void(const QString& menuKey)> popupMenu;
  // Runs a menu, toolbar or inter-window command by its key.
  std::function<void(const QString& command)> dispatch;
  // The export dialog on PLUGINS\export.tmp; empty while there is none, and
  // "Export..." stays disabled then.
  std::function<void()> showExportDialog;
};

// The modeless "Search ZUV" child window ("searcher"). The user picks a source
// document and scope, sets the criteria and runs the search engine; the
// result list can be sorted, narrowed, exported, cleared, and a row's entry
// shown in its document.
class SearchWindow : public QWidget, public ChildWindow {
  Q_OBJECT
 public:
  SearchWindow(Core& core, SearchHost host, QWidget* parent = nullptr);
  ~SearchWindow() override;

  // Chooses a document in the source list by its caption (the search command).
  void chooseSource(const QString& caption);

  // Greys the main window's folder, path and file menus and the commands on
  // a document's selection: they have no document to act on here.
  void disableDocumentMenus();
  // The result list's selection changed: the counts, the jump button, the
  // result buttons and the main window's menus follow it.
  void followResultSelection();
  // Lists the open documents as sources again, keeping the chosen one; the
  // chosen document's copies for the search are brought up to date.
  void refreshSources();
  // A double click or Return on the results: the main window's "Execute".
  void executeSelectedResults();
  // The window was activated: the search text takes the focus, the menus
  // and the source copies are brought up to date.
  void onActivated();

  // The buttons and options.
  void newSearchResult();       // "New Search-Result"
  void removeFromResult();      // "Remove from result"
  void clearResult();           // "Clear"
  void exportResult();          // "Export..."
  void insertPickedValues();    // "..." (the value picker)
  void jumpToEntry();           // "Jump to ZUV-entry"
  void togglePanel();           // collapses and expands the panel
  // "Search in selected (sub-) tree" or "... folder": the documents prepare
  // their copies of the selected part.
  void onSelectedPartChosen();

  // The criteria as the controls hold them, and the chosen source option.
  SearchCriteria criteria() const;
  SearchSource source() const;
  // The caption of the source document of the shown result (the list's Tag).
  QString resultTag() const { return resultTag_; }
  // The jump button's Tag: the position of the only selected row, -1 for none.
  int jumpRow() const { return jumpRow_; }
  // The value picker: tests put their own in place of the modal dialog.
  std::function<QString(const QString& preset)> pickValues;

  // Its widgets, for the main window and tests.
  EntryListView* resultList() const { return list_; }
  SearchResultModel* resultModel() const { return model_; }
  QWidget* panel() const { return panel_; }

  // ActiveWindow: the search window has no working file, caption or folder.
  bool isSearchWindow() const override { return true; }
  QString workingFile() const override { return QString(); }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return QString(); }
  bool subViewing() const override { return true; }
  QList<QByteArray> selectedEntryLines() const override;

  // ChildWindow
  QWidget* widget() override { return this; }
  QString windowName() const override { return QStringLiteral("searcher"); }
  int listViewMode() const override;
  bool entriesSelected() const override;
  void setListViewMode(int mode) override;
  void selectAll() override;
  void invertSelection() override;
  EntryListView* entryListView() override { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The look the options ask for, the column layout and the choice lists.
  void setUpFromOptions();
  void layOut();
  void showResult(SearchResult result);
  // Remove, Clear and Export can act only on a result.
  void updateResultButtons();
  void summary();
  // The open document windows whose caption is the text.
  std::vector<ChildWindow*> documentsCalled(const QString& caption) const;

  Core& core_;
  SearchHost host_;
  SearchEngine engine_;
  QString resultTag_;
  int jumpRow_ = -1;
  bool refreshingSources_ = false;
  bool searched_ = false;  // a search has run since the window opened or was cleared

  EntryListView* list_ = nullptr;
  SearchResultModel* model_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* frames_ = nullptr;
  QGroupBox* sourceFrame_ = nullptr;
  QWidget* criteriaPanel_ = nullptr;
  QGroupBox* resultsFrame_ = nullptr;
  QComboBox* fieldList_ = nullptr;
  QComboBox* operatorList_ = nullptr;
  QComboBox* sourceList_ = nullptr;
  QComboBox* wordModeList_ = nullptr;
  QRadioButton* entireOption_ = nullptr;
  QRadioButton* treeOption_ = nullptr;
  QRadioButton* folderOption_ = nullptr;
  QLineEdit* searchText_ = nullptr;
  QCheckBox* caseOption_ = nullptr;
  QPushButton* newResultButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* pickValuesButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* jumpButton_ = nullptr;
  QLabel* foundLabel_ = nullptr;
  QPushButton* panelToggle_ = nullptr;
  QTimer* summaryTimer_ = nullptr;
};

}  // namespace zuv
