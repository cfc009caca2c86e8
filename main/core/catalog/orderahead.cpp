#include "catalog/orderahead.h"

#include <new>

namespace zuv {

bool OrderAhead::start(std::shared_ptr<const CatalogSnapshot> snapshot, int column, bool descending,
                       const Options& options) {
  stop();
  if (!snapshot || snapshot->entryCount() < kWorthMaking) return false;
  abort_.clear();
  try {
    group_ = std::make_unique<TaskGroup>(&abort_);
    group_->run([this, snapshot = std::move(snapshot), column, descending, options] {
      snapshot->prepareOrder(column, descending, options, &abort_);
    });
  } catch (const std::bad_alloc&) {
    stop();  // not made ahead: it is made when it is first needed
    return false;
  }
  return true;
}

void OrderAhead::stop() noexcept {
  if (!group_) return;
  abort_.raise();
  wait();
}

void OrderAhead::wait() noexcept {
  if (!group_) return;
  try {
    group_->wait();
  } catch (...) {
    // Not made ahead: it is made when it is first needed.
  }
  group_.reset();
}

}  // namespace zuv
