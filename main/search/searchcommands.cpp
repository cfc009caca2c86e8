/*
 * Keeps at most one search window in the MDI area, builds it on demand, and runs the modal folder
 * finder. In open() the source list is refilled before the caption is chosen, because the choice
 * is looked up in that list. The guarded pointers turn null when the window is deleted, which
 * makes the next open() build a new one.
 */
#include "searchcommands.h"

#include "folderfinderdialog.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace zuv {

SearchWindows::SearchWindows(Core& core, QMdiArea* area, SearchHost host, QObject* parent)
    : QObject(parent), core_(core), area_(area), host_(std::move(host)) {
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (sub && sub == sub_ && window_) window_->onActivated();
  });
}

SearchWindow* SearchWindows::open(const QString& caption) {
  if (!window_) {
    auto* w = new SearchWindow(core_, host_);
    QMdiSubWindow* sub = area_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(w->windowIcon());
    if (placeChild) {
      placeChild(sub);
    } else {
      // Three quarters of the work area at its corner, never beyond its edges.
      const QSize size = area_->viewport()->size();
      sub->resize(qMin(size.width(), qMax(700, size.width() * 3 / 4)),
                  qMin(size.height(), qMax(480, size.height() * 3 / 4)));
      sub->move(0, 0);
    }
    window_ = w;
    sub_ = sub;
  }
  window_->refreshSources();
  window_->chooseSource(caption);
  sub_->show();
  // Activating a subwindow that is already active emits no subWindowActivated, so the window is
  // told directly here; otherwise the constructor's connection tells it.
  if (area_->activeSubWindow() == sub_)
    window_->onActivated();
  else
    area_->setActiveSubWindow(sub_);
  return window_;
}

void ShowFolderFinder(Core& core, ChildWindow* active, QWidget* owner) {
  if (!active || active->isSearchWindow()) return;
  FolderFinderDialog finder(core, *active, owner);
  finder.exec();
}

}  // namespace zuv
