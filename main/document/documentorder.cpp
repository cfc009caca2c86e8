#include "documentview.h"

#include "entrylistview.h"

// The order of all entries of a large catalog, made in the background once
// the first list is shown, so that listing many entries later only filters it.

namespace zuv {

void DocumentView::stopPreparing() { orderAhead_.stop(); }

void DocumentView::waitForPreparedOrder() { orderAhead_.wait(); }

void DocumentView::prepareOrderAhead(const std::shared_ptr<const CatalogSnapshot>& snapshot) {
  orderAhead_.start(snapshot, list_->sortKey(), list_->sortOrder() == 1, core_.options);
}

}  // namespace zuv
