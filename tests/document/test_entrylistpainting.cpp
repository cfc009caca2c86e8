// The entry list's report view paints selected cells from the list's own
// record of the selection instead of asking the selection model per cell.
// What it paints must not differ by a pixel from a table view configured the
// same way over the same model with the same selection, and the record must
// follow every change of the selection and of the rows.
#include "entrylistview.h"
#include "patience.h"
#include "layouts/columnlayouts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHoverEvent>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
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
  // Ids start out equal to the row numbers and then travel with their rows, so text, icon and
  // flags show which row moved where.
  TableModel(int rows, int columns) : columns_(columns) {
    for (int r = 0; r < rows; ++r) ids_.push_back(r);
  }
  // Changing these sets emits no signal, so the fixture fills them before the views are first
  // painted. Being keyed by id, a mark follows its row through a move or a resort and vanishes
  // when a reset hands out other ids.
  std::set<int> disabled, unselectable;  // by id
  // Affects column 0 only and is not announced by dataChanged either.
  bool longNames = false;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ids_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // The hue steps by 37 degrees per id, wrapping at 360: id 6 gives 222 and id 10 gives 370 %
    // 360 = 10. Neighbouring rows thus differ in colour, and an icon painted for the wrong row
    // shows up in a pixel comparison.
    if (role == Qt::DecorationRole && index.column() == 0) {
      QPixmap icon(16, 16);
      icon.fill(QColor::fromHsv((ids_[size_t(index.row())] * 37) % 360, 200, 220));
      return QIcon(icon);
    }
    if (role == Qt::DisplayRole && longNames && index.column() == 0)
      return QStringLiteral("%1 - a name longer than any item of the icon styles is wide").arg(ids_[size_t(index.row())]);
    // The text names the id, not the current row, and ends in one x more than the column number,
    // so column 3 ends in "xxxx" and the columns differ in text width.
    if (role == Qt::DisplayRole)
      return QStringLiteral("r%1 c%2 %3").arg(ids_[size_t(index.row())]).arg(index.column()).arg(QString(index.column() + 1, QChar('x')));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role == Qt::DisplayRole && o == Qt::Horizontal) return QStringLiteral("Col %1").arg(section);
    return QAbstractTableModel::headerData(section, o, role);
  }
  // The column plays no part: a disabled or unselectable id marks its whole row.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    const int id = ids_[size_t(index.row())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (disabled.count(id)) f &= ~Qt::ItemIsEnabled;
    if (unselectable.count(id)) f &= ~Qt::ItemIsSelectable;
    return f;
  }

  // The ids begin at 1000, apart from those of the constructor, so sets filled with 6, 10 or 12
  // match nothing after a reset. A test that wants marked rows again has to name 1006 and the
  // like.
  void reset(int rows) {
    beginResetModel();
    ids_.clear();
    for (int r = 0; r < rows; ++r) ids_.push_back(1000 + r);
    endResetModel();
  }
  // Qt takes an inclusive last row, so remove(3, 2) announces rows 3 to 4. A count of at least 1
  // is needed, or the last row would lie before the first.
  void remove(int first, int count) {
    beginRemoveRows({}, first, first + count - 1);
    ids_.erase(ids_.begin() + first, ids_.begin() + first + count);
    endRemoveRows();
  }
  void insert(int at, int count) {
    beginInsertRows({}, at, at + count - 1);
    // Each id goes in at the same place and pushes the earlier ones down, so insert(0, 3) leaves
    // 2002, 2001, 2000 from the top.
    for (int k = 0; k < count; ++k) ids_.insert(ids_.begin() + at, 2000 + k);
    endInsertRows();
  }
  // Moves one row to just before `to`.
  void move(int from, int to) {
    // Both positions count the rows as they are before the move. Qt refuses a move onto the row
    // itself, so `to` must be neither `from` nor `from + 1`.
    beginMoveRows({}, from, from, {}, to);
    const int id = ids_[size_t(from)];
    ids_.erase(ids_.begin() + from);
    // Taking the row out shifts those below it up by one, so a downward move inserts one place
    // earlier: move(1, 12) puts the row at 11, while move(12, 1) puts it at 1.
    ids_.insert(ids_.begin() + (to > from ? to - 1 : to), id);
    endMoveRows();
  }
  // Reverses the rows, as a resort does.
  void reverse() {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::reverse(ids_.begin(), ids_.end());
    // The list is read after layoutAboutToBeChanged because listeners may create persistent
    // indexes while handling that signal. The persistent indexes still hold the old rows here,
    // although the ids are already reversed.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // A row's mirror image is the last row minus the row: with 40 rows, row 5 becomes 34. The
    // column stays.
    for (const QModelIndex& i : before) after.append(index(rowCount() - 1 - i.row(), i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

 private:
  int columns_;
  // The id of each row, by row number; its size is the row count.
  std::vector<int> ids_;
};

// The table of looks fills this struct by position, so a field inserted in the middle would shift
// the meaning of the entries there. New fields belong at the end, with a default.
struct Look {
  const char* name;
  bool grid = false;
  bool alternate = false;
  bool focus = false;
  bool rtl = false;
  bool hover = false;
  bool scrolled = false;
  bool firstColumnOnly = false;  // the selection an icon view makes
  // True unless told otherwise, so an entry that sets any later field by position has to repeat
  // it.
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
    // Only these five bits count; any other state bit may differ between the views without
    // changing the colour.
    const int bits = int(option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver |
                                         QStyle::State_Enabled | QStyle::State_Active));
    const int alternate = option.features & QStyleOptionViewItem::Alternate ? 1 : 0;
    // Selection state, alternation and colour group are mixed into one key. The product below
    // wraps at 32 bits and is shifted right by 8, which leaves 24 bits of colour under a full
    // alpha. The colours mean nothing in themselves; equal states just have to give equal colours
    // in both views.
    const uint key = qHash(bits) ^ (uint(alternate) << 3) ^ (uint(option.palette.currentColorGroup()) << 5);
    // Two thirds only: what the view drew beneath stays in sight.
    painter->fillRect(option.rect.adjusted(0, 0, -option.rect.width() / 3, 0),
                      QColor::fromRgb(QRgb(0xff000000u | (key * 2654435761u >> 8))));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
  }
};

// GoogleTest calls this to print a parameter in its messages, where it would otherwise dump the
// bytes of the struct.
void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

// Both views side by side in one window, with an edit box to take the focus.
class ListPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<TableModel>(40, 5);
    // Rows 10 and 12 lie inside the run 9 to 15 that the tests select, and row 6 lies between the
    // single rows 5 and 7.
    model->disabled = {6, 10};
    model->unselectable = {12};
    window = std::make_unique<QWidget>();
    auto* box = new QHBoxLayout(window.get());
    // The window is the parent of the three widgets and deletes them; the fixture keeps plain
    // pointers to them.
    list = new EntryListView(window.get());
    list->setModel(model.get());
    list->setSortState(0, 0);
    plain = new QTableView(window.get());
    plain->setModel(model.get());
    edit = new QLineEdit(window.get());
    box->addWidget(list);
    box->addWidget(plain);
    box->addWidget(edit);
    // Equal fixed sizes keep the layout from giving the two views different room, which the image
    // comparison relies on.
    list->setFixedSize(460, 360);
    plain->setFixedSize(460, 360);
  }

  QTableView* ours() const { return list->reportView(); }

  // The plain table takes the report view's configuration.
  void mirror() {
    // This copies the state of the moment, so it has to run after the looks are applied; a later
    // change to the report view does not reach the plain table.
    QTableView* from = ours();
    // A view does not own its delegate, so both tables can share one object and differences in
    // painting come from the views themselves.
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
    // The hover attribute sits on the viewport, not on the view, and is copied so that both
    // viewports treat the hover events sent by the tests alike.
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
    // The columns are put in order from the left. Moving a section to v shifts only those from v
    // onwards, so the places before it stay settled. For the order 0, 2, 3, 4, 1, column 2 goes to
    // place 1, then 3 to place 2, then 4 to place 3, and column 1 is left at the end.
    for (int v = 0; v < fh->count(); ++v) {
      const int from_ = h->visualIndex(fh->logicalIndex(v));
      if (from_ != v) h->moveSection(from_, v);
    }
  }

  // The same operation on both selection models.
  void onBoth(const std::function<void(QItemSelectionModel*)>& f) {
    // Each view has a selection model of its own over the shared model, so the function runs twice
    // and should act only on the selection model it is given.
    f(list->selectionModel());
    f(plain->selectionModel());
  }

  // Each pair holds the first and last row of a run, both inclusive, as are the columns: {{0, 2},
  // {5, 5}} makes two ranges covering four rows.
  static QItemSelection Rows(const QAbstractItemModel* m, const QList<QPair<int, int>>& runs, int left, int right) {
    QItemSelection s;
    for (const auto& r : runs) s.append(QItemSelectionRange(m->index(r.first, left), m->index(r.second, right)));
    return s;
  }

  // A widget gets the keyboard focus only in an active window, so this comes before any comparison
  // that asks for the focus.
  void activate() {
    window->show();
    window->activateWindow();
    zuvtest::EventsUntil([this] { return window->isActiveWindow(); });
  }

  // Both views grabbed, each with the focus when the look asks for it.
  void expectSamePixels(const Look& look, const char* step) { expectSamePixels(ours(), plain, look, step); }
  void expectSamePixels(QAbstractItemView* ourView, QAbstractItemView* plainView, const Look& look, const char* step) {
    QApplication::processEvents();
    QImage images[2];
    QAbstractItemView* views[2] = {ourView, plainView};
    // Only one widget can have the focus, so each view gets it just before its own grab. Without a
    // focus look the edit box holds it during both grabs, and neither view paints as focused.
    for (int k = 0; k < 2; ++k) {
      if (look.focus) {
        views[k]->setFocus();
        QApplication::processEvents();
        // A failed assertion leaves this helper only; the calling test carries on with its next
        // step.
        ASSERT_TRUE(views[k]->hasFocus()) << "the window could not take the focus";
      } else {
        edit->setFocus();
        QApplication::processEvents();
      }
      // The grab includes the headers and scroll bars, so those have to match as well.
      images[k] = views[k]->grab().toImage();
    }
    ASSERT_EQ(images[0].size(), images[1].size());
    // With one common format for both, differing storage of the same colour cannot count as a
    // difference.
    const QImage a = images[0].convertToFormat(QImage::Format_ARGB32);
    const QImage b = images[1].convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) {
          // The scan goes line by line, so this is the topmost differing pixel, and the leftmost
          // one on its line.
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
    // This also reaches the rows out of sight and the hidden column, which the pixel comparison
    // cannot see.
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
      // The picture's sides differ and its one line is a diagonal, so a background drawn from
      // another origin or turned round shows in the pixels.
      picture = QPixmap(37, 23);
      picture.fill(QColor(200, 220, 140));
      QPainter p(&picture);
      p.setPen(Qt::darkMagenta);
      p.drawLine(0, 0, 36, 22);
    }
    list->setLooks(looks, picture);
    // These go straight to the report view, after setLooks, so that nothing setLooks configures
    // can replace them.
    ours()->setGridStyle(look.gridStyle);
    ours()->setAlternatingRowColors(look.alternate);
    ours()->setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Only the inner table is disabled, not the list around it; mirror() then copies that to the
    // plain table.
    if (look.disabledView) ours()->setEnabled(false);
    // Varied widths, a moved and a hidden column.
    QHeaderView* h = ours()->horizontalHeader();
    // Widths go by logical column, so they stay with their columns when one is moved below.
    const int widths[] = {60, 85, 50, 70, 95};
    for (int c = 0; c < 5; ++c) h->resizeSection(c, widths[c]);
    // moveSection takes visual positions, hence the lookup. From the natural order this gives 0,
    // 2, 3, 4, 1, and with column 3 hidden 0, 2, 4, 1 are shown.
    h->moveSection(h->visualIndex(1), 4);
    h->setSectionHidden(3, true);
    // The table is the probe's parent and deletes it, since setItemDelegate does not take
    // ownership.
    if (look.probe) ours()->setItemDelegate(new StateProbe(ours()));
  }

  // Members are destroyed in reverse order, so the window and its views go before the model they
  // show.
  std::unique_ptr<TableModel> model;
  std::unique_ptr<QWidget> window;
  EntryListView* list = nullptr;
  QTableView* plain = nullptr;
  QLineEdit* edit = nullptr;
};

class PaintingTest : public ListPainting, public ::testing::WithParamInterface<Look> {};

TEST_P(PaintingTest, PaintsAsATableView) {
  const Look look = GetParam();
  // The order matters: the looks are set on the report view, mirrored to the plain table, and only
  // then is the window shown and activated.
  applyLook(look);
  mirror();
  activate();
  const int right = look.firstColumnOnly ? 0 : model->columnCount() - 1;
  // Runs of one row and of several, a disabled and an unselectable row inside.
  const QItemSelection sel = Rows(model.get(), {{0, 2}, {5, 5}, {7, 7}, {9, 15}, {18, 18}, {30, 39}}, 0, right);
  onBoth([&](QItemSelectionModel* s) {
    s->select(sel, QItemSelectionModel::Select);
    // NoUpdate moves the current cell without touching the selection. Row 9 starts a selected run
    // and column 2 stays visible in every look, so a focus look has a cell to mark.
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
      // The row is looked up after the scrolling, 60 pixels down the viewport, so the hovered cell
      // is in sight at either end of the table.
      const QPoint at = v->visualRect(model->index(v->rowAt(60), 2)).center();
      // The hover events are made by hand and sent to both viewports, since a real mouse could be
      // over only one of them.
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

// Values are given by field order. The name also ends up in the test's name, so it must be unique
// and made of letters, digits and underscores.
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
  // Gets the model and a function that runs an operation on both selection models. A change of the
  // rows needs only the model, because both views and their selection models hear its signals.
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
  // This comparison also makes the list paint once before the change, so a record that missed the
  // change would be out of date in the next one.
  expectSamePixels(look, "before");
  // The change tables stand outside the fixture and cannot call its protected onBoth, so it is
  // handed over in a lambda.
  GetParam().apply(*model, [this](const std::function<void(QItemSelectionModel*)>& f) { onBoth(f); });
  expectSamePixels(look, GetParam().name);
  expectSameSelectedCells(GetParam().name);
}

using Both = std::function<void(const std::function<void(QItemSelectionModel*)>&)>;

// Each change starts from rows 0-2, 5, 9-15 and 17 selected. Removing rows 1 to 5, for instance,
// takes 1, 2 and 5 with it and moves 9-15 up to 4-10 and 17 to 12. The row moved from 12 leaves
// the middle of one run and lands inside another.
const Change kChanges[] = {
    {"selected_more", [](TableModel& m, const Both& both) {
       // Rows 3 and 4 fill the gap between the runs 0-2 and 5, so separate ranges now touch.
       both([&](QItemSelectionModel* s) { s->select(QItemSelection(m.index(3, 0), m.index(4, 4)), QItemSelectionModel::Select); });
     }},
    {"deselected_part", [](TableModel& m, const Both& both) {
       both([&](QItemSelectionModel* s) {
         // The range names column 0 only; the Rows flag widens it to the full rows 10 and 11,
         // cutting the run 9-15 in two.
         s->select(QItemSelection(m.index(10, 0), m.index(11, 0)), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
       });
     }},
    {"toggled", [](TableModel& m, const Both& both) {
       // The range covers rows on both sides of the toggle: 1, 2 and 5 were selected, 3 and 4 were
       // not, and 6 is disabled.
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
       // Only the current cell moves, to an unselected row; the set of selected cells stays the
       // same, but the focus mark must leave row 9.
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
// The icon and list styles paint as a list view does.
struct IconLook {
  const char* name;
  int mode;  // 0 large icons, 1 small icons, 2 list
  bool focus = false;
  int scroll = 0;  // 0 at the start, 1 part of the way, 2 at the end
  bool rtl = false;
  bool probe = false;
  bool alternate = false;
  bool firstColumnOnly = false;
};
void PrintTo(const IconLook& l, std::ostream* os) { *os << l.name; }

class IconPaintingTest : public ListPainting, public ::testing::WithParamInterface<IconLook> {
 protected:
  // One and the same view serves large icons, small icons and list, so it is configured anew
  // whenever the mode changes.
  QListView* icons() const { return list->iconView(); }
  void mirrorIcons(QListView* to) { Mirror(icons(), to); }

 public:
  // A list view arranged as the list arranges its icon view.
  static void Mirror(QListView* from, QListView* to) {
    to->setItemDelegate(from->itemDelegate());
    to->setSelectionMode(from->selectionMode());
    to->setUniformItemSizes(from->uniformItemSizes());
    to->setLayoutMode(from->layoutMode());
    to->setBatchSize(from->batchSize());
    // A change of view mode gives QListView new defaults for properties such as flow, wrapping,
    // spacing and grid size where none were set; the calls that follow set these to the source's
    // values.
    to->setViewMode(from->viewMode());
    to->setIconSize(from->iconSize());
    to->setGridSize(from->gridSize());
    to->setFlow(from->flow());
    to->setWordWrap(from->wordWrap());
    to->setTextElideMode(from->textElideMode());
    to->setMovement(from->movement());
    to->setWrapping(from->isWrapping());
    to->setResizeMode(from->resizeMode());
    to->setSpacing(from->spacing());
    to->setAlternatingRowColors(from->alternatingRowColors());
    to->setMouseTracking(from->hasMouseTracking());
    to->viewport()->setAttribute(Qt::WA_Hover, from->viewport()->testAttribute(Qt::WA_Hover));
    to->viewport()->setPalette(from->viewport()->palette());
    to->setLayoutDirection(from->layoutDirection());
  }
};

TEST_P(IconPaintingTest, PaintsAsAListView) {
  const IconLook look = GetParam();
  // The reset gives out ids from 1000 up, so the disabled and unselectable rows are named again
  // below as 1006, 1010 and 1012.
  model->reset(300);
  model->longNames = true;
  model->disabled = {1006, 1010};
  model->unselectable = {1012};
  ListLooks looks;
  looks.hotTracking = true;
  list->setLooks(looks);
  // The mode is chosen before the icon view is adjusted and mirrored, so that the copy takes the
  // arrangement of this mode.
  list->setViewMode(look.mode);
  icons()->setAlternatingRowColors(look.alternate);
  icons()->setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
  if (look.probe) icons()->setItemDelegate(new StateProbe(icons()));
  auto* other = new QListView(window.get());
  other->setModel(model.get());
  other->setFixedSize(460, 360);
  // The list view takes the plain table's place in the layout; the table stays a hidden child of
  // the window.
  window->layout()->replaceWidget(plain, other);
  plain->hide();
  mirrorIcons(other);
  activate();
  QApplication::processEvents();
  const int right = look.firstColumnOnly ? 0 : model->columnCount() - 1;
  const QItemSelection sel =
      Rows(model.get(), {{0, 2}, {5, 5}, {7, 7}, {9, 15}, {18, 18}, {30, 39}, {60, 120}, {200, 200}, {260, 299}}, 0, right);
  // onBoth() would reach the plain table, which this test does not compare, so both selection
  // models are addressed directly.
  for (QItemSelectionModel* s : {list->selectionModel(), other->selectionModel()}) s->select(sel, QItemSelectionModel::Select);
  for (QListView* v : {icons(), other}) {
    // Depending on how the items flow, the view scrolls down or sideways; the bar that has a range
    // is taken.
    QScrollBar* bar = v->verticalScrollBar()->maximum() > 0 ? v->verticalScrollBar() : v->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the fixture fills more than the view";
    // A third of the way plus 7: a maximum of 900 gives 307. The odd offset makes it likelier that
    // items are cut at the edges.
    if (look.scroll == 1) bar->setValue(bar->maximum() / 3 + 7);
    if (look.scroll == 2) bar->setValue(bar->maximum());
  }
  QApplication::processEvents();
  // The current item and the one under the mouse in sight.
  QList<int> inSight;
  for (int r = 0; r < model->rowCount(); ++r)
    if (icons()->viewport()->rect().contains(icons()->visualRect(model->index(r, 0)))) inSight.append(r);
  // The item two past the middle is used below, so five are needed: with 5 the places are 2 and 4,
  // while with 4 the second would be 4, past the end.
  ASSERT_GT(inSight.size(), 4);
  const QModelIndex current = model->index(inSight[inSight.size() / 2], 0);
  const QModelIndex hovered = model->index(inSight[inSight.size() / 2 + 2], 0);
  for (QListView* v : {icons(), other}) {
    v->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    const QPoint at = v->visualRect(hovered).center();
    QHoverEvent enter(QEvent::HoverEnter, at, v->viewport()->mapToGlobal(at), QPoint(-1, -1));
    QApplication::sendEvent(v->viewport(), &enter);
  }
  // The comparison reads only the name and the focus of a look; the rest is already set on the
  // views.
  const Look asLook{look.name, false, false, look.focus};
  expectSamePixels(icons(), other, asLook, "painted");
  for (QListView* v : {icons(), other}) {
    QScrollBar* bar = v->verticalScrollBar()->maximum() > 0 ? v->verticalScrollBar() : v->horizontalScrollBar();
    // At the end the step goes backwards, because a bar at its maximum would ignore a step
    // forwards.
    bar->setValue(bar->value() + (look.scroll == 2 ? -3 : 3));
  }
  expectSamePixels(icons(), other, asLook, "scrolled a little");
}

const IconLook kIconLooks[] = {
    {"large_icons", 0},
    {"large_icons_focus_part_way", 0, true, 1},
    {"large_icons_at_the_end", 0, false, 2},
    {"large_icons_right_to_left_probed", 0, true, 1, true, true},
    {"small_icons", 1},
    {"small_icons_focus_part_way_probed", 1, true, 1, false, true},
    {"small_icons_at_the_end_alternating", 1, false, 2, false, false, true},
    {"small_icons_right_to_left_first_column", 1, true, 1, true, false, false, true},
    {"list", 2},
    {"list_focus_part_way_probed", 2, true, 1, false, true},
    {"list_at_the_end", 2, true, 2},
    {"list_right_to_left_probed", 2, true, 1, true, true},
    {"list_alternating_first_column_probed", 2, false, 1, false, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Styles, IconPaintingTest, ::testing::ValuesIn(kIconLooks),
                         [](const ::testing::TestParamInfo<IconLook>& i) { return std::string(i.param.name); });

// After a change of a large selection only what the views mark for
// repainting is painted again: what shows on screen (not a fresh rendering)
// must match the table and list views'.
TEST_F(ListPainting, RepaintsWhatTheSelectionChanged) {
  model->reset(400);
  model->longNames = true;
  auto* other = new QListView(window.get());
  other->setModel(model.get());
  other->setFixedSize(460, 360);
  window->layout()->addWidget(other);
  // Mode 3 is the report view, compared with the plain table; 1 and 0 use the icon view, compared
  // with the list view.
  for (int mode : {3, 1, 0}) {
    SCOPED_TRACE(mode);
    // The mode is set first, as currentView() is asked for the view of that mode.
    list->setViewMode(mode);
    QAbstractItemView* ourView = list->currentView();
    QAbstractItemView* plainView = plain;
    if (mode != 3) {
      IconPaintingTest::Mirror(list->iconView(), other);
      plainView = other;
    }
    plain->setVisible(mode == 3);
    other->setVisible(mode != 3);
    if (mode == 3) mirror();
    activate();
    // With the focus in the edit box, neither view draws a focus mark that the other lacks.
    edit->setFocus();
    // The previous mode's selection is dropped, and both views start half way down, with rows out
    // of sight above and below.
    for (QAbstractItemView* v : {ourView, plainView}) {
      v->selectionModel()->clearSelection();
      QScrollBar* bar = v->verticalScrollBar();
      bar->setValue(bar->maximum() / 2);
    }
    // Everything pending is painted now, so what the steps below repaint goes on top of a finished
    // picture.
    QApplication::processEvents();
    // Every third row, then every other one, then a few rows only.
    const QList<QList<QPair<int, int>>> steps = [] {
      QList<QPair<int, int>> third, second;
      // Rows 0, 3, 6 up to 399 make 134 separate ranges; the next line makes 200, from 1 to 399.
      for (int r = 0; r < 400; r += 3) third.append({r, r});
      for (int r = 1; r < 400; r += 2) second.append({r, r});
      return QList<QList<QPair<int, int>>>{third, second, {{190, 192}, {399, 399}}};
    }();
    for (int k = 0; k < steps.size(); ++k) {
      for (QAbstractItemView* v : {ourView, plainView}) {
        // No events run between clearing and selecting, so both changes are painted together in
        // the processEvents() below.
        v->selectionModel()->clearSelection();
        v->selectionModel()->select(Rows(model.get(), steps[k], 0, model->columnCount() - 1), QItemSelectionModel::Select);
      }
      QApplication::processEvents();
      // Grabbing the views themselves would paint them anew and hide an area that was never marked
      // for repainting.
      const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
      const QImage a = screen.copy(QRect(ourView->mapTo(window.get(), QPoint()), ourView->size()));
      const QImage b = screen.copy(QRect(plainView->mapTo(window.get(), QPoint()), plainView->size()));
      // Two null images compare equal, so a failed screen grab would otherwise pass unnoticed.
      ASSERT_FALSE(a.isNull());
      EXPECT_TRUE(a == b) << "step " << k;
      if (a != b) {
        a.save(QStringLiteral("/tmp/entrylistpainting-ours.png"));
        b.save(QStringLiteral("/tmp/entrylistpainting-plain.png"));
      }
    }
  }
}

TEST_F(ListPainting, AnotherModelIsReadAfresh) {
  list->selectRowIntervals({{0, 39}});
  EXPECT_TRUE(list->isCellSelected(model->index(20, 1)));
  // The same shape as the fixture's model, so row and column alone cannot tell their cells apart.
  TableModel other(40, 5);
  list->setModel(&other);
  EXPECT_FALSE(list->isCellSelected(other.index(20, 1)));
  EXPECT_FALSE(list->isCellSelected(model->index(20, 1))) << "a cell of a model the list no longer shows";
  list->selectRowIntervals({{20, 20}});
  EXPECT_TRUE(list->isCellSelected(other.index(20, 1)));
  // The other model is a local and ends with the test, so the list goes back to the fixture's
  // model first.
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
  // A fixed seed repeats the same sequence, so a failing round can be reproduced.
  QRandomGenerator rng(18);
  const QItemSelectionModel::SelectionFlags commands[] = {QItemSelectionModel::Select, QItemSelectionModel::Deselect,
                                                          QItemSelectionModel::Toggle,
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows};
  for (int round = 0; round < 60; ++round) {
    // Up to 15 rows, clamped to the last one: top 110 with 14 more would reach 124 and becomes
    // 119. The columns are clamped to 5 in the same way.
    const int top = rng.bounded(120), bottom = std::min(119, top + rng.bounded(15));
    const int left = rng.bounded(6), right = std::min(5, left + rng.bounded(6));
    // Rounds 6, 13, 20 and so on add Current, which updates the operation in progress instead of
    // starting a new one; NoUpdate is zero and adds nothing.
    const auto command = commands[rng.bounded(4)] | (round % 7 == 6 ? QItemSelectionModel::Current : QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(QItemSelection(m.index(top, left), m.index(bottom, right)), command);
    // Nothing is cleared between the rounds, so the operations pile up, and all 720 cells are
    // compared after each.
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.columnCount(); ++c)
        ASSERT_EQ(list->isCellSelected(m.index(r, c)), list->selectionModel()->isSelected(m.index(r, c)))
            << "round " << round << " row " << r << " column " << c;
  }
  // Restored before the local model goes out of scope.
  list->setModel(model.get());
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when QApplication is constructed, so the variable has to be set
  // before. A platform given from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Tests register themselves during static initialisation, so those defined below main() run too.
  return RUN_ALL_TESTS();
}

namespace {

// What a list view's item shows of its name: the text the style lays out in
// the item's cell, cut as the view cuts it.
QString ShownName(QListView* view, const QModelIndex& index) {
  // initStyleOption is protected; the using declaration makes it callable from this function.
  struct Options : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  } options;
  QStyleOptionViewItem opt;
  opt.initFrom(view->viewport());
  opt.font = view->font();
  opt.decorationSize = view->iconSize();
  // Icon mode puts the picture above centred text, list mode puts it to the left, and the room
  // left for the name depends on that.
  const bool icons = view->viewMode() == QListView::IconMode;
  opt.decorationPosition = icons ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
  opt.displayAlignment = icons ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
  opt.textElideMode = view->textElideMode();
  opt.rect = view->visualRect(index);
  // Adds the text and icon of the index to the option, which the style needs to work out the text
  // area.
  options.initStyleOption(&opt, index);
  if (view->wordWrap()) opt.features |= QStyleOptionViewItem::WrapText;
  // The area the style leaves for the name beside or below the icon. A name too wide for it comes
  // back as a marker that equals none of the names, or cut, depending on whether the view wraps.
  const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
  // Text that does not fit one line wraps (when the view wraps) or is cut.
  if (opt.fontMetrics.horizontalAdvance(opt.text) > text.width() && view->wordWrap())
    return QStringLiteral("<wrapped>");
  return opt.fontMetrics.elidedText(opt.text, view->textElideMode(), text.width());
}

// Large icons, small icons and list show each name whole where its cell has
// room for it, on one line; a name longer than a cell loses its middle, so
// that its start and its extension stay. A short first name once set the
// cell of every item: "big file.txt" read "big …".
TEST(IconStyles, NamesReadWholeWhereTheCellHasRoom) {
  const QStringList names = {"a.txt", "big file.txt", "notes.txt", "readme.txt", "02 - Second.mp3",
                             "Some Artist - A Rather Long Song Title (Live at the Hall, 1997).mp3"};
  // The checks pair row r with names[r], so a sort asked for by the list must not reorder the
  // rows. The model is also declared before the window and so outlives the views on it.
  struct Unsorted : QStandardItemModel {
    void sort(int, Qt::SortOrder) override {}  // rows stay in the order given
  } model;
  QPixmap icon(16, 16);
  icon.fill(Qt::darkYellow);
  for (const QString& n : names) model.appendRow(new QStandardItem(QIcon(icon), n));
  QWidget window;
  auto* box = new QHBoxLayout(&window);
  auto* list = new EntryListView(&window);
  box->addWidget(list);
  list->setModel(&model);
  window.resize(900, 500);
  window.show();
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode == 0 ? "large icons" : mode == 1 ? "small icons" : "list");
    list->setViewMode(mode);
    // Lets the view lay out its items for the new mode before their rectangles are read.
    QApplication::processEvents();
    QListView* v = list->iconView();
    // Stops one short of the end, as the last name is the one meant not to fit.
    for (int r = 0; r + 1 < names.size(); ++r) EXPECT_EQ(ShownName(v, model.index(r, 0)), names[r]);
    const QString longName = ShownName(v, model.index(int(names.size()) - 1, 0));
    // The three checks together ask for a cut in the middle: not the whole name, yet its start and
    // its extension are there. The marker for wrapped text fails them too.
    EXPECT_NE(longName, names.last());
    EXPECT_TRUE(longName.startsWith(QStringLiteral("Some"))) << longName.toStdString();
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".mp3"))) << longName.toStdString();
    // One line each: no cell is taller than another.
    EXPECT_EQ(v->visualRect(model.index(1, 0)).height(), v->visualRect(model.index(0, 0)).height());
  }
}

}  // namespace
