#include "searchwindow.h"

#include "entrylistview.h"
#include "flatlook.h"
#include "searchresultmodel.h"
#include "valuepickerdialog.h"

#include "catalog/catalog.h"
#include "program/core.h"
#include "settings/columnlayouts.h"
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
// The result list's size column: after the name and the folder.
constexpr int kSizeColumn = 2;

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

  picture1_ = new QWidget(this);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->resize(100, kPanelHeight);
  label1_ = new QLabel(QStringLiteral("Found: 0 Entries"), picture1_);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setTextFormat(Qt::PlainText);
  nothemes_ = Button(QStringLiteral("X"), picture1_, QStringLiteral("nothemes"), true);
  nothemes_->setFocusPolicy(Qt::NoFocus);
  // The panel's toggle is a small square at the strip's right end.
  nothemes_->setFixedSize(kToggleWidth, kStripHeight);

  frames_ = new QWidget(picture1_);
  auto* row = new QHBoxLayout(frames_);
  row->setContentsMargins(4, 0, 4, 4);

  frame2_ = new QGroupBox(QStringLiteral("Search-source:"), frames_);
  frame2_->setObjectName(QStringLiteral("Frame2"));
  auto* sourceBox = new QVBoxLayout(frame2_);
  combo3_ = new QComboBox(frame2_);
  combo3_->setObjectName(QStringLiteral("Combo3"));
  combo3_->setMinimumContentsLength(18);
  combo3_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  option1_ = new QRadioButton(QStringLiteral("Search in entire ZUV"), frame2_);
  option1_->setObjectName(QStringLiteral("Option1"));
  option2_ = new QRadioButton(QStringLiteral("Search in selected (sub-) tree"), frame2_);
  option2_->setObjectName(QStringLiteral("Option2"));
  option3_ = new QRadioButton(QStringLiteral("Search in selected folder"), frame2_);
  option3_->setObjectName(QStringLiteral("Option3"));
  option1_->setChecked(true);
  sourceBox->addWidget(combo3_);
  sourceBox->addWidget(option1_);
  sourceBox->addWidget(option2_);
  sourceBox->addWidget(option3_);
  sourceBox->addStretch();

  qspic_ = new QWidget(frames_);
  qspic_->setObjectName(QStringLiteral("qspic"));
  auto* qspicLayout = new QVBoxLayout(qspic_);
  qspicLayout->setContentsMargins(0, 0, 0, 0);
  auto* frame1 = new QGroupBox(QStringLiteral("Search parameters:"), qspic_);
  frame1->setObjectName(QStringLiteral("Frame1"));
  qspicLayout->addWidget(frame1);
  auto* grid = new QGridLayout(frame1);
  auto* label2 = new QLabel(QStringLiteral("IF"), frame1);
  label2->setObjectName(QStringLiteral("Label2"));
  auto* label3 = new QLabel(QStringLiteral("THEN"), frame1);
  label3->setObjectName(QStringLiteral("Label3"));
  combo1_ = new QComboBox(frame1);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo2_ = new QComboBox(frame1);
  combo2_->setObjectName(QStringLiteral("Combo2"));
  text1_ = new QLineEdit(frame1);
  text1_->setObjectName(QStringLiteral("Text1"));
  flatBttn3_ = Button(QStringLiteral("..."), frame1, QStringLiteral("FlatBttn3"));
  flatBttn3_->setFixedWidth(30);
  combo4_ = new QComboBox(frame1);
  combo4_->setObjectName(QStringLiteral("Combo4"));
  check3_ = new QCheckBox(QStringLiteral("Search case-sensitive"), frame1);
  check3_->setObjectName(QStringLiteral("Check3"));
  command1_ = Button(QStringLiteral("New Search-Result"), frame1, QStringLiteral("Command1"));
  command1_->setEnabled(false);
  flatBttn2_ = Button(QStringLiteral("Remove from result"), frame1, QStringLiteral("FlatBttn2"));
  grid->addWidget(label2, 0, 0);
  grid->addWidget(combo1_, 0, 1);
  grid->addWidget(combo2_, 0, 2);
  grid->addWidget(text1_, 0, 3);
  grid->addWidget(flatBttn3_, 0, 4);
  grid->addWidget(combo4_, 1, 1);
  grid->addWidget(check3_, 1, 2, 1, 2);
  grid->addWidget(label3, 2, 0);
  grid->addWidget(command1_, 2, 1);
  grid->addWidget(flatBttn2_, 2, 2);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(3, 1);

  frame3_ = new QGroupBox(QStringLiteral("Results:"), frames_);
  frame3_->setObjectName(QStringLiteral("Frame3"));
  auto* results = new QVBoxLayout(frame3_);
  command4_ = Button(QStringLiteral("Export..."), frame3_, QStringLiteral("Command4"));
  flatBttn1_ = Button(QStringLiteral("Clear"), frame3_, QStringLiteral("FlatBttn1"));
  flatBttn4_ = Button(QStringLiteral("Jump to ZUV-entry"), frame3_, QStringLiteral("FlatBttn4"));
  flatBttn4_->setEnabled(false);
  // Without an export dialog the button would do nothing.
  command4_->setEnabled(bool(host_.showExportDialog));
  results->addWidget(command4_);
  results->addWidget(flatBttn1_);
  results->addWidget(flatBttn4_);
  results->addStretch();

  row->addWidget(frame2_);
  row->addWidget(qspic_, 1);
  row->addWidget(frame3_);
  // The side frames keep the room their texts need.
  for (QGroupBox* f : {frame2_, frame3_}) f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setSingleShot(true);
  timer1_->setInterval(1);
  connect(timer1_, &QTimer::timeout, this, &SearchWindow::summary);

  connect(command1_, &QPushButton::clicked, this, &SearchWindow::Command1_Click);
  connect(flatBttn2_, &QPushButton::clicked, this, &SearchWindow::FlatBttn2_Click);
  connect(flatBttn1_, &QPushButton::clicked, this, &SearchWindow::FlatBttn1_Click);
  connect(command4_, &QPushButton::clicked, this, &SearchWindow::Command4_Click);
  connect(flatBttn3_, &QPushButton::clicked, this, &SearchWindow::FlatBttn3_Click);
  connect(flatBttn4_, &QPushButton::clicked, this, &SearchWindow::FlatBttn4_Click);
  connect(nothemes_, &QPushButton::clicked, this, &SearchWindow::nothemes_Click);
  connect(option2_, &QRadioButton::clicked, this, &SearchWindow::Option2_Click);
  connect(option3_, &QRadioButton::clicked, this, &SearchWindow::Option3_Click);
  connect(combo3_, &QComboBox::currentTextChanged, this, [this] { docucache(); });
  combo3_->installEventFilter(this);
  // A header click sorts the list from then on; until then the rows stand in
  // the order they were read and no column shows a sort mark.
  list_->header()->setSortIndicatorShown(false);
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this] {
    model_->setSorted(true);
    list_->header()->setSortIndicatorShown(true);
  });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { listclickinfo(); });
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list_->reportView()),
                               static_cast<QAbstractItemView*>(list_->iconView())}) {
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
  }

  // The rows go when the run starts reading (and give their memory to it).
  engine_.beforeFiltering = [this] {
    model_->clear();
    label1_->setText(FoundLabelText(0));
  };

  pickValues = [this](const QString& preset) {
    ValuePickerDialog picker(core_, host_.owner);
    picker.ReturnPickValue(preset);
    picker.exec();
    return core_.PickedValue;
  };

  Form_Load();
  resize(760, 520);
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::Form_Load() {
  Flattener(this, FlatWindow::Search, core_.options.FLATTENCONTROLS);
  ApplyListViewOptions(*list_, core_);
  ApplyListStyle(*list_, core_);
  const QString layout =
      core_.ReadIni(QString::fromLatin1(keys::DEFAULTREPORTCOLUMNS), defaults::DEFAULTREPORTCOLUMNS).toString();
  if (!LayoutExists(core_, layout) || !LoadColumnLayout(*list_, core_, layout, true))
    LoadColumnLayout(*list_, core_, QStringLiteral("Default"), true);
  // A found name and its size are read whole (the entry list keeps the
  // widths of its layout).
  FitResultColumns(*list_, 0, kSizeColumn);
  list_->show();

  combo1_->addItem(QStringLiteral("<ANYTHING>"));
  for (int c = 0; c < SearchResultModel::kColumns; ++c)
    if (c != SearchResultModel::kFolderColumn) combo1_->addItem(SearchResultModel::columnCaption(c));
  combo1_->setCurrentIndex(0);
  for (const char* op : kSearchOperatorNames) combo2_->addItem(QString::fromLatin1(op));
  combo2_->setCurrentIndex(0);
  for (const char* mode : kWordModeNames) combo4_->addItem(QString::fromLatin1(mode));
  combo4_->setCurrentIndex(0);
}

// --- layout ------------------------------------------------------------------

void SearchWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void SearchWindow::layOut() {
  // The panel sits at the bottom at its own height; the list fills the rest.
  const int w = width();
  const int panel = picture1_->height();
  picture1_->setGeometry(0, std::max(0, height() - panel), w, panel);
  list_->setGeometry(0, 0, w, std::max(0, height() - panel));
  const int toggle = nothemes_->width();
  nothemes_->setGeometry(std::max(0, w - toggle), 0, toggle, kStripHeight);
  label1_->setGeometry(4, 0, std::max(0, w - toggle - 8), kStripHeight);
  frames_->setGeometry(0, kStripHeight, w, std::max(0, panel - kStripHeight));
}

void SearchWindow::nothemes_Click() {
  if (frame2_->isVisibleTo(this)) {
    frame2_->hide();
    qspic_->hide();
    frame3_->hide();
    frames_->hide();
    nothemes_->setFixedSize(kToggleWidthCollapsed, kStripHeight);
    nothemes_->setText(QStringLiteral("<>"));
    picture1_->resize(picture1_->width(), kStripHeight);
  } else {
    frames_->show();
    frame2_->show();
    qspic_->show();
    frame3_->show();
    nothemes_->setFixedSize(kToggleWidth, kStripHeight);
    nothemes_->setText(QStringLiteral("X"));
    picture1_->resize(picture1_->width(), kPanelHeight);
  }
  layOut();
  // The panel comes back for the criteria: the search text takes the focus
  // it lost when it was hidden.
  if (text1_->isVisibleTo(this)) text1_->setFocus();
}

// --- the main window's state ----------------------------------------------------

void SearchWindow::selEcTionizo() {
  if (host_.setMenuEnabled)
    for (const char* key : {"foldermnuTOP", "pathmnuTOP", "mnuFile2", "mnuFile4", "mnuFile3", "mnuFile5"})
      host_.setMenuEnabled(QString::fromLatin1(key), false);
  if (host_.realSelectionizer) host_.realSelectionizer(u'0', u'0', u'0', u'0', false);
}

void SearchWindow::Form_Activate() {
  text1_->setFocus();
  selEcTionizo();
  docucache();
}

std::vector<ChildWindow*> SearchWindow::documentsCalled(const QString& caption) const {
  std::vector<ChildWindow*> out;
  if (!host_.documents) return out;
  for (ChildWindow* w : host_.documents())
    if (w && w->caption() == caption) out.push_back(w);
  return out;
}

void SearchWindow::docucache() {
  // Refilling the list changes its text: that must not come back here.
  if (inDocucache_) return;
  inDocucache_ = true;
  const QString remembered = combo3_->currentText();
  {
    const QSignalBlocker block(combo3_);
    combo3_->clear();
    if (host_.documents)
      for (ChildWindow* w : host_.documents())
        if (w) combo3_->addItem(w->caption());
    combo3_->setCurrentIndex(remembered.isEmpty() ? -1 : combo3_->findText(remembered, Qt::MatchExactly));
  }
  if (!remembered.isEmpty()) {
    if (combo3_->currentText() == remembered) {
      // The copies follow the document's working file and folder selection.
      const std::vector<ChildWindow*> docs = documentsCalled(remembered);
      if (!docs.empty()) docs.front()->SearchInit();
    } else {
      // The document was closed: back to the whole catalog, nothing copied.
      option1_->setChecked(true);
      core_.SearchSplitMode = false;
    }
  }
  command1_->setEnabled(!combo3_->currentText().isEmpty());
  inDocucache_ = false;
}

void SearchWindow::chooseSource(const QString& caption) {
  {
    const QSignalBlocker block(combo3_);
    combo3_->setCurrentIndex(combo3_->findText(caption, Qt::MatchExactly));
  }
  command1_->setEnabled(!combo3_->currentText().isEmpty());
}

void SearchWindow::Option2_Click() {
  if (core_.SearchSplitMode) return;
  core_.SearchSplitMode = true;
  for (ChildWindow* w : documentsCalled(combo3_->currentText())) w->SearchInit();
}

void SearchWindow::Option3_Click() { Option2_Click(); }

// --- the runs ----------------------------------------------------------------

SearchCriteria SearchWindow::criteria() const {
  SearchCriteria c;
  c.field = std::max(0, combo1_->currentIndex());
  c.op = OperatorAt(combo2_->currentIndex());
  c.mode = WordModeFromText(combo4_->currentText());
  c.caseSensitive = check3_->isChecked();
  c.text = text1_->text();
  return c;
}

SearchSource SearchWindow::source() const {
  if (option2_->isChecked()) return SearchSource::SelectedTree;
  if (option3_->isChecked()) return SearchSource::SelectedFolder;
  return SearchSource::EntireCatalog;
}

void SearchWindow::showResult(SearchResult result) {
  model_->setResult(std::move(result), core_.options);
  label1_->setText(FoundLabelText(model_->rowCount()));
}

void SearchWindow::Command1_Click() {
  const QString tag = combo3_->currentText();
  SearchResult result;
  // The list is not redrawn while the run goes on.
  list_->hide();
  if (engine_.NewSearchResult(criteria(), source(), result)) {
    resultTag_ = tag;
    showResult(std::move(result));
  }
  list_->show();
  listclickinfo();
}

void SearchWindow::FlatBttn2_Click() {
  if (model_->rowCount() == 0) return;
  SearchResult result;
  list_->hide();
  if (engine_.RemoveFromResult(criteria(), source(), result)) showResult(std::move(result));
  list_->show();
  listclickinfo();
}

void SearchWindow::FlatBttn1_Click() {
  ClearSearchResult(core_);
  model_->clear();
  label1_->setText(FoundLabelText(0));
  listclickinfo();
}

void SearchWindow::Command4_Click() {
  QString why;
  if (PrepareResultExport(core_, &why)) {
    if (host_.showExportDialog) host_.showExportDialog();
  } else if (!why.isEmpty()) {
    core_.prompter().tell(QStringLiteral("Error"), QStringLiteral("Unable to prepare the export: %1").arg(why),
                          MsgIcon::Critical);
  }
}

void SearchWindow::FlatBttn3_Click() {
  const QString picked = pickValues ? pickValues(combo1_->currentText()) : QString();
  // In place of the selected text, at the cursor; the user goes on typing there.
  text1_->insert(picked);
  text1_->setFocus();
}

void SearchWindow::FlatBttn4_Click() {
  ChildWindow* doc = nullptr;
  if (host_.documents)
    for (ChildWindow* w : host_.documents())
      if (w && w->caption() == resultTag_) {
        doc = w;
        break;
      }
  if (!doc || jumpRow_ < 0 || jumpRow_ >= model_->rowCount()) return;
  const QString folder = model_->folderText(jumpRow_);
  const QByteArray line = model_->line(jumpRow_);
  const std::vector<FolderNodeText> nodes = doc->folderNodes();
  int node = -1;
  for (size_t n = 0; n < nodes.size(); ++n)
    if (nodes[n].fullPath + u'\\' == folder) {
      node = int(n);
      break;
    }
  if (node < 0) return;
  doc->selectFolderNode(node);
  doc->folderstats();
  doc->ShowEntries();
  doc->selectEntryRows(line);
  doc->selecTionIzer();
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

void SearchWindow::listclickinfo() {
  summary();
  // The jump button: enabled while exactly one row is selected.
  const QList<QPair<int, int>> sel = list_->selectedRowIntervals();
  jumpRow_ = (sel.size() == 1 && sel.front().first == sel.front().second) ? sel.front().first : -1;
  flatBttn4_->setEnabled(jumpRow_ >= 0);
  if (host_.menuSelectionizer) host_.menuSelectionizer();
}

void SearchWindow::ListView1_DblClick() {
  if (host_.dispatch) host_.dispatch(QStringLiteral("search_results_execute"));
}

QList<QByteArray> SearchWindow::selectedEntryLines() const {
  QList<QByteArray> out;
  for (const auto& iv : list_->selectedRowIntervals())
    for (int r = iv.first; r <= iv.second; ++r) out.append(model_->line(r));
  return out;
}

int SearchWindow::listViewMode() const { return list_->viewMode(); }

bool SearchWindow::entriesSelected() const { return list_->hasSelectedRow(); }

void SearchWindow::setListViewMode(int mode) { list_->setViewMode(mode); }

void SearchWindow::selallmnumnu_Click() {
  if (model_->rowCount() > 0) list_->selectAllRows();
  listclickinfo();
}

void SearchWindow::invselmnumnu_Click() {
  list_->invertRowSelection();
  listclickinfo();
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == combo3_) {
    if (type == QEvent::FocusOut) docucache();
    return false;
  }
  QAbstractItemView* report = list_->reportView();
  QAbstractItemView* icons = list_->iconView();
  if (watched == report || watched == icons) {
    if (type == QEvent::FocusOut) listclickinfo();
    if (type != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->key() == Qt::Key_Menu && mods == Qt::NoModifier) {
      if (host_.popupMenu) host_.popupMenu(QStringLiteral("viewrootmnu0"));
      return true;
    }
    if (ke->key() == Qt::Key_A && mods == Qt::ControlModifier) {
      selallmnumnu_Click();
      return true;
    }
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      ListView1_DblClick();
      return true;
    }
    return false;
  }
  if (watched == report->viewport() || watched == icons->viewport()) {
    switch (type) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && host_.popupMenu)
          host_.popupMenu(QStringLiteral("viewrootmnu0"));
        else
          timer1_->start();
        break;
      case QEvent::MouseButtonRelease:
        listclickinfo();
        break;
      case QEvent::MouseMove:
        timer1_->start();
        break;
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          ListView1_DblClick();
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
