/*
 * Searches catalogs by a form of criteria and lists the hits above it. A search button passes
 * criteria() and source() to the engine, which fills a SearchResult that showResult() moves into
 * the model; followResultSelection() then updates the counts, the jump row and the buttons.
 * refreshSources() keeps the source combo in step with the host's open documents and has the
 * chosen one prepare its search copies. Host callbacks may be unset and are tested before each
 * call. resultTag_ holds the caption of the searched document, by which jumpToEntry() finds it
 * again.
 */
#include "searchwindow.h"

#include "commandguard.h"
#include "entrylistview.h"
#include "flatlook.h"
#include "searchresultmodel.h"
#include "valuepickerdialog.h"

#include "program/core.h"
#include "search/resultexport.h"
#include "layouts/columnlayouts.h"
#include "settings/options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

namespace {

constexpr int kPanelHeight = 180;
constexpr int kStripHeight = 20;
constexpr int kToggleWidth = 20;
constexpr int kToggleWidthCollapsed = 32;
// The result list's size and path columns: after the name and the folder.
constexpr int kSizeColumn = 2;
// These are list columns, which count the folder column; both must change if a column is put in
// before them.
constexpr int kPathColumn = 3;

// The parent owns the button. The object name is set before the flat look is applied.
QPushButton* Button(const QString& text, QWidget* parent, const QString& name, bool flat = false) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  if (flat) MakeFlatButton(b);
  return b;
}

}  // namespace

SearchWindow::SearchWindow(Core& core, SearchHost host, QWidget* parent)
    : QWidget(parent), core_(core), host_(std::move(host)), engine_(core) {
  setObjectName(QStringLiteral("searcher"));
  setWindowTitle(QStringLiteral("Search ZUV"));

  model_ = new SearchResultModel(this);
  list_ = new EntryListView(this);
  list_->setModel(model_);

  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Picture1"));
  // layOut() reads the height back from the panel itself, so it has to be set before the first
  // resize event.
  panel_->resize(100, kPanelHeight);
  foundLabel_ = new QLabel(QStringLiteral("Found: 0 Entries"), panel_);
  foundLabel_->setObjectName(QStringLiteral("Label1"));
  foundLabel_->setTextFormat(Qt::PlainText);
  panelToggle_ = Button(QStringLiteral("X"), panel_, QStringLiteral("nothemes"), true);
  // Without this a click on the toggle would take the keyboard focus away from the list or the
  // search text.
  panelToggle_->setFocusPolicy(Qt::NoFocus);
  // The panel's toggle is a small square at the strip's right end.
  panelToggle_->setFixedSize(kToggleWidth, kStripHeight);

  frames_ = new QWidget(panel_);
  auto* row = new QHBoxLayout(frames_);
  row->setContentsMargins(4, 0, 4, 4);

  sourceFrame_ = new QGroupBox(QStringLiteral("Search-source:"), frames_);
  sourceFrame_->setObjectName(QStringLiteral("Frame2"));
  auto* sourceBox = new QVBoxLayout(sourceFrame_);
  sourceList_ = new QComboBox(sourceFrame_);
  sourceList_->setObjectName(QStringLiteral("Combo3"));
  sourceList_->setMinimumContentsLength(18);
  sourceList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  entireOption_ = new QRadioButton(QStringLiteral("Search in entire ZUV"), sourceFrame_);
  entireOption_->setObjectName(QStringLiteral("Option1"));
  treeOption_ = new QRadioButton(QStringLiteral("Search in selected (sub-) tree"), sourceFrame_);
  treeOption_->setObjectName(QStringLiteral("Option2"));
  folderOption_ = new QRadioButton(QStringLiteral("Search in selected folder"), sourceFrame_);
  folderOption_->setObjectName(QStringLiteral("Option3"));
  entireOption_->setChecked(true);
  sourceBox->addWidget(sourceList_);
  sourceBox->addWidget(entireOption_);
  sourceBox->addWidget(treeOption_);
  sourceBox->addWidget(folderOption_);
  sourceBox->addStretch();

  criteriaPanel_ = new QWidget(frames_);
  criteriaPanel_->setObjectName(QStringLiteral("qspic"));
  auto* qspicLayout = new QVBoxLayout(criteriaPanel_);
  qspicLayout->setContentsMargins(0, 0, 0, 0);
  auto* criteriaFrame = new QGroupBox(QStringLiteral("Search parameters:"), criteriaPanel_);
  criteriaFrame->setObjectName(QStringLiteral("Frame1"));
  qspicLayout->addWidget(criteriaFrame);
  auto* grid = new QGridLayout(criteriaFrame);
  auto* ifLabel = new QLabel(QStringLiteral("IF"), criteriaFrame);
  ifLabel->setObjectName(QStringLiteral("Label2"));
  auto* thenLabel = new QLabel(QStringLiteral("THEN"), criteriaFrame);
  thenLabel->setObjectName(QStringLiteral("Label3"));
  fieldList_ = new QComboBox(criteriaFrame);
  fieldList_->setObjectName(QStringLiteral("Combo1"));
  operatorList_ = new QComboBox(criteriaFrame);
  operatorList_->setObjectName(QStringLiteral("Combo2"));
  searchText_ = new QLineEdit(criteriaFrame);
  searchText_->setObjectName(QStringLiteral("Text1"));
  pickValuesButton_ = Button(QStringLiteral("..."), criteriaFrame, QStringLiteral("FlatBttn3"));
  pickValuesButton_->setFixedWidth(30);
  wordModeList_ = new QComboBox(criteriaFrame);
  wordModeList_->setObjectName(QStringLiteral("Combo4"));
  caseOption_ = new QCheckBox(QStringLiteral("Search case-sensitive"), criteriaFrame);
  caseOption_->setObjectName(QStringLiteral("Check3"));
  newResultButton_ = Button(QStringLiteral("New Search-Result"), criteriaFrame, QStringLiteral("Command1"));
  // Stays off until a source is named; refreshSources() and chooseSource() switch it with the
  // combo's text.
  newResultButton_->setEnabled(false);
  removeButton_ = Button(QStringLiteral("Remove from result"), criteriaFrame, QStringLiteral("FlatBttn2"));
  grid->addWidget(ifLabel, 0, 0);
  grid->addWidget(fieldList_, 0, 1);
  grid->addWidget(operatorList_, 0, 2);
  grid->addWidget(searchText_, 0, 3);
  grid->addWidget(pickValuesButton_, 0, 4);
  grid->addWidget(wordModeList_, 1, 1);
  grid->addWidget(caseOption_, 1, 2, 1, 2);
  grid->addWidget(thenLabel, 2, 0);
  grid->addWidget(newResultButton_, 2, 1);
  grid->addWidget(removeButton_, 2, 2);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(3, 1);

  resultsFrame_ = new QGroupBox(QStringLiteral("Results:"), frames_);
  resultsFrame_->setObjectName(QStringLiteral("Frame3"));
  auto* results = new QVBoxLayout(resultsFrame_);
  exportButton_ = Button(QStringLiteral("Export..."), resultsFrame_, QStringLiteral("Command4"));
  clearButton_ = Button(QStringLiteral("Clear"), resultsFrame_, QStringLiteral("FlatBttn1"));
  jumpButton_ = Button(QStringLiteral("Jump to ZUV-entry"), resultsFrame_, QStringLiteral("FlatBttn4"));
  jumpButton_->setEnabled(false);
  results->addWidget(exportButton_);
  results->addWidget(clearButton_);
  results->addWidget(jumpButton_);
  results->addStretch();

  row->addWidget(sourceFrame_);
  row->addWidget(criteriaPanel_, 1);
  row->addWidget(resultsFrame_);
  // The side frames keep the room their texts need.
  for (QGroupBox* f : {sourceFrame_, resultsFrame_}) f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  // Puts summary() off until the event loop runs again. The event filter sees a mouse event before
  // the view does, so the selection is not yet up to date there. Each start() restarts the single
  // shot, so a burst of mouse moves can end in one count.
  summaryTimer_ = new QTimer(this);
  summaryTimer_->setObjectName(QStringLiteral("Timer1"));
  summaryTimer_->setSingleShot(true);
  summaryTimer_->setInterval(1);
  connect(summaryTimer_, &QTimer::timeout, this, &SearchWindow::summary);

  // The buttons that search, read or write catalogs run as commands: a
  // failure inside ends the command with a message, not the program.
  connect(newResultButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"New Search-Result\""), [this] { newSearchResult(); }));
  connect(removeButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Remove from result\""), [this] { removeFromResult(); }));
  connect(clearButton_, &QPushButton::clicked, this, &SearchWindow::clearResult);
  connect(exportButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Export\""), [this] { exportResult(); }));
  connect(pickValuesButton_, &QPushButton::clicked, this, &SearchWindow::insertPickedValues);
  connect(jumpButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Jump to ZUV-entry\""), [this] { jumpToEntry(); }));
  connect(panelToggle_, &QPushButton::clicked, this, &SearchWindow::togglePanel);
  // Bound to clicked, which setChecked() does not emit: when refreshSources() sets the option back
  // to the entire catalog, no copies are prepared.
  connect(treeOption_, &QRadioButton::clicked, this, &SearchWindow::onSelectedPartChosen);
  connect(folderOption_, &QRadioButton::clicked, this, &SearchWindow::onSelectedPartChosen);
  // Choosing another document comes through refreshSources() too, which finds the new text again
  // in the refilled list and prepares that document's copies.
  connect(sourceList_, &QComboBox::currentTextChanged, this, [this] { refreshSources(); });
  sourceList_->installEventFilter(this);
  // A header click sorts the list from then on; until then the rows stand in
  // the order they were read and no column shows a sort mark.
  list_->header()->setSortIndicatorShown(false);
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this] {
    model_->setSorted(true);
    list_->header()->setSortIndicatorShown(true);
  });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { followResultSelection(); });
  // Both views are watched twice because key and focus events arrive at the view itself, but mouse
  // events at its viewport.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list_->reportView()),
                               static_cast<QAbstractItemView*>(list_->iconView())}) {
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
  }

  // The rows go when the run starts reading (and give their memory to it).
  engine_.beforeFiltering = [this] {
    model_->clear();
    foundLabel_->setText(FoundLabelText(0));
  };

  // The default picker: a modal dialog preset with the field's caption, whose outcome is read from
  // the core after it closes. As a replaceable function it lets a caller supply the values without
  // a dialog.
  pickValues = [this](const QString& preset) {
    ValuePickerDialog picker(core_, host_.owner);
    picker.prepare(preset);
    picker.exec();
    return core_.PickedValue;
  };

  // Needs the list, the combos and the engine set up above, and fills the combos that criteria()
  // reads by index.
  setUpFromOptions();
  updateResultButtons();
  resize(760, 520);
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::setUpFromOptions() {
  Flattener(this, FlatWindow::Search, core_.options.FLATTENCONTROLS);
  ApplyListViewOptions(*list_, core_);
  ApplyListStyle(*list_, core_);
  const QString layout =
      core_.ReadIni(QString::fromLatin1(keys::DEFAULTREPORTCOLUMNS), defaults::DEFAULTREPORTCOLUMNS).toString();
  // A layout that is missing or fails to load is replaced by "Default", so a stale name in the
  // settings does no harm.
  if (!LayoutExists(core_, layout) || !LoadColumnLayout(*list_, core_, layout, true))
    LoadColumnLayout(*list_, core_, QStringLiteral("Default"), true);
  // A found name, its size, its catalog folder and its path are read whole
  // (the entry list keeps the widths of its layout): the hits of two folders
  // can be told apart.
  FitResultColumns(*list_, 0, kSizeColumn, SearchResultModel::kFolderColumn, kPathColumn);
  list_->show();

  // Index 0 stands for any field, and entry fields follow from index 1. The folder column is left
  // out, so list column 0 is at index 1 and list column 2 at index 2. criteria() hands this index
  // on unchanged, so the order of the items matters.
  fieldList_->addItem(QStringLiteral("<ANYTHING>"));
  for (int c = 0; c < SearchResultModel::kColumns; ++c)
    if (c != SearchResultModel::kFolderColumn) fieldList_->addItem(SearchResultModel::columnCaption(c));
  fieldList_->setCurrentIndex(0);
  for (const char* op : kSearchOperatorNames) operatorList_->addItem(QString::fromLatin1(op));
  operatorList_->setCurrentIndex(0);
  for (const char* mode : kWordModeNames) wordModeList_->addItem(QString::fromLatin1(mode));
  wordModeList_->setCurrentIndex(0);
}

// --- layout ------------------------------------------------------------------

void SearchWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

// Works from the panel's current height, which togglePanel() changes. At 760 by 520 with a panel
// of 180, the list takes the top 340, the panel starts at 340, the toggle sits at x 740, the label
// is 732 wide and the frames get the 160 below the strip. The max calls keep sizes from going
// negative in a tiny window.
void SearchWindow::layOut() {
  // The panel sits at the bottom at its own height; the list fills the rest.
  const int w = width();
  const int panel = panel_->height();
  panel_->setGeometry(0, std::max(0, height() - panel), w, panel);
  list_->setGeometry(0, 0, w, std::max(0, height() - panel));
  const int toggle = panelToggle_->width();
  panelToggle_->setGeometry(std::max(0, w - toggle), 0, toggle, kStripHeight);
  foundLabel_->setGeometry(4, 0, std::max(0, w - toggle - 8), kStripHeight);
  frames_->setGeometry(0, kStripHeight, w, std::max(0, panel - kStripHeight));
}

void SearchWindow::togglePanel() {
  // Asked relative to this window, so the answer is right even while the window itself is not on
  // screen.
  if (sourceFrame_->isVisibleTo(this)) {
    sourceFrame_->hide();
    criteriaPanel_->hide();
    resultsFrame_->hide();
    frames_->hide();
    panelToggle_->setFixedSize(kToggleWidthCollapsed, kStripHeight);
    panelToggle_->setText(QStringLiteral("<>"));
    // Only the strip with the count and the toggle remains; the list gains the other 160 pixels in
    // layOut().
    panel_->resize(panel_->width(), kStripHeight);
  } else {
    frames_->show();
    sourceFrame_->show();
    criteriaPanel_->show();
    resultsFrame_->show();
    panelToggle_->setFixedSize(kToggleWidth, kStripHeight);
    panelToggle_->setText(QStringLiteral("X"));
    panel_->resize(panel_->width(), kPanelHeight);
  }
  // Resizing the panel sends no resize event to this window, so the layout has to be redone by
  // hand.
  layOut();
  // The panel comes back for the criteria: the search text takes the focus
  // it lost when it was hidden.
  if (searchText_->isVisibleTo(this)) searchText_->setFocus();
}

// --- the main window's state ----------------------------------------------------

void SearchWindow::disableDocumentMenus() {
  if (host_.setMenuEnabled)
    for (const char* key : {"foldermnuTOP", "pathmnuTOP", "mnuFile2", "mnuFile4", "mnuFile3", "mnuFile5"})
      host_.setMenuEnabled(QString::fromLatin1(key), false);
  if (host_.applySelectionStates) host_.applySelectionStates(u'0', u'0', u'0', u'0', false);
}

// Called by SearchWindows when the subwindow becomes active or is opened while active. The sources
// are refreshed here because documents may have been opened or closed in the meantime.
void SearchWindow::onActivated() {
  searchText_->setFocus();
  disableDocumentMenus();
  refreshSources();
}

// Captions need not be unique, so all matches are returned, in the host's order. The result is
// empty when the host supplies no document list.
std::vector<ChildWindow*> SearchWindow::documentsCalled(const QString& caption) const {
  std::vector<ChildWindow*> out;
  if (!host_.documents) return out;
  for (ChildWindow* w : host_.documents())
    if (w && w->caption() == caption) out.push_back(w);
  return out;
}

// Rebuilds the combo from the open documents while keeping the choice by its text, since indexes
// shift when documents come and go. With no earlier choice nothing is selected and the search
// options stay as they are.
void SearchWindow::refreshSources() {
  // Refilling the list changes its text: that must not come back here.
  if (refreshingSources_) return;
  refreshingSources_ = true;
  const QString remembered = sourceList_->currentText();
  {
    const QSignalBlocker block(sourceList_);
    sourceList_->clear();
    if (host_.documents)
      for (ChildWindow* w : host_.documents())
        if (w) sourceList_->addItem(w->caption());
    // findText() gives -1 when the document is gone, which empties the current text and leads to
    // the fallback below.
    sourceList_->setCurrentIndex(remembered.isEmpty() ? -1 : sourceList_->findText(remembered, Qt::MatchExactly));
  }
  if (!remembered.isEmpty()) {
    if (sourceList_->currentText() == remembered) {
      // The copies follow the document's working file and folder selection.
      const std::vector<ChildWindow*> docs = documentsCalled(remembered);
      // Of several documents with the same caption, the first one is used.
      if (!docs.empty()) docs.front()->prepareSearchCopies();
    } else {
      // The document was closed: back to the whole catalog, nothing copied.
      entireOption_->setChecked(true);
      // With the mode off, the next click on the tree or folder option prepares copies again.
      core_.SearchSplitMode = false;
    }
  }
  newResultButton_->setEnabled(!sourceList_->currentText().isEmpty());
  refreshingSources_ = false;
}

// Expects a list that is already up to date, as open() arranges. An unknown caption clears the
// choice and disables the search button. The blocked signal means that refreshSources() does not
// run from here, so this call prepares no copies.
void SearchWindow::chooseSource(const QString& caption) {
  {
    const QSignalBlocker block(sourceList_);
    sourceList_->setCurrentIndex(sourceList_->findText(caption, Qt::MatchExactly));
  }
  newResultButton_->setEnabled(!sourceList_->currentText().isEmpty());
}

void SearchWindow::onSelectedPartChosen() {
  // Once the mode is on, switching between tree and folder needs no new copies from here;
  // refreshSources() renews them when the source or the activation changes.
  if (core_.SearchSplitMode) return;
  core_.SearchSplitMode = true;
  for (ChildWindow* w : documentsCalled(sourceList_->currentText())) w->prepareSearchCopies();
}

// --- the runs ----------------------------------------------------------------

SearchCriteria SearchWindow::criteria() const {
  SearchCriteria c;
  // A combo without a current item reports -1, which becomes 0, the entry for any field.
  c.field = std::max(0, fieldList_->currentIndex());
  c.op = OperatorAt(operatorList_->currentIndex());
  c.mode = WordModeFromText(wordModeList_->currentText());
  c.caseSensitive = caseOption_->isChecked();
  c.text = searchText_->text();
  return c;
}

// The entire catalog is the answer when neither of the narrower options is checked.
SearchSource SearchWindow::source() const {
  if (treeOption_->isChecked()) return SearchSource::SelectedTree;
  if (folderOption_->isChecked()) return SearchSource::SelectedFolder;
  return SearchSource::EntireCatalog;
}

// Takes the result over by move. The count is read from the model afterwards, so the label matches
// the rows shown.
void SearchWindow::showResult(SearchResult result) {
  model_->setResult(std::move(result), core_.options);
  foundLabel_->setText(FoundLabelText(model_->rowCount()));
}

// Replaces the result with that of a fresh run. The tag and searched_ change only when the engine
// reports success, so resultTag_ names the document of the last completed search.
void SearchWindow::newSearchResult() {
  const QString tag = sourceList_->currentText();
  SearchResult result;
  // The list is not redrawn while the run goes on.
  list_->hide();
  if (engine_.NewSearchResult(criteria(), source(), result)) {
    resultTag_ = tag;
    searched_ = true;
    showResult(std::move(result));
  }
  list_->show();
  // The rows may have changed without a change of selection being signalled, so the jump row and
  // the buttons are worked out anew.
  followResultSelection();
}

void SearchWindow::removeFromResult() {
  if (model_->rowCount() == 0) return;
  SearchResult result;
  list_->hide();
  // resultTag_ is left alone: thinning out a result does not change the document it came from.
  if (engine_.RemoveFromResult(criteria(), source(), result)) showResult(std::move(result));
  list_->show();
  followResultSelection();
}

// Clears the stored result in the core as well as the rows. searched_ must be false before the
// selection update, or the Clear and Export buttons would stay enabled.
void SearchWindow::clearResult() {
  ClearSearchResult(core_);
  searched_ = false;
  model_->clear();
  foundLabel_->setText(FoundLabelText(0));
  followResultSelection();
}

void SearchWindow::exportResult() {
  QString why;
  // A refusal without a reason is passed over silently; only a filled text is shown as an error.
  if (PrepareResultExport(core_, &why)) {
    if (host_.showExportDialog) host_.showExportDialog();
  } else if (!why.isEmpty()) {
    core_.prompter().tell(QStringLiteral("Error"), QStringLiteral("Unable to prepare the export: %1").arg(why),
                          MsgIcon::Critical);
  }
}

void SearchWindow::insertPickedValues() {
  const QString picked = pickValues ? pickValues(fieldList_->currentText()) : QString();
  // In place of the selected text, at the cursor; the user goes on typing there.
  searchText_->insert(picked);
  searchText_->setFocus();
}

// Opens the selected hit in its document. The document is looked up by caption at the time of the
// click, since it may have been closed after the search; without it, without a single selected row
// or without a matching folder, nothing happens.
void SearchWindow::jumpToEntry() {
  ChildWindow* doc = nullptr;
  if (host_.documents)
    for (ChildWindow* w : host_.documents())
      if (w && w->caption() == resultTag_) {
        doc = w;
        break;
      }
  if (!doc || jumpRow_ < 0 || jumpRow_ >= model_->rowCount()) return;
  // Folder and line are copied out before the document is worked on, so the steps below do not
  // depend on the list any more.
  const QString folder = model_->folderText(jumpRow_);
  const QByteArray line = model_->line(jumpRow_);
  const std::vector<FolderNodeText> nodes = doc->folderNodes();
  int node = -1;
  // Folder texts of the result end in a backslash and the tree's paths do not, so node "A\B"
  // matches the text "A\B\". The comparison is exact, including case.
  for (size_t n = 0; n < nodes.size(); ++n)
    if (nodes[n].fullPath + u'\\' == folder) {
      node = int(n);
      break;
    }
  if (node < 0) return;
  // The order matters: the folder is selected first, then its entries are listed, and only then
  // can the rows be picked by their line. Activation and focus come last, when the document is
  // ready.
  doc->selectFolderNode(node);
  doc->updateFolderLabel();
  doc->showEntries();
  doc->selectEntryRows(line);
  doc->updateSelectionState();
  if (doc->editorShown()) doc->editSelectedEntries();
  if (host_.activate) host_.activate(doc);
  doc->widget()->setFocus();
}

// --- the result list -------------------------------------------------------------

void SearchWindow::summary() {
  if (!host_.summarizeCounts) return;
  const qint64 rows = model_->rowCount();
  qint64 selected = 0;
  double selectedSize = 0;
  const QList<QPair<int, int>> sel = list_->selectedRowIntervals();
  for (const auto& iv : sel) selected += iv.second - iv.first + 1;
  if (selected == rows && rows > 0) {
    selectedSize = model_->totalSize();
  } else {
    for (const auto& iv : sel)
      for (int r = iv.first; r <= iv.second; ++r) selectedSize += model_->sizeOf(r);
  }
  host_.summarizeCounts(rows, selected, rows > 0 ? model_->totalSize() : 0, selectedSize);
}

void SearchWindow::followResultSelection() {
  summary();
  // The jump button: enabled while exactly one row is selected.
  const QList<QPair<int, int>> sel = list_->selectedRowIntervals();
  // One interval with equal ends is a single row: 5 to 5 gives row 5, while 5 to 6, two intervals
  // or no selection give -1.
  jumpRow_ = (sel.size() == 1 && sel.front().first == sel.front().second) ? sel.front().first : -1;
  jumpButton_->setEnabled(jumpRow_ >= 0);
  updateResultButtons();
  if (host_.menuSelectionizer) host_.menuSelectionizer();
}

// searched_ keeps Clear available after a search that found nothing, while removing needs rows to
// remove from.
void SearchWindow::updateResultButtons() {
  const bool hits = model_->rowCount() > 0;
  removeButton_->setEnabled(hits);
  clearButton_->setEnabled(hits || searched_);
  // Even a search without hits can be exported (as an empty catalog); without
  // an export dialog the button would do nothing.
  exportButton_->setEnabled(bool(host_.showExportDialog) && (hits || searched_));
}

void SearchWindow::executeSelectedResults() {
  if (host_.dispatch) host_.dispatch(QStringLiteral("search_results_execute"));
}

// Returns the complete entry lines, not the displayed texts, in the order of the selected
// intervals.
QList<QByteArray> SearchWindow::selectedEntryLines() const {
  QList<QByteArray> out;
  for (const auto& iv : list_->selectedRowIntervals())
    for (int r = iv.first; r <= iv.second; ++r) out.append(model_->line(r));
  return out;
}

int SearchWindow::listViewMode() const { return list_->viewMode(); }

bool SearchWindow::entriesSelected() const { return list_->hasSelectedRow(); }

void SearchWindow::setListViewMode(int mode) { list_->setViewMode(mode); }

// The explicit update covers an empty list too, where no selection change would be signalled.
void SearchWindow::selectAll() {
  if (model_->rowCount() > 0) list_->selectAllRows();
  followResultSelection();
}

void SearchWindow::invertSelection() {
  list_->invertRowSelection();
  followResultSelection();
}

// Returning true stops an event, returning false lets the watched widget handle it as usual. Key
// and focus events are dealt with for the views, mouse events for their viewports.
bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == sourceList_) {
    // Leaving the combo brings the list and the prepared copies up to date before the user goes on
    // to the criteria.
    if (type == QEvent::FocusOut) refreshSources();
    return false;
  }
  QAbstractItemView* report = list_->reportView();
  QAbstractItemView* icons = list_->iconView();
  if (watched == report || watched == icons) {
    if (type == QEvent::FocusOut) followResultSelection();
    if (type != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Keys on the number pad carry an extra modifier, which would make the exact comparisons below
    // fail.
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->key() == Qt::Key_Menu && mods == Qt::NoModifier) {
      if (host_.popupMenu) host_.popupMenu(QStringLiteral("viewrootmnu0"));
      return true;
    }
    if (ke->key() == Qt::Key_A && mods == Qt::ControlModifier) {
      selectAll();
      return true;
    }
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      executeSelectedResults();
      return true;
    }
    return false;
  }
  if (watched == report->viewport() || watched == icons->viewport()) {
    switch (type) {
      case QEvent::MouseButtonPress:
        // The press is not consumed, so the view still handles it after the menu call; any other
        // press leaves the count to the timer, when the view has updated its selection.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && host_.popupMenu)
          host_.popupMenu(QStringLiteral("viewrootmnu0"));
        else
          summaryTimer_->start();
        break;
      case QEvent::MouseButtonRelease:
        followResultSelection();
        break;
      case QEvent::MouseMove:
        summaryTimer_->start();
        break;
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          executeSelectedResults();
          // Consumed, so the view does not act on the same double click as well.
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zuv
