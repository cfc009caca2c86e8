/*
 * Keeps check boxes in neighbouring rows apart by giving the view a delegate that raises the
 * height of such rows.
 */
#include "checkboxrows.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyledItemDelegate>

namespace zuv {

namespace {

// Room above and below a check box, in pixels.
constexpr int kCheckBoxMargin = 2;

class CheckBoxRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(Qt::CheckStateRole).isValid()) return size;
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : nullptr;
    if (!style) return size;
    const int box = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, view);
    // A box of 16 pixels needs 16 + 2 * 2 = 20, so a row of 17 grows to 20 and one of 24 stays.
    size.setHeight(qMax(size.height(), box + 2 * kCheckBoxMargin));
    return size;
  }
};

}  // namespace

void FitRowsToCheckBoxes(QAbstractItemView* view) {
  if (!view) return;
  // The view does not own its delegate; the parent passed here gets it deleted.
  view->setItemDelegate(new CheckBoxRowDelegate(view));
}

}  // namespace zuv
