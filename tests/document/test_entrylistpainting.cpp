// The entry list's report view paints selected cells from the list's own
// record of the selection instead of asking the selection model per cell.
// What it paints must not differ by a pixel from a table view configured the
// same way over the same model with the same selection, and the record must
// follow every change of the selection and of the rows.
#include "entrylistview.h"
#include "settings/columnlayouts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace zuv;

namespace {

// A flat table with rows that can be disabled or not selectable, and the
// row changes a list model makes: reset, removal, insertion, a move and a
// resort (layout change with the persistent indexes moved along).
class TableModel : public QAbstractTableModel {
 public:
  TableModel(int rows, int columns) : columns_(columns) {
    for (int r = 0; r < rows; ++r) ids_.push_back(r);
  }
  std::set<int> disabled, unselectable;  // by id

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ids_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole)
      return QStringLiteral("r%1 c%2 %3").arg(ids_[size_t(index.row())]).arg(index.column()).arg(QString(index.column() + 1, QChar('x')));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role == Qt::DisplayRole && o == Qt::Horizontal) return QStringLiteral("Col %1").arg(section);
    return QAbstractTableModel::headerData(section, o, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    const int id = ids_[size_t(index.row())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (disabled.count(id)) f &= ~Qt::ItemIsEnabled;
    if (unselectable.count(id)) f &= ~Qt::ItemIsSelectable;
    return f;
  }

  void reset(int rows) {
    beginResetModel();
    ids_.clear();
    for (int r = 0; r < rows; ++r) ids_.push_back(1000 + r);
    endResetModel();
  }
  void remove(int first, int count) {
    beginRemoveRows({}, first, first + count - 1);
    ids_.erase(ids_.begin() + first, ids_.begin() + first + count);
    endRemoveRows();
  }
  void insert(int at, int count) {
    beginInsertRows({}, at, at + count - 1);
    for (int k = 0; k < count; ++k) ids_.insert(ids_.begin() + at, 2000 + k);
    endInsertRows();
  }
  // Moves one row to just before `to`.
  void move(int from, int to) {
    beginMoveRows({}, from, from, {}, to);
    const int id = ids_[size_t(from)];
    ids_.erase(ids_.begin() + from);
    ids_.insert(ids_.begin() + (to > from ? to - 1 : to), id);
    endMoveRows();
  }
  // Reverses the rows, as a resort does.
  void reverse() {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::reverse(ids_.begin(), ids_.end());
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before) after.append(index(rowCount() - 1 - i.row(), i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

 private:
  int columns_;
  std::vector<int> ids_;
};

struct Look {
  const char* name;
  bool grid = false;
  bool alternate = false;
  bool focus = false;
  bool rtl = false;
  bool hover = false;
  bool scrolled = false;
  bool firstColumnOnly = false;  // the selection an icon view makes
  bool fullRowSelect = true;
  bool background = false;
  bool disabledView = false;
  Qt::PenStyle gridStyle = Qt::SolidLine;
  bool probe = false;  // cells painted by StateProbe
};

// Paints each cell in a colour made of the state it is given, so that a
// state the style draws no differently (hover, a disabled colour group)
// still shows.
class StateProbe : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int bits = int(option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver |
                                         QStyle::State_Enabled | QStyle::State_Active));
    const int alternate = option.features & QStyleOptionViewItem::Alternate ? 1 : 0;
    const uint key = qHash(bits) ^ (uint(alternate) << 3) ^ (uint(option.palette.currentColorGroup()) << 5);
    painter->fillRect(option.rect, QColor::fromRgb(QRgb(0xff000000u | (key * 2654435761u >> 8))));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
  }
};

void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

// Both views side by side in one window, with an edit box to take the focus.
class ListPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<TableModel>(40, 5);
    model->disabled = {6, 10};
    model->unselectable = {12};
    window = std::make_unique<QWidget>();
    auto* box = new QHBoxLayout(window.get());
    list = new EntryListView(window.get());
    list->setModel(model.get());
    list->setSortState(0, 0);
    plain = new QTableView(window.get());
    plain->setModel(model.get());
    edit = new QLineEdit(window.get());
    box->addWidget(list);
    box->addWidget(plain);
    box->addWidget(edit);
    list->setFixedSize(460, 360);
    plain->setFixedSize(460, 360);
  }

  QTableView* ours() const { return list->reportView(); }

  // The plain table takes the report view's configuration.
  void mirror() {
    QTableView* from = ours();
    plain->setItemDelegate(from->itemDelegate());
    plain->verticalHeader()->setVisible(from->verticalHeader()->isVisible());
    plain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    plain->verticalHeader()->setDefaultSectionSize(from->verticalHeader()->defaultSectionSize());
    plain->setShowGrid(from->showGrid());
    plain->setGridStyle(from->gridStyle());
    plain->setWordWrap(from->wordWrap());
    plain->setCornerButtonEnabled(from->isCornerButtonEnabled());
    plain->setSelectionMode(from->selectionMode());
    plain->setSelectionBehavior(from->selectionBehavior());
    plain->setAlternatingRowColors(from->alternatingRowColors());
    plain->setMouseTracking(from->hasMouseTracking());
    plain->viewport()->setAttribute(Qt::WA_Hover, from->viewport()->testAttribute(Qt::WA_Hover));
    plain->viewport()->setPalette(from->viewport()->palette());
    plain->setLayoutDirection(from->layoutDirection());
    plain->setEnabled(from->isEnabled());
    QHeaderView* h = plain->horizontalHeader();
    const QHeaderView* fh = from->horizontalHeader();
    h->setSectionsMovable(true);
    h->setHighlightSections(fh->highlightSections());
    h->setStretchLastSection(fh->stretchLastSection());
    h->setSortIndicatorShown(fh->isSortIndicatorShown());
    h->setSortIndicator(fh->sortIndicatorSection(), fh->sortIndicatorOrder());
    h->setDefaultAlignment(fh->defaultAlignment());
    for (int l = 0; l < fh->count(); ++l) {
      h->setSectionHidden(l, fh->isSectionHidden(l));
      h->resizeSection(l, fh->sectionSize(l));
    }
    for (int v = 0; v < fh->count(); ++v) {
      const int from_ = h->visualIndex(fh->logicalIndex(v));
      if (from_ != v) h->moveSection(from_, v);
    }
  }

  // The same operation on both selection models.
  void onBoth(const std::function<void(QItemSelectionModel*)>& f) {
    f(list->selectionModel());
    f(plain->selectionModel());
  }

  static QItemSelection Rows(const QAbstractItemModel* m, const QList<QPair<int, int>>& runs, int left, int right) {
    QItemSelection s;
    for (const auto& r : runs) s.append(QItemSelectionRange(m->index(r.first, left), m->index(r.second, right)));
    return s;
  }

  void activate() {
    window->show();
    window->activateWindow();
    for (int k = 0; k < 100 && !window->isActiveWindow(); ++k) QApplication::processEvents();
  }

  // Both views grabbed, each with the focus when the look asks for it.
  void expectSamePixels(const Look& look, const char* step) {
    QApplication::processEvents();
    QImage images[2];
    QTableView* views[2] = {ours(), plain};
    for (int k = 0; k < 2; ++k) {
      if (look.focus) {
        views[k]->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(views[k]->hasFocus()) << "the window could not take the focus";
      } else {
        edit->setFocus();
        QApplication::processEvents();
      }
      images[k] = views[k]->grab().toImage();
    }
    ASSERT_EQ(images[0].size(), images[1].size());
    const QImage a = images[0].convertToFormat(QImage::Format_ARGB32);
    const QImage b = images[1].convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) {
          if (!differing) first = QPoint(x, y);
          ++differing;
        }
    EXPECT_EQ(differing, 0) << look.name << ", " << step << ": first differing pixel at " << first.x() << ","
                            << first.y();
    if (differing) {
      a.save(QStringLiteral("/tmp/entrylistpainting-ours.png"));
      b.save(QStringLiteral("/tmp/entrylistpainting-plain.png"));
    }
  }

  // Every cell's selected state as the selection model tells it.
  void expectSameSelectedCells(const char* step) {
    for (int r = 0; r < model->rowCount(); ++r)
      for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex i = model->index(r, c);
        ASSERT_EQ(list->isCellSelected(i), list->selectionModel()->isSelected(i)) << step << ": row " << r << " column " << c;
      }
  }

  void applyLook(const Look& look) {
    ListLooks looks;
    looks.gridLines = look.grid;
    looks.fullRowSelect = look.fullRowSelect;
    looks.hotTracking = look.hover;
    looks.showBack = look.background;
    QPixmap picture;
    if (look.background) {
      picture = QPixmap(37, 23);
      picture.fill(QColor(200, 220, 140));
      QPainter p(&picture);
      p.setPen(Qt::darkMagenta);
      p.drawLine(0, 0, 36, 22);
    }
    list->setLooks(looks, picture);
    ours()->setGridStyle(look.gridStyle);
    ours()->setAlternatingRowColors(look.alternate);
    ours()->setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    if (look.disabledView) ours()->setEnabled(false);
    // Varied widths, a moved and a hidden column.
    QHeaderView* h = ours()->horizontalHeader();
    const int widths[] = {60, 85, 50, 70, 95};
    for (int c = 0; c < 5; ++c) h->resizeSection(c, widths[c]);
    h->moveSection(h->visualIndex(1), 4);
    h->setSectionHidden(3, true);
    if (look.probe) ours()->setItemDelegate(new StateProbe(ours()));
  }

  std::unique_ptr<TableModel> model;
  std::unique_ptr<QWidget> window;
  EntryListView* list = nullptr;
  QTableView* plain = nullptr;
  QLineEdit* edit = nullptr;
};

class PaintingTest : public ListPainting, public ::testing::WithParamInterface<Look> {};

TEST_P(PaintingTest, PaintsAsATableView) {
  const Look look = GetParam();
  applyLook(look);
  mirror();
  activate();
  const int right = look.firstColumnOnly ? 0 : model->columnCount() - 1;
  // Runs of one row and of several, a disabled and an unselectable row inside.
  const QItemSelection sel = Rows(model.get(), {{0, 2}, {5, 5}, {7, 7}, {9, 15}, {18, 18}, {30, 39}}, 0, right);
  onBoth([&](QItemSelectionModel* s) {
    s->select(sel, QItemSelectionModel::Select);
    s->setCurrentIndex(model->index(9, 2), QItemSelectionModel::NoUpdate);
  });
  if (look.scrolled) {
    for (QTableView* v : {ours(), plain}) {
      v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
      v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    }
  }
  if (look.hover) {
    for (QTableView* v : {ours(), plain}) {
      const QPoint at = v->visualRect(model->index(v->rowAt(60), 2)).center();
      QHoverEvent enter(QEvent::HoverEnter, at, v->viewport()->mapToGlobal(at), QPoint(-1, -1));
      QApplication::sendEvent(v->viewport(), &enter);
      QHoverEvent move(QEvent::HoverMove, at, v->viewport()->mapToGlobal(at), at);
      QApplication::sendEvent(v->viewport(), &move);
    }
  }
  expectSamePixels(look, "painted");
  expectSameSelectedCells("painted");
  // A part of the viewport only, as a scroll by a row repaints it.
  for (QTableView* v : {ours(), plain}) v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + (look.scrolled ? -1 : 1));
  expectSamePixels(look, "scrolled by a row");
}

const Look kLooks[] = {
    {"plain"},
    {"grid", true},
    {"alternating", false, true},
    {"grid_alternating", true, true},
    {"focus", false, false, true},
    {"focus_grid_alternating", true, true, true},
    {"right_to_left", false, false, false, true},
    {"right_to_left_grid_focus", true, true, true, true},
    {"hover", false, false, false, false, true},
    {"scrolled_to_the_end", true, false, true, false, false, true},
    {"right_to_left_scrolled", true, false, false, true, false, true},
    {"first_column_selected", false, false, true, false, false, false, true},
    {"first_column_marked", true, false, true, false, false, false, false, false},
    {"background_picture", true, true, false, false, false, false, false, true, true},
    {"disabled_view", true, false, false, false, false, false, false, true, false, true},
    {"dotted_grid", true, false, false, false, false, false, false, true, false, false, Qt::DotLine},
    {"states_probed", true, true, true, false, true, false, false, true, false, false, Qt::SolidLine, true},
    {"states_probed_right_to_left", false, true, true, true, true, true, true, true, false, false, Qt::SolidLine, true},
    {"states_probed_disabled_view", true, false, false, false, true, false, false, true, false, true, Qt::SolidLine, true},
};

INSTANTIATE_TEST_SUITE_P(Looks, PaintingTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& i) { return std::string(i.param.name); });

// The painted selection follows every change after it has been painted once.
struct Change {
  const char* name;
  std::function<void(TableModel&, const std::function<void(const std::function<void(QItemSelectionModel*)>&)>&)> apply;
};

class FollowingTest : public ListPainting, public ::testing::WithParamInterface<Change> {};

TEST_P(FollowingTest, PaintedSelectionFollowsTheChange) {
  const Look look{"following", true, false, true};
  applyLook(look);
  mirror();
  activate();
  const QItemSelection sel = Rows(model.get(), {{0, 2}, {5, 5}, {9, 15}, {17, 17}}, 0, model->columnCount() - 1);
  onBoth([&](QItemSelectionModel* s) {
    s->select(sel, QItemSelectionModel::Select);
    s->setCurrentIndex(model->index(9, 2), QItemSelectionModel::NoUpdate);
  });
  expectSamePixels(look, "before");
  GetParam().apply(*model, [this](const std::function<void(QItemSelectionModel*)>& f) { onBoth(f); });
  expectSamePixels(look, GetParam().name);
  expectSameSelectedCells(GetParam().name);
}

using Both = std::function<void(const std::function<void(QItemSelectionModel*)>&)>;

const Change kChanges[] = {
    {"selected_more", [](TableModel& m, const Both& both) {
       both([&](QItemSelectionModel* s) { s->select(QItemSelection(m.index(3, 0), m.index(4, 4)), QItemSelectionModel::Select); });
     }},
    {"deselected_part", [](TableModel& m, const Both& both) {
       both([&](QItemSelectionModel* s) {
         s->select(QItemSelection(m.index(10, 0), m.index(11, 0)), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
       });
     }},
    {"toggled", [](TableModel& m, const Both& both) {
       both([&](QItemSelectionModel* s) { s->select(QItemSelection(m.index(1, 0), m.index(6, 4)), QItemSelectionModel::Toggle); });
     }},
    {"selection_in_progress", [](TableModel& m, const Both& both) {
       // A mouse drag keeps its part apart until it ends.
       both([&](QItemSelectionModel* s) {
         s->select(QItemSelection(m.index(4, 0), m.index(12, 4)), QItemSelectionModel::Current | QItemSelectionModel::Toggle);
       });
     }},
    {"cleared", [](TableModel&, const Both& both) { both([](QItemSelectionModel* s) { s->clearSelection(); }); }},
    {"current_moved", [](TableModel& m, const Both& both) {
       both([&](QItemSelectionModel* s) { s->setCurrentIndex(m.index(3, 4), QItemSelectionModel::NoUpdate); });
     }},
    {"model_reset", [](TableModel& m, const Both&) { m.reset(30); }},
    {"selected_rows_removed", [](TableModel& m, const Both&) { m.remove(1, 5); }},
    // No selected row goes: the selection model says nothing, yet the
    // selected rows below move up.
    {"unselected_rows_removed", [](TableModel& m, const Both&) { m.remove(3, 2); }},
    {"rows_inserted", [](TableModel& m, const Both&) { m.insert(0, 3); }},
    {"row_moved", [](TableModel& m, const Both&) { m.move(12, 1); }},
    {"resorted", [](TableModel& m, const Both&) { m.reverse(); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, FollowingTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// Another model put on the list: its cells are read afresh.
TEST_F(ListPainting, AnotherModelIsReadAfresh) {
  list->selectRowIntervals({{0, 39}});
  EXPECT_TRUE(list->isCellSelected(model->index(20, 1)));
  TableModel other(40, 5);
  list->setModel(&other);
  EXPECT_FALSE(list->isCellSelected(other.index(20, 1)));
  EXPECT_FALSE(list->isCellSelected(model->index(20, 1))) << "a cell of a model the list no longer shows";
  list->selectRowIntervals({{20, 20}});
  EXPECT_TRUE(list->isCellSelected(other.index(20, 1)));
  list->setModel(model.get());
}

// Random rectangles selected, deselected and toggled: every cell answers as
// the selection model does (overlapping spans, partial rows, unselectable and
// disabled rows).
TEST_F(ListPainting, AnswersAsTheSelectionModelForRandomSelections) {
  TableModel m(120, 6);
  m.disabled = {3, 50, 51};
  m.unselectable = {7, 80};
  list->setModel(&m);
  QRandomGenerator rng(18);
  const QItemSelectionModel::SelectionFlags commands[] = {QItemSelectionModel::Select, QItemSelectionModel::Deselect,
                                                          QItemSelectionModel::Toggle,
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows};
  for (int round = 0; round < 60; ++round) {
    const int top = rng.bounded(120), bottom = std::min(119, top + rng.bounded(15));
    const int left = rng.bounded(6), right = std::min(5, left + rng.bounded(6));
    const auto command = commands[rng.bounded(4)] | (round % 7 == 6 ? QItemSelectionModel::Current : QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(QItemSelection(m.index(top, left), m.index(bottom, right)), command);
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.columnCount(); ++c)
        ASSERT_EQ(list->isCellSelected(m.index(r, c)), list->selectionModel()->isSelected(m.index(r, c)))
            << "round " << round << " row " << r << " column " << c;
  }
  list->setModel(model.get());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
