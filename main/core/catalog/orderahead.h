#pragma once
#include "catalog/catalogindex.h"
#include "parallel/threadpool.h"
#include "settings/options.h"

#include <QtGlobal>

#include <memory>

namespace zuv {

// The order of all entries by the list's sort column, made on the pool right
// after a large catalog was read, so that showing many of its entries later
// only filters it. A column click meanwhile never waits for it: the snapshot
// stops an order made ahead when another one is asked for. Stopping (the
// window closes, another catalog is read) waits only until the sort notices.
class OrderAhead {
 public:
  // Fewer entries sort quickly enough when they are first shown.
  static constexpr quint32 kWorthMaking = 200000;

  OrderAhead() = default;
  ~OrderAhead() { stop(); }
  OrderAhead(const OrderAhead&) = delete;
  OrderAhead& operator=(const OrderAhead&) = delete;

  // Stops an order still being made, then starts making this one; false
  // (nothing started) for a small catalog, or without the memory to start.
  bool start(std::shared_ptr<const CatalogSnapshot> snapshot, int column, bool descending, const Options& options);
  // Stops the order being made and waits until the sort has let go.
  void stop() noexcept;
  // Waits until the order is made (benchmarks, tests).
  void wait() noexcept;
  // Started and neither waited for nor stopped since.
  bool running() const { return group_ != nullptr; }

 private:
  AbortFlag abort_;
  std::unique_ptr<TaskGroup> group_;
};

}  // namespace zuv
