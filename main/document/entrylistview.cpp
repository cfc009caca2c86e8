#include "entrylistview.h"

#include "entrylistmodel.h"
#include "program/core.h"
#include "text/paths.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTableView>

#include <algorithm>

namespace zuv {

std::function<QPixmap()> ListBackgroundPicture;

namespace {

// Without full-row selection only the first column of a selected row is
// marked, as the report view of a list control does; with a background
// picture the cells leave it showing.
class EntryItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool fullRowSelect = true;
  bool transparentText = false;
  // The icon and list styles give every item the same cell; without it the
  // list view takes the first item's size for all, which cut longer names
  // to a few letters behind a short first one.
  QSize cell;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return cell.isValid() ? cell : QStyledItemDelegate::sizeHint(option, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    if (!fullRowSelect && index.column() > 0) opt.state &= ~QStyle::State_Selected;
    if (transparentText) opt.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, opt, index);
  }
};

QList<QPair<int, int>> Merge(QList<QPair<int, int>> v) {
  std::sort(v.begin(), v.end());
  QList<QPair<int, int>> out;
  for (const auto& r : v) {
    if (!out.isEmpty() && r.first <= out.back().second + 1)
      out.back().second = std::max(out.back().second, r.second);
    else
      out.append(r);
  }
  return out;
}

// What the two views share: a drag of rows goes to the list's owner, and
// items are painted with their selected state taken from the list's own
// record of the selection instead of from the selection model, whose answer
// costs a scan of every selected range: with a scattered selection of a long
// list one repaint took a second.
template <class View>
class ListPart : public View {
 public:
  explicit ListPart(EntryListView* list) : View(list), list_(list) {}

 protected:
  void startDrag(Qt::DropActions) override {
    if (list_->dragStarter) list_->dragStarter();
  }

  bool viewportEvent(QEvent* event) override {
    // The item under the mouse, followed as the view follows it.
    switch (event->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverMove:
        hover_ = this->indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
      case QEvent::HoverLeave:
        hover_ = QPersistentModelIndex();
        break;
      default:
        break;
    }
    return View::viewportEvent(event);
  }

  // Whether this view may paint from the list's record: it shows the list's
  // model with the list's selection.
  bool paintsFromList() const {
    return this->model() && this->model() == list_->model() && this->selectionModel() == list_->selectionModel() &&
           this->itemDelegate();
  }

  // The state of one item as the view gives it: selected, under the mouse,
  // disabled (with the disabled colours), the current one with the focus.
  void markItem(QStyleOptionViewItem& item, const QModelIndex& index, bool focusedCurrent) const {
    if (list_->isCellSelected(index)) item.state |= QStyle::State_Selected;
    if (index == hover_) item.state |= QStyle::State_MouseOver;
    if (item.state & QStyle::State_Enabled) {
      if (this->model()->flags(index) & Qt::ItemIsEnabled) {
        item.palette.setCurrentColorGroup(QPalette::Normal);
      } else {
        item.state &= ~QStyle::State_Enabled;
        item.palette.setCurrentColorGroup(QPalette::Disabled);
      }
    }
    if (focusedCurrent) item.state |= QStyle::State_HasFocus;
  }

  EntryListView* list_;
  QPersistentModelIndex hover_;
};

// The report view paints as a table view does, the list's way.
class ReportView : public ListPart<QTableView> {
 public:
  explicit ReportView(EntryListView* list) : ListPart(list) {}

 protected:
  // The changed rows in sight only: the table view works out a rectangle
  // for every range, which for a scattered selection of a long list took
  // longer than painting it.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    if (!model() || verticalHeader()->sectionsMoved()) return QTableView::visualRegionForSelection(selection);
    const int first = rowAt(0);
    if (first < 0) return QRegion();
    const int bottom = rowAt(viewport()->height() - 1);
    const int last = bottom < 0 ? model()->rowCount(rootIndex()) - 1 : bottom;
    QItemSelection inSight;
    for (const QItemSelectionRange& r : selection)
      if (r.bottom() >= first && r.top() <= last) inSight.append(r);
    return QTableView::visualRegionForSelection(inSight);
  }

  void paintEvent(QPaintEvent* event) override {
    // A drop indicator is drawn only by the table's own painting; the list
    // sets no spans and no cell widgets.
    if (!paintsFromList() || state() == DraggingState) {
      QTableView::paintEvent(event);
      return;
    }
    const QHeaderView* rowsHeader = verticalHeader();
    const QHeaderView* columnsHeader = horizontalHeader();
    if (rowsHeader->count() == 0 || columnsHeader->count() == 0) return;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool grid = showGrid();
    const int gridSize = grid ? 1 : 0;
    const bool rtl = isRightToLeft();
    const bool alternate = alternatingRowColors();
    const QRect area = event->region().boundingRect();
    const int viewWidth = viewport()->width();

    // The part of the viewport the table covers.
    const int tableBottom = rowsHeader->length() - rowsHeader->offset() - 1;
    const int tableWidth = columnsHeader->length() - columnsHeader->offset();
    const int tableLeft = rtl ? viewWidth - tableWidth : 0;
    const int tableRight = rtl ? viewWidth - 1 : tableWidth - 1;

    // Visual rows touched by the area.
    int firstRow = rowsHeader->visualIndexAt(std::max(area.top(), 0));
    int lastRow = rowsHeader->visualIndexAt(area.bottom());
    if (firstRow < 0) return;
    if (lastRow < 0) lastRow = rowsHeader->count() - 1;

    // Visible columns in visual order that meet the area: [logical, x, width].
    struct Column {
      int logical, x, width;
    };
    std::vector<Column> columns;
    for (int v = 0; v < columnsHeader->count(); ++v) {
      const int logical = columnsHeader->logicalIndex(v);
      if (columnsHeader->isSectionHidden(logical)) continue;
      const int x = columnViewportPosition(logical);
      const int width = columnWidth(logical);
      if (x + width <= area.left() || x > area.right()) continue;
      columns.push_back({logical, x, width});
    }

    QPainter painter(viewport());
    const QModelIndex root = rootIndex();
    const QModelIndex current = currentIndex();
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    for (int v = firstRow; v <= lastRow; ++v) {
      const int row = rowsHeader->logicalIndex(v);
      if (rowsHeader->isSectionHidden(row)) continue;
      const int y = rowViewportPosition(row);
      const int height = rowHeight(row) - gridSize;
      if (alternate) {
        if (v & 1)
          option.features |= QStyleOptionViewItem::Alternate;
        else
          option.features &= ~QStyleOptionViewItem::Alternate;
      }
      for (const Column& c : columns) {
        const QModelIndex index = model()->index(row, c.logical, root);
        if (!index.isValid()) continue;
        QStyleOptionViewItem cell(option);
        cell.state = state;
        cell.rect = QRect(c.x + (grid && rtl ? 1 : 0), y, c.width - gridSize, height);
        markItem(cell, index, focused && index == current);
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, cell, index);
      }
    }

    if (!grid) return;
    const QColor gridColor = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    painter.setPen(QPen(gridColor, 1, gridStyle()));
    const int left = std::max(area.left(), tableLeft);
    const int right = std::min(area.right(), tableRight);
    const int bottom = std::min(area.bottom(), tableBottom);
    // A line under each row and at the end of each column.
    for (int v = firstRow; v <= lastRow; ++v) {
      const int row = rowsHeader->logicalIndex(v);
      if (rowsHeader->isSectionHidden(row)) continue;
      const int y = rowViewportPosition(row) + rowHeight(row) - gridSize;
      painter.drawLine(left, y, right, y);
    }
    for (const Column& c : columns) {
      const int x = rtl ? c.x : c.x + c.width - gridSize;
      painter.drawLine(x, area.top(), x, bottom);
    }
  }
};

// The icon and list styles paint as a list view does, the list's way. The
// list lays its items out in lines (wrapping, uniform sizes, no free
// placement, no hidden rows), so the items in view are one run of rows,
// found by a binary search over their places.
class IconView : public ListPart<QListView> {
 public:
  explicit IconView(EntryListView* list) : ListPart(list) {}

 protected:
  // Only the list's own arrangement is searched; any other falls back to the
  // list view's own ways.
  bool ownLayout() const { return isWrapping() && uniformItemSizes() && movement() == Static; }

  // The run of rows [first, end) whose items may meet the area: lines run
  // across (one under the other) or down (side by side, from the right when
  // right to left); an item not laid out yet comes last.
  std::pair<int, int> rowsMeeting(const QRect& area) const {
    const QModelIndex root = rootIndex();
    const int column = modelColumn();
    const int rows = model()->rowCount(root);
    const bool across = flow() == LeftToRight;
    const bool rtl = isRightToLeft();
    auto before = [&](const QRect& r) {
      if (!r.isValid()) return false;
      if (across) return r.bottom() < area.top();
      return rtl ? r.left() > area.right() : r.right() < area.left();
    };
    auto beyond = [&](const QRect& r) {
      if (!r.isValid()) return true;
      if (across) return r.top() > area.bottom();
      return rtl ? r.right() < area.left() : r.left() > area.right();
    };
    auto place = [&](int row) { return visualRect(model()->index(row, column, root)); };
    int lo = 0, hi = rows;  // the first row not before the area
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (before(place(mid))) lo = mid + 1; else hi = mid;
    }
    const int first = lo;
    hi = rows;  // the first row beyond the area
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (beyond(place(mid))) hi = mid; else lo = mid + 1;
    }
    return {first, lo};
  }

  // The changed items in sight only: the list view works out a rectangle
  // for every selected item, which for a large selection took longer than
  // painting the list.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    if (!model() || !ownLayout()) return QListView::visualRegionForSelection(selection);
    const auto [first, end] = rowsMeeting(viewport()->rect());
    QItemSelection inSight;
    for (const QItemSelectionRange& r : selection)
      if (r.bottom() >= first && r.top() < end) inSight.append(r);
    return QListView::visualRegionForSelection(inSight);
  }

  void paintEvent(QPaintEvent* event) override {
    // The drop indicator and the selection rectangle are drawn only by the
    // list view's own painting.
    if (!paintsFromList() || !ownLayout() || state() == DraggingState ||
        (state() == DragSelectingState && isSelectionRectVisible())) {
      QListView::paintEvent(event);
      return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QModelIndex root = rootIndex();
    const int column = modelColumn();
    const auto [first, end] = rowsMeeting(area);
    const QModelIndex current = currentIndex();
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool editing = state() == EditingState;
    const QStyle::State state = option.state;
    for (int row = first; row < end; ++row) {
      const QModelIndex index = model()->index(row, column, root);
      QStyleOptionViewItem item(option);
      item.rect = visualRect(index);
      // Wrapped lines are never longer than the list is wide (high), so no
      // item rectangle needs shortening.
      if (!item.rect.intersects(area)) continue;
      item.state = state;
      const bool focusedCurrent = focused && index == current;
      markItem(item, index, focusedCurrent);
      if (focusedCurrent && editing) item.state |= QStyle::State_Editing;
      if (alternatingRowColors()) {
        // Only the alternate background comes from the view; the rest is the
        // delegate's.
        item.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
        QStyleOptionViewItem background(item);
        background.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &background, &painter, this);
      }
      itemDelegateForIndex(index)->paint(&painter, item, index);
    }
  }
};

}  // namespace

void SelectedCells::assign(const QItemSelection& selection) {
  spans_.clear();
  for (const QItemSelectionRange& r : selection) {
    if (!r.isValid()) continue;
    const int left = r.left(), right = r.right();
    auto span = std::find_if(spans_.begin(), spans_.end(), [&](const Span& s) { return s.left == left && s.right == right; });
    if (span == spans_.end()) span = spans_.insert(spans_.end(), Span{left, right, {}});
    span->rows.append({r.top(), r.bottom()});
  }
  for (Span& s : spans_) s.rows = Merge(std::move(s.rows));
}

bool SelectedCells::contains(int row, int column) const {
  for (const Span& s : spans_) {
    if (column < s.left || column > s.right) continue;
    // The first interval ending at or after the row.
    auto it = std::lower_bound(s.rows.begin(), s.rows.end(), row,
                               [](const QPair<int, int>& iv, int r) { return iv.second < r; });
    if (it != s.rows.end() && it->first <= row) return true;
  }
  return false;
}

EntryListView::EntryListView(QWidget* parent) : QWidget(parent) {
  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  // A table: it keeps no structure per row, so a million rows cost little.
  report_ = new ReportView(this);
  report_->setObjectName(QStringLiteral("ListView1"));
  report_->verticalHeader()->hide();
  report_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  report_->verticalHeader()->setDefaultSectionSize(report_->fontMetrics().height() + 4);
  report_->setShowGrid(false);
  report_->setWordWrap(false);
  report_->setCornerButtonEnabled(false);
  report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  report_->setSelectionBehavior(QAbstractItemView::SelectRows);
  report_->setSortingEnabled(false);
  report_->setDragEnabled(true);
  report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  report_->setItemDelegate(new EntryItemDelegate(report_));
  report_->horizontalHeader()->setSectionsMovable(true);
  report_->horizontalHeader()->setSectionsClickable(true);
  report_->horizontalHeader()->setHighlightSections(false);
  report_->horizontalHeader()->setStretchLastSection(false);
  report_->horizontalHeader()->setSortIndicatorShown(true);
  report_->horizontalHeader()->setDefaultSectionSize(100);
  report_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(report_->horizontalHeader(), &QHeaderView::sectionClicked, this, &EntryListView::headerClicked);

  icons_ = new IconView(this);
  icons_->setObjectName(QStringLiteral("ListView1Icons"));
  icons_->setUniformItemSizes(true);
  icons_->setLayoutMode(QListView::Batched);
  icons_->setBatchSize(2000);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Whole rows, as the report view selects them: an item chosen among the
  // icons is still fully selected in the report, and taking it off with
  // Control takes off the whole row.
  icons_->setSelectionBehavior(QAbstractItemView::SelectRows);
  icons_->setDragEnabled(true);
  icons_->setItemDelegate(new EntryItemDelegate(icons_));

  stack->addWidget(report_);
  stack->addWidget(icons_);
  stack->setCurrentWidget(report_);

  hoverTimer_ = new QTimer(this);
  hoverTimer_->setSingleShot(true);
  hoverTimer_->setInterval(400);
  connect(hoverTimer_, &QTimer::timeout, this, [this] {
    QAbstractItemView* v = currentView();
    const QModelIndex i = v->indexAt(hoverPos_);
    if (!i.isValid() || !selection_) return;
    selection_->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)})
    v->viewport()->installEventFilter(this);
}

void EntryListView::setModel(QAbstractItemModel* model) {
  for (const QMetaObject::Connection& c : watch_) disconnect(c);
  watch_.clear();
  forgetSelectedCells();
  model_ = model;
  report_->setModel(model);
  selection_ = report_->selectionModel();
  icons_->setModel(model);
  QItemSelectionModel* own = icons_->selectionModel();
  icons_->setSelectionModel(selection_);
  if (own != selection_) delete own;
  // The selected cells are taken again after any change of the selection or
  // of the rows and columns its ranges point at.
  if (selection_)
    watch_.append(connect(selection_, &QItemSelectionModel::selectionChanged, this, &EntryListView::forgetSelectedCells));
  if (model_) {
    for (auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
      watch_.append(connect(model_, signal, this, &EntryListView::forgetSelectedCells));
    for (auto signal : {&QAbstractItemModel::layoutAboutToBeChanged, &QAbstractItemModel::layoutChanged})
      watch_.append(connect(model_, signal, this, &EntryListView::forgetSelectedCells));
    for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
                        &QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsInserted,
                        &QAbstractItemModel::columnsAboutToBeRemoved, &QAbstractItemModel::columnsRemoved})
      watch_.append(connect(model_, signal, this, &EntryListView::forgetSelectedCells));
    for (auto signal : {&QAbstractItemModel::rowsAboutToBeMoved, &QAbstractItemModel::rowsMoved,
                        &QAbstractItemModel::columnsAboutToBeMoved, &QAbstractItemModel::columnsMoved})
      watch_.append(connect(model_, signal, this, &EntryListView::forgetSelectedCells));
  }
  applySort();
}

QHeaderView* EntryListView::header() const { return report_->horizontalHeader(); }

QAbstractItemView* EntryListView::currentView() const {
  return viewMode_ == 3 ? static_cast<QAbstractItemView*>(report_) : static_cast<QAbstractItemView*>(icons_);
}

void EntryListView::setViewMode(int mode) {
  if (mode < 0 || mode > 3) mode = 3;
  viewMode_ = mode;
  auto* stack = static_cast<QStackedLayout*>(layout());
  if (mode == 3) {
    stack->setCurrentWidget(report_);
    return;
  }
  // The list view's own view mode and movement switch dragging and dropping
  // with them; the list's owner decides on those.
  const bool drops = icons_->viewport()->acceptDrops();
  // Every item gets a cell with room for a usual file name on one line
  // ("02 - Second.mp3" and more); a longer name loses its middle, so that
  // its start and its extension stay readable.
  const QFontMetrics fm = icons_->fontMetrics();
  const int line = fm.height();
  // Widths of names as they often are, with the item's margins around them.
  const auto room = [&fm](const char* usual) { return fm.horizontalAdvance(QLatin1String(usual)) + 16; };
  QSize cell;
  if (mode == 0) {
    icons_->setViewMode(QListView::IconMode);
    icons_->setIconSize(QSize(32, 32));
    cell = QSize(std::max(96, room("00 - A Song Title.mp3")), 32 + line + 16);
    icons_->setFlow(QListView::LeftToRight);
  } else {
    icons_->setViewMode(QListView::ListMode);
    icons_->setIconSize(QSize(16, 16));
    cell = QSize(16 + (mode == 1 ? room("00 - A Longer Song Title.mp3") : room("Artist - A Longer Song Title.mp3")),
                 std::max(16, line) + 4);
    icons_->setFlow(mode == 1 ? QListView::LeftToRight : QListView::TopToBottom);
  }
  icons_->setGridSize(cell);
  if (auto* d = dynamic_cast<EntryItemDelegate*>(icons_->itemDelegate())) d->cell = cell;
  icons_->setWordWrap(false);
  icons_->setTextElideMode(Qt::ElideMiddle);
  // Items stay where the layout puts them: free placement would keep a
  // position per item.
  icons_->setMovement(QListView::Static);
  icons_->setDragEnabled(true);
  icons_->viewport()->setAcceptDrops(drops);
  icons_->setWrapping(true);
  icons_->setResizeMode(QListView::Adjust);
  stack->setCurrentWidget(icons_);
}

void EntryListView::setSortState(int key, int order) {
  if (model_ && (key < 0 || key >= model_->columnCount())) return;
  const bool changed = key != sortKey_ || (order ? 1 : 0) != sortOrder_;
  sortKey_ = key;
  sortOrder_ = order ? 1 : 0;
  if (changed) Q_EMIT sortStateChanged(sortKey_, sortOrder_);
  applySort();
}

void EntryListView::headerClicked(int logicalIndex) {
  if (logicalIndex != sortKey_)
    setSortState(logicalIndex, sortOrder_);
  else
    setSortState(sortKey_, sortOrder_ == 0 ? 1 : 0);
}

void EntryListView::applySort() {
  report_->horizontalHeader()->setSortIndicator(sortKey_, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (!model_) return;
  auto* entries = qobject_cast<EntryListModel*>(model_);
  if (!entries || !hasSelectedRow()) {
    model_->sort(sortKey_, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    return;
  }
  // The selection follows its entries as intervals of rows, not as one
  // tracked index per selected row.
  std::vector<quint32> selected;
  for (const auto& iv : selectedRowIntervals())
    for (int r = iv.first; r <= iv.second; ++r) selected.push_back(entries->entryOf(r));
  const QModelIndex current = selection_->currentIndex();
  const qint64 currentEntry = current.isValid() ? qint64(entries->entryOf(current.row())) : -1;
  selection_->clear();
  entries->setSort(sortKey_, sortOrder_);
  std::vector<int> rowOf(entries->snapshot() ? entries->snapshot()->entryCount() : 0, -1);
  for (int r = 0; r < entries->rowCount(); ++r) rowOf[entries->entryOf(r)] = r;
  QList<QPair<int, int>> rows;
  rows.reserve(qsizetype(selected.size()));
  for (quint32 e : selected)
    if (rowOf[e] >= 0) rows.append({rowOf[e], rowOf[e]});
  selectRowIntervals(Merge(rows));
  if (currentEntry >= 0 && rowOf[size_t(currentEntry)] >= 0)
    selection_->setCurrentIndex(model_->index(rowOf[size_t(currentEntry)], 0), QItemSelectionModel::NoUpdate);
}

void EntryListView::setLooks(const ListLooks& looks, const QPixmap& background) {
  looks_ = looks;
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
    auto* d = static_cast<EntryItemDelegate*>(v->itemDelegate());
    d->fullRowSelect = looks.fullRowSelect;
    d->transparentText = looks.showBack && !background.isNull();
    v->setMouseTracking(looks.hotTracking || looks.hoverSelection);
    v->viewport()->setAttribute(Qt::WA_Hover, looks.hotTracking);
    QPalette pal = v->viewport()->palette();
    pal.setBrush(QPalette::Base, (looks.showBack && !background.isNull()) ? QBrush(background)
                                                                         : v->style()->standardPalette().brush(QPalette::Base));
    v->viewport()->setPalette(pal);
    v->viewport()->update();
  }
  report_->setShowGrid(looks.gridLines);
}

ColumnState EntryListView::columnState() const {
  ColumnState s;
  const QHeaderView* h = report_->horizontalHeader();
  for (int v = 0; v < h->count(); ++v) s.order.append(h->logicalIndex(v));
  for (int l = 0; l < h->count(); ++l) s.widths.append(h->isSectionHidden(l) ? 0 : h->sectionSize(l));
  s.sortKey = sortKey_;
  s.sortOrder = sortOrder_;
  return s;
}

void EntryListView::setColumnState(const ColumnState& state) {
  QHeaderView* h = report_->horizontalHeader();
  const int n = std::min<int>(h->count(), int(state.widths.size()));
  for (int l = 0; l < n; ++l) {
    const int w = state.widths[l];
    h->setSectionHidden(l, w <= 0);
    if (w > 0) h->resizeSection(l, w);
  }
  for (int v = 0; v < std::min<int>(h->count(), int(state.order.size())); ++v) {
    const int from = h->visualIndex(state.order[v]);
    if (from >= 0 && from != v) h->moveSection(from, v);
  }
  setSortState(state.sortKey, state.sortOrder);
}

int EntryListView::rowCount() const { return model_ ? model_->rowCount() : 0; }

QList<QPair<int, int>> EntryListView::selectedRowIntervals() const {
  QList<QPair<int, int>> v;
  if (!selection_) return v;
  for (const QItemSelectionRange& r : selection_->selection()) v.append({r.top(), r.bottom()});
  return Merge(v);
}

qint64 EntryListView::selectedRowCount() const {
  qint64 n = 0;
  for (const auto& iv : selectedRowIntervals()) n += iv.second - iv.first + 1;
  return n;
}

bool EntryListView::hasSelectedRow() const { return selection_ && selection_->hasSelection(); }

void EntryListView::selectRowIntervals(const QList<QPair<int, int>>& intervals) {
  if (!selection_ || !model_) return;
  QItemSelection sel;
  const int lastColumn = std::max(0, model_->columnCount() - 1);
  for (const auto& iv : intervals) sel.append(QItemSelectionRange(model_->index(iv.first, 0), model_->index(iv.second, lastColumn)));
  // Unselect all, then select: replacing a selection in one step has the
  // selection model compare every old range with every new one, which never
  // ends for two scattered selections of a long list.
  selection_->clearSelection();
  selection_->select(sel, QItemSelectionModel::Select);
}

void EntryListView::selectAllRows() {
  const int n = rowCount();
  if (n > 0) selectRowIntervals({{0, n - 1}});
}

void EntryListView::invertRowSelection() {
  const int n = rowCount();
  QList<QPair<int, int>> inverse;
  int next = 0;
  for (const auto& iv : selectedRowIntervals()) {
    if (iv.first > next) inverse.append({next, iv.first - 1});
    next = iv.second + 1;
  }
  if (next < n) inverse.append({next, n - 1});
  if (inverse.isEmpty())
    selection_->clearSelection();
  else
    selectRowIntervals(inverse);
}

bool EntryListView::isCellSelected(const QModelIndex& index) const {
  if (!selection_ || !model_ || index.model() != model_ || !index.isValid()) return false;
  if (!cellsTaken_) {
    cells_.assign(selection_->selection());
    cellsTaken_ = true;
  }
  if (!cells_.contains(index.row(), index.column())) return false;
  // As the selection model: only a selectable, enabled item counts.
  const Qt::ItemFlags flags = model_->flags(index);
  return (flags & Qt::ItemIsSelectable) && (flags & Qt::ItemIsEnabled);
}

bool EntryListView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && looks_.hoverSelection) {
    hoverPos_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    hoverTimer_->start();
  } else if (event->type() == QEvent::Leave) {
    hoverTimer_->stop();
  }
  return QWidget::eventFilter(watched, event);
}

// --- list looks and layouts ------------------------------------------------

void ApplyListViewOptions(EntryListView& list, const Core& core) {
  const ListLooks looks = ReadListLooks(core.ini());
  QPixmap picture;
  if (looks.showBack && ListBackgroundPicture) picture = ListBackgroundPicture();
  ListLooks keep = looks;
  keep.view = list.viewMode();
  list.setLooks(keep, picture);
}

void ApplyListStyle(EntryListView& list, const Core& core) {
  list.setViewMode(ReadListLooks(core.ini()).view);
}

void FitResultColumns(EntryListView& list, int nameColumn, int sizeColumn, int folderColumn, int pathColumn) {
  QTableView* table = list.reportView();
  QHeaderView* header = table->horizontalHeader();
  // What an item with that text (and, for names, an icon) takes, as the
  // list's items are measured.
  auto needs = [table](const QString& sample, bool icon) {
    QStyleOptionViewItem opt;
    opt.initFrom(table);
    opt.font = table->font();
    opt.fontMetrics = table->fontMetrics();
    opt.text = sample;
    opt.features = QStyleOptionViewItem::HasDisplay;
    if (icon) {
      opt.features |= QStyleOptionViewItem::HasDecoration;
      opt.decorationSize = table->iconSize().isValid() ? table->iconSize() : QSize(16, 16);
    }
    const QSize s = table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), table);
    // The grid line and a little air after the text.
    return s.width() + 8;
  };
  const struct {
    int column;
    const char* sample;
    bool icon;
  } columns[] = {{nameColumn, kTypicalFileName, true},
                 {sizeColumn, kTypicalSize, false},
                 {folderColumn, kTypicalFolderPath, false},
                 {pathColumn, kTypicalPath, false}};
  for (const auto& c : columns) {
    if (c.column < 0 || c.column >= header->count() || header->isSectionHidden(c.column)) continue;
    const int width = needs(QString::fromLatin1(c.sample), c.icon);
    if (header->sectionSize(c.column) < width) header->resizeSection(c.column, width);
  }
}

bool LoadColumnLayout(EntryListView& list, const Core& core, const QString& name, bool searchList) {
  const QString bad = CheckLayoutName(name);
  if (!bad.isEmpty()) {
    core.prompter().tell(QStringLiteral("Error"), QStringLiteral("The column layout was not applied: %1").arg(bad),
                         MsgIcon::Exclamation);
    return false;
  }
  const QString path = LayoutFilePath(core, name);
  if (!FileExists(path)) return false;
  ColumnLayout layout;
  QString why;
  if (!ReadColumnLayout(path, layout, &why)) {
    // Every document window loads the default layout: a damaged file is told
    // once, and again only after it has changed.
    const QFileInfo fi(path);
    const QString key = QStringLiteral("layout|%1|%2|%3")
                            .arg(fi.absoluteFilePath())
                            .arg(fi.size())
                            .arg(fi.lastModified().toMSecsSinceEpoch());
    if (core.firstReport(key))
      core.prompter().tell(QStringLiteral("Error"),
                           QStringLiteral("The column layout \"%1\" was not applied: %2.").arg(name, why),
                           MsgIcon::Exclamation);
    return false;
  }
  // Hidden while the columns move; afterwards as it was.
  const bool wasHidden = list.isHidden();
  list.setHidden(true);
  list.setColumnState(ApplyColumnLayout(list.columnState(), layout, searchList));
  list.setHidden(wasHidden);
  return true;
}

bool SaveColumnLayout(EntryListView& list, const Core& core, const QString& name, bool searchList,
                      const std::function<void()>& afterSave) {
  if (!SaveColumnLayoutFile(core, name, CaptureColumnLayout(list.columnState(), searchList))) return false;
  if (afterSave) afterSave();
  return true;
}

}  // namespace zuv
