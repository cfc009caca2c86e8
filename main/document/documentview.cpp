/*
 * Builds and runs the inside of a document window: a folder tree, a draggable splitter, and the
 * chosen folder's entry list, which a tab swaps for the editor. Contents come from a
 * CatalogSnapshot of the working file. reloadFolderTree makes the tree from it, and showEntries
 * then filters a snapshot to the selected node, so the tree has to be loaded first. Changes of
 * selection end in reportSelection, which informs the surroundings through optional hooks.
 * Positions follow from treeShare_ and the size of the view, by way of layoutPanels and
 * layoutAroundSplitter.
 */
#include "documentview.h"

#include "commandguard.h"
#include "flatlook.h"
#include "plaintooltip.h"

#include "entrylistmodel.h"
#include "entrylistview.h"
#include "foldertreemodel.h"
#include "catalog/catalog.h"
#include "catalog/folderops.h"
#include "layouts/columnlayouts.h"
#include "settings/options.h"
#include "text/text.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>

namespace zuv {

namespace {

// Measures in pixels. The panes start one pixel below the 31-pixel header row, and the 25-pixel
// tab strip exactly fills the gap that layoutAroundSplitter leaves between the splitter and the
// list.
constexpr int kHeaderHeight = 31;
constexpr int kPaneTop = 32;
constexpr int kSplitterWidth = 10;
constexpr int kToggleWidth = 30;
constexpr int kTabWidth = 25;
constexpr int kTabHeight = 481;
constexpr int kEditorWidth = 514;
constexpr int kEditorHeight = 415;
constexpr int kScrollThickness = 17;
// From this many entry lines on, showEntries refuses to buffer and lists without it; 63999 lines
// are still accepted.
constexpr int kViewBufferLines = 64000;

// A tree whose layout can be put off while many nodes change their expanded
// state, so that expanding thousands of nodes costs one layout, not one each.
class FolderTreeView : public QTreeView {
 public:
  using QTreeView::QTreeView;
  // While a delayed layout is pending, QTreeView only records that a node is expanded. The call
  // therefore has to come before the loop that expands the nodes, as in reopenFolders and
  // setExpandedWhere.
  void deferLayout() { scheduleDelayedItemsLayout(); }
  // A folder drag is the window's own: its payload, and what follows its end.
  std::function<void()> dragStarter;

 protected:
  void startDrag(Qt::DropActions actions) override {
    // Without a starter the tree falls back to Qt's own drag.
    if (dragStarter)
      dragStarter();
    else
      QTreeView::startDrag(actions);
  }
};

// Placement that skips what a control cannot take: a negative width or
// height leaves the old one, as the layout rules require.
void SetLeft(QWidget* w, double left) { w->move(int(std::lround(left)), w->y()); }
void SetTop(QWidget* w, double top) { w->move(w->x(), int(std::lround(top))); }
void SetWidth(QWidget* w, double width) {
  // The sign is tested before rounding, so a computed width of -20 in a very narrow window leaves
  // the widget as it was, while 0 is accepted and makes it empty.
  if (width >= 0) w->resize(int(std::lround(width)), w->height());
}
void SetHeight(QWidget* w, double height) {
  if (height >= 0) w->resize(w->width(), int(std::lround(height)));
}

// The header buttons over the tree and the list: captions at the left.
QPushButton* FlatButton(const QString& text, QWidget* parent, const QString& name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  MakeFlatButton(b, Qt::AlignLeft);
  // Without focus of its own the button never takes the keyboard by a click; the click handlers in
  // the constructor pass it on to the tree or the list instead.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// The order matters here: both models exist before the views, and setModel runs before the
// connections, because it is setModel that creates the selection model they attach to. Giving a
// view another model later would replace that selection model and silently drop the connections to
// currentChanged and selectionChanged.
DocumentView::DocumentView(Core& core, QWidget* parent) : QWidget(parent), core_(core) {
  treeModel_ = new FolderTreeModel(this);
  listModel_ = new EntryListModel(this);

  treeHeader_ = FlatButton(QStringLiteral("Folder-Hierarchy:"), this, QStringLiteral("FlatBttn1"));
  treeToggle_ = new QPushButton(QStringLiteral("X"), this);
  treeToggle_->setObjectName(QStringLiteral("nothemes"));
  treeToggle_->setFocusPolicy(Qt::NoFocus);
  folderLabel_ = FlatButton(QString(), this, QStringLiteral("Label1"));

  auto* tree = new FolderTreeView(this);
  tree_ = tree;
  tree_->setObjectName(QStringLiteral("List2"));
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setModel(treeModel_);

  splitterBar_ = new QWidget(this);
  splitterBar_->setObjectName(QStringLiteral("Imgsplitter"));
  splitterBar_->setCursor(Qt::SizeHorCursor);
  // The shadow is what moves during a drag. The bar itself and the panes stay put until the button
  // is released, so dragging costs no relayout of tree and list.
  splitterShadow_ = new QWidget(this);
  splitterShadow_->setObjectName(QStringLiteral("picsplitter"));
  splitterShadow_->setAutoFillBackground(true);
  QPalette shadow = splitterShadow_->palette();
  shadow.setColor(QPalette::Window, QColor(96, 96, 96));
  splitterShadow_->setPalette(shadow);
  splitterShadow_->hide();

  tabStrip_ = new QTabBar(this);
  tabStrip_->setObjectName(QStringLiteral("Tabthing"));
  tabStrip_->setShape(QTabBar::RoundedWest);
  tabStrip_->addTab(QStringLiteral("Entry-View"));
  tabStrip_->addTab(QStringLiteral("Editor"));
  tabStrip_->setExpanding(false);

  list_ = new EntryListView(this);
  list_->setModel(listModel_);

  editorNavigation_ = new QWidget(this);
  editorNavigation_->setObjectName(QStringLiteral("Frame3"));
  editorPanel_ = new QWidget(this);
  editorPanel_->setObjectName(QStringLiteral("Picture1"));
  // The editor is nested three deep: the panel holds the scroll bars and the clip, the clip cuts
  // off what does not fit, and the content keeps its fixed size of 514 by 415 and is shifted
  // inside the clip.
  editorClip_ = new QWidget(editorPanel_);
  editorClip_->setObjectName(QStringLiteral("filetagg"));
  editorContent_ = new QWidget(editorClip_);
  editorContent_->setObjectName(QStringLiteral("edmove"));
  editorContent_->setGeometry(0, 0, kEditorWidth, kEditorHeight);
  editorHScroll_ = new QScrollBar(Qt::Horizontal, editorPanel_);
  editorHScroll_->setObjectName(QStringLiteral("hsc"));
  editorVScroll_ = new QScrollBar(Qt::Vertical, editorPanel_);
  editorVScroll_->setObjectName(QStringLiteral("vsc"));
  editorHScroll_->setFixedHeight(kScrollThickness);
  editorVScroll_->setFixedWidth(kScrollThickness);
  // A scroll value of 30 puts the content at -30, which brings its hidden right part into the
  // clip. Each bar changes one coordinate and keeps the other, so the two can be used
  // independently.
  connect(editorHScroll_, &QScrollBar::valueChanged, this, [this](int v) { editorContent_->move(-v, editorContent_->y()); });
  connect(editorVScroll_, &QScrollBar::valueChanged, this, [this](int v) { editorContent_->move(editorContent_->x(), -v); });
  editorNavigation_->hide();
  editorPanel_->hide();

  // Fixed measures of the header row, the tab strip and the splitter; the
  // tree toggle and the tab strip are exactly as wide as the layout rules
  // say, their captions fit.
  treeHeader_->setGeometry(0, 0, 100, kHeaderHeight);
  treeToggle_->setFixedSize(kToggleWidth, kHeaderHeight);
  tabStrip_->setFixedWidth(kTabWidth);
  folderLabel_->setGeometry(0, 0, 100, kHeaderHeight);
  tree_->setGeometry(0, kPaneTop, 100, 100);
  splitterBar_->setGeometry(0, -4, kSplitterWidth, 100);
  tabStrip_->setGeometry(0, kPaneTop, kTabWidth, kTabHeight);
  list_->setGeometry(0, kPaneTop, 100, 100);
  editorNavigation_->setGeometry(0, 24, 505, 57);
  editorPanel_->setGeometry(0, 90, 100, 100);

  // Starting a running single-shot timer restarts it, so a burst of mouse moves or presses ends in
  // one summary. The delay also lets the view finish handling the event before the selection is
  // counted.
  summaryTimer_ = new QTimer(this);
  summaryTimer_->setSingleShot(true);
  summaryTimer_->setInterval(1);
  connect(summaryTimer_, &QTimer::timeout, this, [this] {
    summary();
    if (hooks.listTimerTick) hooks.listTimerTick();
  });

  // With an interval of 0 this fires once control is back in the event loop. However many
  // selectionChanged signals one operation sends, they are answered by a single report.
  selectionFollow_ = new QTimer(this);
  selectionFollow_->setSingleShot(true);
  selectionFollow_->setInterval(0);
  connect(selectionFollow_, &QTimer::timeout, this, &DocumentView::followSelection);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, selectionFollow_,
          qOverload<>(&QTimer::start));

  connect(treeToggle_, &QPushButton::clicked, this, &DocumentView::toggleTree);
  // The header button above the tree hands the keyboard to the tree.
  connect(treeHeader_, &QPushButton::clicked, this, [this] {
    if (tree_->isVisible()) tree_->setFocus(Qt::OtherFocusReason);
  });
  connect(folderLabel_, &QPushButton::clicked, this, [this] {
    if (currentListView()->isVisible() && currentListView()->isEnabled()) currentListView()->setFocus();
  });
  connect(tabStrip_, &QTabBar::tabBarClicked, this, [this](int tab) {
    // Qt reports -1 for a click on the strip beside the tabs. For a real tab the panels are
    // switched before the signal goes out, so receivers already find the new tab current.
    if (tab < 0) return;
    setCurrentTab(tab);
    Q_EMIT tabClicked(tab);
  });
  // A folder chosen in the tree reads its entries: a failure ends the
  // reading, not the program.
  const auto showChosenFolder = [this] {
    RunCommand(core_, QStringLiteral("showing the chosen folder"), [this] { nodeClicked(); });
  };
  connect(tree_, &QTreeView::clicked, this, [showChosenFolder](const QModelIndex&) { showChosenFolder(); });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, showChosenFolder](const QModelIndex& i) {
            // Moving through the tree with the keyboard is a click on the new
            // node; a mouse press is followed by its own click.
            if (selectingByProgram_ || !i.isValid() || QApplication::mouseButtons() != Qt::NoButton) return;
            // Only the keyboard gets here. selectFolderNode and reloadFolderTree raise
            // selectingByProgram_ around their own changes, since otherwise each of them would
            // list a folder in the middle of its work.
            showChosenFolder();
          });
  connect(tree_, &QTreeView::collapsed, this, &DocumentView::nodeCollapsed);

  splitterBar_->installEventFilter(this);
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  // Both views need two filters: Qt delivers key events to the view itself but mouse events to its
  // viewport. eventFilter tells the two apart by the watched object.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list_->reportView()),
                               static_cast<QAbstractItemView*>(list_->iconView())}) {
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    connect(v, &QAbstractItemView::pressed, this, [this] { summaryTimer_->start(); });
  }

  applyLoadSettings();
  resize(800, 600);
  // Called directly because a widget that has not been shown yet gets its resize event only when
  // it is shown; until then the panels would keep the provisional geometry set above.
  layoutPanels();
}

// The background ordering is ended here, while the members and child widgets still exist; they are
// destroyed only after this body has run.
DocumentView::~DocumentView() { stopPreparing(); }

// The list's part of the window's load: looks, column layout, sub-view and
// view style from the options, and an empty view buffer.
void DocumentView::applyLoadSettings() {
  ApplyListViewOptions(*list_, core_);
  const QString layout = core_.ReadIni(QString::fromLatin1(keys::DEFAULTREPORTCOLUMNS), defaults::DEFAULTREPORTCOLUMNS).toString();
  // A layout that is not there and one that fails to load are treated alike: the list gets the
  // Default layout.
  if (!LayoutExists(core_, layout) || !LoadColumnLayout(*list_, core_, layout))
    LoadColumnLayout(*list_, core_, QStringLiteral("Default"));
  buffered_ = false;
  bufferLength_ = 0;
  // Only the exact text YES, in capitals, turns the sub-view on; other values leave it off.
  subViewing_ = core_.options.DEFAULTSUBVIEWING == QLatin1String("YES");
  list_->setViewMode(ListStyleFromText(core_.options.DEFAULTLISTSTYLE));
  expandSelectedAfterRefresh = false;
}

void DocumentView::status(const QString& text) { core_.status(text); }

void DocumentView::plugStart(const QString& eventName) {
  if (hooks.plugStart) hooks.plugStart(eventName);
}

// --- folder tree -----------------------------------------------------------

void DocumentView::refreshFromFile(const QString& workingFile) {
  // The tree has to come first: showEntries lists whichever node is selected, and reloadFolderTree
  // is what restores or chooses that node.
  reloadFolderTree(workingFile);
  showEntries();
}

void DocumentView::reloadFolderTree(const QString& workingFile) {
  // Set before anything is read, because currentSnapshot takes the file from this member. Pending
  // editor changes are then applied before the contents are fetched, so that the tree is built
  // from a state that includes them.
  workingFile_ = workingFile;
  if (currentTab() == 1 && hooks.applyEditorChanges) hooks.applyEditorChanges();
  plugStart(QStringLiteral("ZUVREFRESHF"));
  status(QStringLiteral("Refreshing Folder View..."));
  // The selection is kept by its position in the tree's order, or by its
  // folder where the list keeps showing that folder's rows.
  const int kept = treeModel_->nodeCount() > 0 ? selectedFolderNode() : -1;
  const QString keptId = keepListRows_ && kept >= 0 ? treeModel_->node(kept).folderId() : QString();
  // The branches the user opened stay open, found again by their folders'
  // IDs (a renamed or moved folder keeps its ID).
  const QSet<QString> open = openFolderIds();
  // Hidden while its nodes are replaced and reopened. It is shown again further down only if the
  // user has not folded the tree away with the toggle.
  tree_->hide();
  core_.ProgressValue = 0;
  QString error;
  const auto snapshot = currentSnapshot(&error, /*forTree=*/true);
  if (!snapshot) {
    // An unreadable file leaves an empty tree. The method still runs to its end, so the label
    // changes to None and the menu states are reported for a tree without nodes.
    treeModel_->clear();
    core_.prompter().tell(QStringLiteral("ZUV-Error"),
                          QStringLiteral("Unable to read \"%1\": %2").arg(workingFile, error), MsgIcon::Critical);
  } else {
    core_.ProgressMax = qint64(snapshot->folders().size()) + 1;
    // Rebuilding can change the tree's current index. The flag keeps that from being taken for the
    // user choosing a folder, which would fill the list from a half-restored tree.
    selectingByProgram_ = true;
    // The tree made during loading is used only if the very snapshot it was made from is still
    // alive and is the one just fetched. It is moved out and its reference reset below, so it
    // serves one rebuild at most; in other cases the nodes are made from the folders again.
    if (!prebuiltFor_.expired() && prebuiltFor_.lock() == snapshot)
      treeModel_->rebuild(std::move(prebuiltTree_), snapshot->headBytes(), snapshot);
    else
      treeModel_->rebuild(snapshot->folders(), snapshot->headBytes(), snapshot);
    prebuiltTree_ = FolderTree();
    prebuiltFor_.reset();
    selectingByProgram_ = false;
    core_.ProgressValue = core_.ProgressMax;
    core_.reportProgress();
  }
  if (treeModel_->nodeCount() > 0) {
    reopenFolders(open);
    // The folder's ID wins over its position when it was kept and is found again. Otherwise the
    // old position counts: node 7 in a tree that now has 5 nodes becomes min(7, 4) = 4, the last
    // one. With nothing selected before, node 0 is taken.
    const int sameFolder = keptId.isEmpty() ? -1 : nodeOfFolderId(keptId);
    if (kept >= 0) {
      // A position beyond the rebuilt tree takes its last folder.
      selectFolderNode(sameFolder >= 0 ? sameFolder : std::min(kept, treeModel_->nodeCount() - 1));
      if (expandSelectedAfterRefresh) {
        tree_->expand(treeModel_->indexOfNode(selectedFolderNode()));
        // The request is good for one refresh only. It is consumed here, so it waits for a later
        // refresh if this one had no selection to restore.
        expandSelectedAfterRefresh = false;
      }
    } else {
      selectFolderNode(0);
    }
  }
  if (!treeHidden_) tree_->show();
  core_.ProgressValue = 0;
  updateFolderLabel();
  status(QString());
  updateSelectionState(false, true);
}

std::shared_ptr<const CatalogSnapshot> DocumentView::openCatalog(const QString& catalog, const QString& workingFile,
                                                                QString* error, bool* copyFailed) {
  // The ordering is stopped and the list emptied before the index drops the old contents, so
  // neither goes on working with them. The snapshot read here is handed to the index, where
  // currentSnapshot can find it, and is put in preparePending_, where the first showEntries picks
  // it up to start ordering.
  stopPreparing();
  listModel_->clear();
  index_.invalidate();
  auto snapshot = CatalogSnapshot::loadWhileCopying(catalog, workingFile, error, copyFailed, treeBuilder());
  index_.adopt(snapshot);
  workingFile_ = workingFile;
  preparePending_ = snapshot;
  return snapshot;
}

CatalogSnapshot::HeadRead DocumentView::treeBuilder() {
  // The tree is made from the folders as soon as the loader calls this, and reloadFolderTree
  // collects it later. The snapshot is remembered by a weak reference, so a tree that is never
  // collected does not keep a whole catalog in memory.
  return [this](const CatalogSnapshot& s) {
    prebuiltTree_ = treeModel_->treeOf(s.folders());
    prebuiltFor_ = s.weak_from_this();
  };
}

std::shared_ptr<const CatalogSnapshot> DocumentView::currentSnapshot(QString* error, bool forTree) {
  // The usual way out: as long as the index holds the file's present state, tree and list share
  // one snapshot and nothing is read. What follows runs only for a first read or a changed file.
  if (index_.isCurrent(workingFile_)) return index_.last();
  // The file was read before and has changed since (mostly by a command of
  // this window): sorting the whole catalog ahead again would cost more than
  // the change itself. A list that needs that order makes it when shown, a
  // column click when clicked. (One still to be made for the old contents is
  // made for the new ones.)
  const bool changed = index_.last() && index_.last()->file() == workingFile_ && !preparePending_;
  stopPreparing();
  // Let go of the old contents before reading the new ones, unless the list
  // is to keep its rows: then they are shown from the new file once read.
  // (The index keeps its last snapshot until it knows whether the entries
  // can be taken over from it after a command that only took lines out.)
  const bool keep = keepListRows_ && listModel_->rowCount() > 0;
  if (!keep) listModel_->clear();
  // A tree is made along with the reading only when the caller is about to show one. A call made
  // for the list passes an empty callback and leaves the prebuilt tree alone.
  auto snapshot = index_.get(workingFile_, error, forTree ? treeBuilder() : CatalogSnapshot::HeadRead());
  if (keep && !listModel_->replaceSnapshot(snapshot)) listModel_->clear();
  // Once the first list is shown (not before: it would compete with it).
  preparePending_ = changed ? nullptr : snapshot;
  return snapshot;
}

int DocumentView::selectedFolderNode() const {
  // The selection counts here, not the current index, which can point to a node that is not
  // selected. The tree allows a single selection, so the first index is the only one; -1 means
  // none, and callers test for it.
  const QModelIndexList sel = tree_->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? -1 : treeModel_->nodeOf(sel.first());
}

void DocumentView::selectFolderNode(int node) {
  const QModelIndex i = treeModel_->indexOfNode(node);
  // Callers that want the entries must call showEntries themselves: under this flag the change of
  // the current index lists nothing. An invalid node clears the selection instead of keeping the
  // old one.
  selectingByProgram_ = true;
  if (i.isValid()) {
    tree_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    tree_->scrollTo(i);
  } else {
    tree_->selectionModel()->clear();
  }
  selectingByProgram_ = false;
}

QString DocumentView::selectedFolderId() const {
  const int n = selectedFolderNode();
  return n < 0 ? QString() : treeModel_->node(n).folderId();
}

QString DocumentView::selectedFolderPath() const {
  const int n = selectedFolderNode();
  return n < 0 ? QString() : treeModel_->fullPath(n);
}

int DocumentView::folderCount() const { return treeModel_->nodeCount(); }

void DocumentView::setTreeDragStarter(std::function<void()> starter) {
  // The cast holds because the constructor creates tree_ as a FolderTreeView. An empty function
  // switches dragging off, since the drag state is taken from whether a starter is set.
  static_cast<FolderTreeView*>(tree_)->dragStarter = std::move(starter);
  tree_->setDragEnabled(bool(static_cast<FolderTreeView*>(tree_)->dragStarter));
}

void DocumentView::setFolderLabel(const QString& text) {
  // A folder name is shown as it is: an "&" in it is no mnemonic.
  folderLabel_->setText(QStringLiteral("Folder: ") + QString(text).replace(u'&', QStringLiteral("&&")));
  folderLabel_->setToolTip(PlainToolTip(QStringLiteral("Folder: ") + text));
}

// Undoes the doubling of setFolderLabel: R&B is stored as R&&B and comes back as R&B. The leading
// "Folder: " stays in the result.
QString DocumentView::folderLabelText() const { return QString(folderLabel_->text()).replace(QStringLiteral("&&"), QStringLiteral("&")); }

void DocumentView::updateFolderLabel() {
  const int n = selectedFolderNode();
  if (treeModel_->nodeCount() > 0 && n >= 0) {
    const QString tag = treeModel_->node(n).tag();
    const QString path = treeModel_->fullPath(n);
    // The last 8 characters of the tag are never shown: of a 12-character tag the first 4 appear
    // in brackets, and a tag of 8 or fewer adds nothing. shownFolderPath_ takes the bare path,
    // because nodeCollapsed compares it with other paths.
    if (tag.size() > 8)
      setFolderLabel(path + QStringLiteral(" (") + tag.left(tag.size() - 8) + u')');
    else
      setFolderLabel(path);
    shownFolderPath_ = path;
  } else if (treeModel_->nodeCount() > 0) {
    // Nodes but none selected: the label keeps the path it had.
    setFolderLabel(shownFolderPath_);
  } else {
    setFolderLabel(QStringLiteral("None"));
    shownFolderPath_.clear();
  }
}

void DocumentView::nodeClicked() {
  if (selectedFolderNode() < 0) return;
  updateFolderLabel();
  showEntries();
}

void DocumentView::nodeCollapsed(const QModelIndex& index) {
  const int collapsed = treeModel_->nodeOf(index);
  if (collapsed < 0) return;
  // A selection hidden by the collapse moves to the collapsed node.
  for (int n = selectedFolderNode(); n >= 0; n = treeModel_->node(n).parent) {
    if (treeModel_->node(n).parent == collapsed) {
      selectFolderNode(collapsed);
      break;
    }
  }
  const QString path = treeModel_->fullPath(collapsed);
  // The list is refilled only if the folder it shows has a longer path that begins with the
  // collapsed one. Editor changes are applied first, while the label and the list still belong to
  // the old folder.
  if (shownFolderPath_.size() > path.size() && shownFolderPath_.startsWith(path)) {
    if (hooks.applyEditorChanges) hooks.applyEditorChanges();
    updateFolderLabel();
    showEntries();
  }
}

// Node numbers change when the tree is rebuilt, so the open branches are noted by folder ID. Nodes
// without children are passed over, having nothing to open; reopenFolders uses the same test on
// the new tree.
QSet<QString> DocumentView::openFolderIds() const {
  QSet<QString> ids;
  const FolderTree& t = treeModel_->tree();
  for (int n = 0; n < treeModel_->nodeCount(); ++n)
    if (t.childCount(n) > 0 && tree_->isExpanded(treeModel_->indexOfNode(n)))
      ids.insert(t.nodes[size_t(n)].folderId());
  return ids;
}

void DocumentView::reopenFolders(const QSet<QString>& ids) {
  if (ids.isEmpty()) return;
  static_cast<FolderTreeView*>(tree_)->deferLayout();
  const FolderTree& t = treeModel_->tree();
  for (int n = 0; n < treeModel_->nodeCount(); ++n)
    if (t.childCount(n) > 0 && ids.contains(t.nodes[size_t(n)].folderId()))
      tree_->expand(treeModel_->indexOfNode(n));
}

void DocumentView::setExpandedWhere(const QString& lowerPrefix, bool expanded) {
  static_cast<FolderTreeView*>(tree_)->deferLayout();
  for (int n = 0; n < treeModel_->nodeCount(); ++n)
    if (treeModel_->fullPath(n).startsWith(lowerPrefix, Qt::CaseInsensitive))
      tree_->setExpanded(treeModel_->indexOfNode(n), expanded);
}

void DocumentView::expandAllFolders() {
  status(QStringLiteral("Expanding Folder(s)..."));
  if (treeModel_->nodeCount() > 0) tree_->expandAll();
  status(QString());
}

void DocumentView::collapseAllFolders() {
  status(QStringLiteral("Collapsing Folder(s)..."));
  if (treeModel_->nodeCount() > 0) tree_->collapseAll();
  status(QString());
}

void DocumentView::expandSelectedFolder() {
  if (treeModel_->nodeCount() == 0) return;
  status(QStringLiteral("Expanding Folder(s)..."));
  const int sel = selectedFolderNode();
  // The path is compared by its leading letters: Rock also expands Rockabilly.
  if (sel >= 0) {
    setExpandedWhere(treeModel_->fullPath(sel).toLower(), true);
    tree_->expand(treeModel_->indexOfNode(sel));
  }
  status(QString());
}

void DocumentView::collapseSelectedFolder() {
  if (treeModel_->nodeCount() == 0) return;
  status(QStringLiteral("Collapsing Folder(s)..."));
  const int sel = selectedFolderNode();
  if (sel >= 0) {
    // Collapsing a node normally runs nodeCollapsed, which may move the selection and refill the
    // list. Here many nodes can collapse at once and the selected folder stays selected, so the
    // tree's signals are held back until the block ends.
    const QSignalBlocker block(tree_);
    setExpandedWhere(treeModel_->fullPath(sel).toLower(), false);
    tree_->collapse(treeModel_->indexOfNode(sel));
  }
  status(QString());
}

void DocumentView::selectFolderByPath(const QString& folderPath) {
  for (int n = 0; n < treeModel_->nodeCount(); ++n) {
    if ((treeModel_->fullPath(n) + u'\\').compare(folderPath, Qt::CaseInsensitive) == 0) {
      selectFolderNode(n);
      tree_->expand(treeModel_->indexOfNode(n));
      return;
    }
  }
}

// --- entry list ------------------------------------------------------------

void DocumentView::showEntries() {
  if (currentTab() == 1 && hooks.applyEditorChanges) hooks.applyEditorChanges();
  const QFileInfo info(workingFile_);
  if (workingFile_.isEmpty() || !info.exists()) return;  // the file's date cannot be read
  // The date is taken before the contents are read. If the file changes during the listing, the
  // date stored at the end is the older one, and the next call notices the difference and starts
  // the buffer anew.
  const QString fileDate = info.lastModified().toString(Qt::ISODateWithMs);
  if (fileDate != lastFileDate_) buffered_ = false;

  const bool bufferOption = core_.options.ALLOWVIEWBUFFERING;
  const int node = selectedFolderNode();
  bool noBuffer = false;
  int lineCount = 0;
  // Runs once, or twice when buffering has to be given up. The second round cannot ask for
  // another, because noBuffer rules out the updating case. The breaks leave the list empty but
  // still reach the bookkeeping and the reports below the loop.
  for (;;) {
    listModel_->clear();
    plugStart(QStringLiteral("ZUVREFRESHL"));
    if (treeModel_->nodeCount() == 0) return;
    const bool subView = subViewing_;
    const auto snapshot = currentSnapshot();
    if (!snapshot || node < 0) break;
    core_.EntriesOffset = snapshot->entriesOffset();
    std::vector<quint32> rows;
    // In the sub-view the rows come from all the folders that SubViewFolderKeys finds for the
    // node's path. Otherwise only the node's own folder is asked further down, and a node without
    // a folder key yields an empty list.
    if (subView) {
      status(QStringLiteral("Preparing Sub-View..."));
      rows = snapshot->entriesOf(SubViewFolderKeys(snapshot->folders(), treeModel_->fullPath(node)));
    }
    if (snapshot->entrySectionLines() == 0) break;
    core_.ProgressMax = snapshot->fileSize() + 1;
    bool updating = false;
    // The three cases differ in status text, progress maximum and bookkeeping only; the rows are
    // taken from the snapshot in each of them. The first listing of a file state counts as
    // updating the buffer, later ones as using it.
    if (bufferOption && !noBuffer && !buffered_) {
      status(QStringLiteral("Searching and Showing Entries and Updating View-Buffer..."));
      updating = true;
    } else if (bufferOption && !noBuffer) {
      status(QStringLiteral("Searching and Showing Entries (using Buffer)..."));
      core_.ProgressMax = bufferLength_ ? bufferLength_ : 1;
    } else if (!noBuffer) {
      status(QStringLiteral("Searching and Showing Entries..."));
    }
    if (updating && snapshot->entrySectionLines() >= kViewBufferLines) {
      core_.prompter().tell(QStringLiteral("ZUV"),
                            QStringLiteral("View-Buffering is not possible, because of too many ZUV-entries.\n"
                                           "Please reduce the size of this ZUV-Document or disable\n"
                                           "the buffering-function in the options-menu!"),
                            MsgIcon::Critical);
      status(QStringLiteral("Searching and Showing Entries (Buffer Disabled)..."));
      // buffered_ stays false on this way, so the next listing of such a catalog tests its size
      // again and repeats the message.
      noBuffer = true;
      continue;  // emptied and filled again as a plain pass
    }
    // One more than the number of entry lines when the buffer is being updated, so 500 lines give
    // 501; in the other cases 1.
    lineCount = updating ? int(std::min<qint64>(snapshot->entrySectionLines() + 1, INT_MAX)) : 1;
    if (!subView) {
      const std::optional<FolderKey> key = treeModel_->node(node).folderKey;
      if (key) rows = snapshot->entriesOf(*key);
    }
    listModel_->setEntries(snapshot, std::move(rows), core_.options);
    core_.ProgressValue = core_.ProgressMax;
    core_.reportProgress();
    break;
  }
  // The buffer's bookkeeping; its length is a 16-bit count.
  if (!buffered_ && lineCount <= 32767) bufferLength_ = lineCount;
  // Set only after the length was taken, because the length is recorded just while buffered_ is
  // false. A catalog of 40000 lines gives 40001, which is above 32767, so bufferLength_ keeps its
  // earlier value; if that is 0, the progress maximum of the next listing becomes 1.
  if (bufferOption && !noBuffer) buffered_ = true;
  if (buffered_) lastFileDate_ = fileDate;
  if (hooks.listFilled) hooks.listFilled();
  updateSelectionState(true, false);
  core_.ProgressValue = 0;
  status(QString());
  // Moving the pointer out empties preparePending_, so the ordering is started once for a
  // snapshot, however many folders are listed afterwards.
  if (auto pending = std::move(preparePending_)) prepareOrderAhead(pending);
}

void DocumentView::reloadEntryLines() {
  // A list being filled or empty has nothing old to show.
  listModel_->replaceSnapshot(index_.get(workingFile_));
}

std::vector<int> DocumentView::selectedRows() const {
  std::vector<int> rows;
  // The intervals include both ends: (2, 4) gives rows 2, 3 and 4. Code that needs only a number
  // uses selectedRowCount or the intervals, which avoids a vector with an entry for each selected
  // row.
  for (const auto& iv : list_->selectedRowIntervals())
    for (int r = iv.first; r <= iv.second; ++r) rows.push_back(r);
  return rows;
}

QList<QByteArray> DocumentView::selectedEntryLines() const { return listModel_->entryLines(selectedRows()); }

EntryLineBlock DocumentView::selectedEntryLineBlock() const { return listModel_->entryLineBlock(selectedRows()); }

int DocumentView::selectedEntryCount() const { return int(list_->selectedRowCount()); }

int DocumentView::selectEntryRows(const QByteArray& line) { return selectEntryRows(QList<QByteArray>{line}); }

// Selects the rows whose line is among the wanted ones, several rows if the same line occurs more
// than once. Wanted lines that do not begin with a valid folder key are ignored. The result is the
// number of unbroken runs selected, not of rows, and 0 if nothing was found.
int DocumentView::selectEntryRows(const QList<QByteArray>& wanted) {
  const auto& snapshot = listModel_->snapshot();
  QSet<QByteArray> lineSet;
  QSet<FolderKey> keys;
  for (const QByteArray& line : wanted) {
    if (const std::optional<FolderKey> key = FolderKeyOf(Sub(line, 0, kFolderIdLength))) {
      keys.insert(*key);
      lineSet.insert(line);
    }
  }
  // Only rows of the lines' folders can hold them; their lines are read.
  std::vector<int> candidates;
  if (snapshot && !keys.isEmpty())
    for (int r = 0; r < listModel_->rowCount(); ++r)
      if (keys.contains(snapshot->entryKey(listModel_->entryOf(r)))) candidates.push_back(r);
  const QList<QByteArray> lines = listModel_->entryLines(candidates);
  QList<QPair<int, int>> rows;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!lineSet.contains(lines[qsizetype(i)])) continue;
    const int r = candidates[i];
    // Candidates are in ascending row order, so comparing with the last run is enough to join
    // neighbours: rows 3, 4 and 7 become (3, 3), then (3, 4), then (7, 7) beside it, and the
    // result is 2.
    if (!rows.isEmpty() && rows.back().second + 1 == r)
      rows.back().second = r;
    else
      rows.append({r, r});
  }
  if (rows.isEmpty()) {
    list_->selectionModel()->clearSelection();
    return 0;
  }
  list_->selectRowIntervals(rows);
  const QModelIndex first = listModel_->index(rows.front().first, 0);
  // NoUpdate moves the current row to the first match without touching the selection just made; an
  // ordinary change of the current row would reduce it to that single row.
  list_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  list_->currentView()->scrollTo(first);
  return int(rows.size());
}

int DocumentView::listViewMode() const { return list_->viewMode(); }

void DocumentView::setListViewMode(int mode) { list_->setViewMode(mode); }

QAbstractItemView* DocumentView::currentListView() const { return list_->currentView(); }

SelectionFacts DocumentView::selectionFacts() const {
  SelectionFacts f;
  f.listHasRows = listModel_->rowCount() > 0;
  f.rowSelected = f.listHasRows && list_->hasSelectedRow();
  f.treeHasNodes = treeModel_->nodeCount() > 0;
  f.nodeSelected = f.treeHasNodes && selectedFolderNode() >= 0;
  return f;
}

void DocumentView::summary() {
  if (!hooks.summarize) return;
  const qint64 rows = listModel_->rowCount();
  const QList<QPair<int, int>> sel = list_->selectedRowIntervals();
  qint64 selected = 0;
  for (const auto& iv : sel) selected += iv.second - iv.first + 1;
  double selectedSize = 0;
  // With everything selected the model's own total is used and no row is visited. The test for
  // rows > 0 is needed because an empty list also has as many selected rows as rows, namely 0.
  if (selected == rows && rows > 0) {
    selectedSize = listModel_->totalSize();
  } else if (selected > 0) {
    // The sum over a partial selection is kept with its intervals and the address of the row
    // array. Mouse moves and key presses ask for the summary often, and as long as neither has
    // changed they get the stored sum instead of another pass.
    if (sel != summaryIntervals_ || summaryRows_ != listModel_->rows().data()) {
      double sum = 0;
      for (const auto& iv : sel)
        for (int r = iv.first; r <= iv.second; ++r) sum += listModel_->sizeOf(r);
      summaryIntervals_ = sel;
      summaryRows_ = listModel_->rows().data();
      summarySelectedSize_ = sum;
    }
    selectedSize = summarySelectedSize_;
  }
  hooks.summarize(rows, selected, rows > 0 ? listModel_->totalSize() : 0, selectedSize);
}

// The common end of followSelection and updateSelectionState. It sends out the figures, then the
// menu switches and the four states that ComputeSelectionState derives from the facts; a hook that
// is not set is simply passed over.
void DocumentView::reportSelection(bool entriesOnly, bool keepDocumentItems) {
  summary();
  const SelectionReport report = ComputeSelectionState(selectionFacts(), entriesOnly, keepDocumentItems);
  if (hooks.setMenuEnabled)
    for (const auto& s : report.switches) hooks.setMenuEnabled(s.first, s.second);
  if (hooks.applySelectionStates)
    hooks.applySelectionStates(report.states[0], report.states[1], report.states[2], report.states[3], entriesOnly);
}

void DocumentView::followSelection() {
  selectionFollow_->stop();
  // A window in the background must not switch the shared menu items, so it reports nothing.
  // Without the hook the window counts as active.
  if (hooks.isActiveChild && !hooks.isActiveChild()) return;
  reportSelection(true, false);
}

// Does more than followSelection: it also refreshes an open editor, gives the keyboard to the list
// and sends selectionStateChanged. Changes that merely arrive through the timer move no focus.
void DocumentView::updateSelectionState(bool entriesOnly, bool keepDocumentItems) {
  reportSelection(entriesOnly, keepDocumentItems);
  // What this call reported needs no second report.
  selectionFollow_->stop();
  if (currentTab() == 1 && hooks.editorRefresh) hooks.editorRefresh();
  QAbstractItemView* v = currentListView();
  if (v->isEnabled() && v->isVisible()) v->setFocus();
  Q_EMIT selectionStateChanged();
}

void DocumentView::selectAll() {
  // Disabled and hidden, the list does not repaint while its rows are being selected. It must be
  // enabled and visible again before updateSelectionState, which gives focus only to such a list.
  // In the editor tab it stays hidden.
  list_->setEnabled(false);
  if (list_->rowCount() > 0) {
    list_->hide();
    list_->selectAllRows();
    if (currentTab() == 0) list_->show();
  }
  list_->setEnabled(true);
  updateSelectionState(true, false);
}

void DocumentView::invertSelection() {
  list_->setEnabled(false);
  if (list_->rowCount() > 0) {
    list_->hide();
    list_->invertRowSelection();
    if (currentTab() == 0) list_->show();
  }
  list_->setEnabled(true);
  updateSelectionState(true, false);
}

void DocumentView::selectByName() {
  if (list_->rowCount() > 0 && hooks.nameSelection) hooks.nameSelection();
  updateSelectionState(true, false);
}

void DocumentView::activateEntries() {
  Q_EMIT entryActivated();
  updateSelectionState(true, false);
}

void DocumentView::listKeyPress(QKeyEvent* event) {
  // The keypad flag is removed so that keys on the numeric keypad match the comparisons below like
  // their counterparts on the main block.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Key down.
  if (!enter) {
    // These keys are seen before the view has handled them, so the report describes the selection
    // as it was. The key release, and the timer behind selectionChanged, report what the key has
    // changed.
    if (mods == Qt::ControlModifier && key == Qt::Key_A) {
      Q_EMIT commandRequested(QStringLiteral("document_select_all"));
      updateSelectionState(true, false);
    } else {
      if (mods == Qt::NoModifier && key == Qt::Key_Menu && hooks.popupMenu) hooks.popupMenu(QStringLiteral("foldermnutop"));
      // Delete is passed on only if the menu item foldermnu7 can be chosen at the moment. Without
      // the hook to ask, the key requests nothing.
      if (key == Qt::Key_Delete && mods == Qt::NoModifier && hooks.isMenuEnabled &&
          hooks.isMenuEnabled(QStringLiteral("foldermnu7")))
        Q_EMIT commandRequested(QStringLiteral("entry_delete"));
      updateSelectionState(true, false);
    }
  }
  // Key press (a character).
  if (!event->text().isEmpty() || enter) {
    // Enter skips the block above and comes straight here: the state is reported first, then the
    // entries are opened. A printable key passes through both blocks.
    updateSelectionState(true, false);
    if (enter) activateEntries();
  }
}

// --- events ----------------------------------------------------------------

bool DocumentView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == splitterBar_) {
    // The cast comes before the type is known, which is allowed because the pointer is used only
    // after a test for a mouse event.
    auto* me = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      splitterPress();
      return true;
    }
    if (type == QEvent::MouseMove && splitterDragging_) {
      splitterMove(int(me->position().x()));
      return true;
    }
    if (type == QEvent::MouseButtonRelease && splitterDragging_) {
      splitterRelease();
      return true;
    }
    return false;
  }
  if (watched == tree_) {
    if (type == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->key() == Qt::Key_Menu && ke->modifiers() == Qt::NoModifier && hooks.popupMenu)
        hooks.popupMenu(QStringLiteral("pathmnutop"));
      if (ke->key() == Qt::Key_Delete) Q_EMIT commandRequested(QStringLiteral("folder_delete"));
    }
    // The tree still receives the key, so arrows and letters keep moving through it.
    return false;
  }
  if (watched == tree_->viewport()) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::RightButton) return false;
      if (type == QEvent::MouseButtonPress && me->buttons() == Qt::RightButton && hooks.popupMenu)
        hooks.popupMenu(QStringLiteral("pathmnutop"));
      // The right button only opens the folder menu: left to the tree it
      // would select the folder under the mouse without showing it, and the
      // menu's commands would then act on a folder that neither the label
      // nor the list shows.
      return true;
    }
    return false;
  }
  QAbstractItemView* report = list_->reportView();
  QAbstractItemView* icons = list_->iconView();
  if (watched == report || watched == icons) {
    if (type == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      listKeyPress(ke);
      // Control+A is the dispatcher's select all; Enter opens the entries.
      const bool ctrlA = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && ke->key() == Qt::Key_A;
      const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
      // Returning true keeps these two from the view, which would otherwise add its own select-all
      // or activation to what listKeyPress has already done. Other keys go on to the view.
      return ctrlA || enter;
    }
    // By the release the view has moved its selection. The releases that auto-repeat produces
    // while a key is held are left out.
    if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      updateSelectionState(true, false);
    }
    return false;
  }
  if (watched == report->viewport() || watched == icons->viewport()) {
    switch (type) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && hooks.popupMenu)
          hooks.popupMenu(QStringLiteral("foldermnutop"));
        break;
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          activateEntries();
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        summary();
        break;
      case QEvent::MouseMove:
        // Dragging over rows can extend the selection with each move; restarting the timer puts
        // the count off until the moves pause.
        summaryTimer_->start();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- layout ----------------------------------------------------------------

void DocumentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanels();
}

void DocumentView::layoutPanels() {
  // The lower limits keep the shares and differences below meaningful for a view that is still
  // tiny. A share of 0 means none has been set yet and becomes 0.3, which puts the splitter of an
  // 800-pixel view at 240.
  panelWidth_ = std::max(60, width());
  panelHeight_ = std::max(50, height());
  if (treeShare_ == 0) treeShare_ = 0.3;
  if (treeHidden_) treeShare_ = splitterBar_->x() / panelWidth_;
  double x = float(panelWidth_ * treeShare_);
  SetHeight(tree_, panelHeight_ - tree_->y());
  // The bar starts at y = -4, so eight extra pixels let it reach four past the bottom: in a view
  // 600 high it ends at 604 and its ends are never seen.
  SetHeight(splitterBar_, height() + 8);
  SetHeight(splitterShadow_, height() + 8);
  SetHeight(list_, panelHeight_ - list_->y());
  SetHeight(editorPanel_, panelHeight_ - editorPanel_->y());
  layoutAroundSplitter(x);
  if (currentTab() == 1) SizeEditorPanel();
}

void DocumentView::layoutAroundSplitter(double& x) {
  if (x < 50) x = 50;
  // Tested last, so the right limit wins in a narrow view: at a width of 150 the value 50 is
  // lowered to 30. SetWidth ignores the negative widths that still narrower views can produce.
  if (panelWidth_ - 120 < x) x = panelWidth_ - 120;
  SetLeft(splitterBar_, x);
  if (!treeHidden_) {
    SetLeft(treeToggle_, x - treeToggle_->width());
    SetWidth(treeHeader_, x - treeToggle_->width());
    SetLeft(folderLabel_, x + splitterBar_->width());
    SetWidth(folderLabel_, panelWidth_ - folderLabel_->x());
  } else {
    SetWidth(treeHeader_, x);
    SetWidth(folderLabel_, panelWidth_ - folderLabel_->x());
  }
  SetWidth(tree_, x - tree_->x());
  if (!treeHidden_) {
    // With a width of 800 and x = 240 the list is 800 - (10 + 240 + 26) = 524 wide and starts at
    // 276, so it ends at 800. The tab strip goes from 251 to 276, right up to the list. The editor
    // panel starts 7 further right and is 7 narrower, so both share the right edge.
    SetWidth(list_, panelWidth_ - (splitterBar_->width() + x + 26));
    SetLeft(list_, x + 36);
    SetWidth(editorPanel_, list_->width() - 7);
    SetLeft(editorPanel_, list_->x() + 7);
    SetLeft(editorNavigation_, list_->x() + 7);
    SetLeft(tabStrip_, x + 11);
  } else {
    // Only widths and the editor's place are set here. The left edges of list, tab strip, toggle
    // and label were fixed by toggleTree and do not depend on x.
    SetWidth(list_, panelWidth_ - 26);
    SetWidth(editorPanel_, list_->width() - 7);
    SetLeft(editorPanel_, list_->x() + 7);
    SetLeft(editorNavigation_, list_->x() + 7);
  }
  SetTop(treeToggle_, 0);
  SetTop(folderLabel_, 0);
}

void DocumentView::splitterPress() {
  // Half as wide as the bar and laid over its left part, then raised, since the panes would
  // otherwise cover it once it leaves the bar.
  splitterShadow_->setGeometry(splitterBar_->x(), splitterBar_->y(), splitterBar_->width() / 2, splitterBar_->height());
  splitterShadow_->show();
  splitterShadow_->raise();
  splitterDragging_ = true;
}

void DocumentView::splitterMove(int x) {
  // The pointer's position is relative to the bar, which does not move during the drag, so the sum
  // is a position in the view: a bar at 240 and a pointer at 60 give 300. The limits here are
  // wider than those applied on release, so the splitter can settle a little away from where the
  // shadow was dropped.
  int p = splitterBar_->x() + x;
  if (p < 16)
    p = 16;
  else if (p > width() - 25)
    p = width() - 25;
  splitterShadow_->move(p, splitterShadow_->y());
}

void DocumentView::splitterRelease() {
  double x = splitterShadow_->x();
  layoutAroundSplitter(x);
  panelWidth_ = width();
  // Read from the bar only after layoutAroundSplitter has brought it within its limits.
  // layoutPanels then places everything from this share, as do later resizes.
  treeShare_ = splitterBar_->x() / panelWidth_;
  splitterShadow_->hide();
  splitterDragging_ = false;
  layoutPanels();
}

void DocumentView::toggleTree() {
  if (!treeHidden_) {
    treeHidden_ = true;
    treeToggle_->setText(QStringLiteral(">"));
    treeHeader_->hide();
    tree_->hide();
    splitterShadow_->hide();
    splitterBar_->hide();
    // These left edges have to be set here, because layoutAroundSplitter leaves them alone while
    // the tree is hidden. The strip takes 1 to 26 and the list begins at 26. On showing the tree
    // again, layoutPanels sets them all from the splitter.
    SetLeft(list_, 26);
    SetLeft(tabStrip_, 1);
    SetWidth(list_, panelWidth_ - 26);
    SetWidth(editorPanel_, list_->width() - 7);
    SetLeft(editorPanel_, list_->x() + 7);
    SetLeft(editorNavigation_, list_->x() + 7);
    SetLeft(treeToggle_, 0);
    SetLeft(folderLabel_, treeToggle_->width());
    SetWidth(folderLabel_, panelWidth_ - folderLabel_->x());
  } else {
    treeToggle_->setText(QStringLiteral("X"));
    treeHidden_ = false;
    treeHeader_->show();
    tree_->show();
    splitterShadow_->hide();
    splitterBar_->show();
  }
  layoutPanels();
}

int DocumentView::currentTab() const { return tabStrip_->currentIndex(); }

void DocumentView::setCurrentTab(int tab) {
  // Switching tabs from code sends no tabClicked; that signal comes only from the click handler in
  // the constructor. The scroll bars are worked out on each switch to the editor because
  // layoutPanels skips them while the list is shown.
  tabStrip_->setCurrentIndex(tab);
  const bool editor = tab == 1;
  list_->setVisible(!editor);
  editorNavigation_->setVisible(editor);
  editorPanel_->setVisible(editor);
  if (editor) SizeEditorPanel();
}

void DocumentView::SizeEditorPanel() {
  // The editor's fixed size is measured from the panel's corner. In a view of 800 by 600 with the
  // panel at (283, 90) it ends at 797 and 505, so neither bar is needed; at a width of 700 the
  // panel starts at 253, the editor would end at 767, and the horizontal bar appears.
  const bool needH = editorPanel_->x() + kEditorWidth > width();
  const bool needV = editorPanel_->y() + kEditorHeight > height();
  if (!needH && !needV) {
    editorHScroll_->hide();
    editorVScroll_->hide();
    editorContent_->move(0, 0);
    editorClip_->setGeometry(0, 0, kEditorWidth, 483);
    return;
  }
  const int w = editorPanel_->width();
  const int h = editorPanel_->height();
  // Both bars are first laid out as if both were needed, leaving the corner free and the clip
  // smaller by their thickness. Below, a bar that is not needed is hidden, and the other bar and
  // the clip grow into its space.
  editorHScroll_->setGeometry(0, h - editorHScroll_->height(), w - editorVScroll_->width() + 1, editorHScroll_->height());
  editorVScroll_->setGeometry(w - editorVScroll_->width(), 0, editorVScroll_->width(), h - editorHScroll_->height() + 1);
  editorClip_->setGeometry(0, 0, std::max(0, w - editorVScroll_->width()), std::max(0, h - editorHScroll_->height()));
  // The range is the part of the editor that the clip leaves out: a panel 447 wide gives a clip of
  // 430 and a maximum of 514 - 430 = 84.
  editorHScroll_->setMaximum(qint16(kEditorWidth - editorClip_->width()));
  editorHScroll_->setSingleStep(10);
  editorHScroll_->setPageStep(50);
  editorVScroll_->setMaximum(kEditorHeight - editorClip_->height());
  editorVScroll_->setSingleStep(10);
  editorVScroll_->setPageStep(50);
  if (!needH) {
    editorVScroll_->resize(editorVScroll_->width(), editorVScroll_->height() + editorHScroll_->height());
    editorClip_->resize(editorClip_->width(), editorClip_->height() + editorHScroll_->height());
    // The content may still be shifted from a time when the bar was needed. Without the bar the
    // user could not bring it back, so it returns to 0 in this direction and keeps its place in
    // the other.
    editorContent_->move(0, editorContent_->y());
    editorHScroll_->hide();
  } else {
    editorHScroll_->show();
  }
  if (!needV) {
    editorHScroll_->resize(editorHScroll_->width() + editorVScroll_->width(), editorHScroll_->height());
    editorClip_->resize(editorClip_->width() + editorVScroll_->width(), editorClip_->height());
    editorContent_->move(editorContent_->x(), 0);
    editorVScroll_->hide();
  } else {
    editorVScroll_->show();
  }
}

}  // namespace zuv
