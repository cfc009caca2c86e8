// The order of all entries made ahead after a large catalog is opened never
// holds up a caller who needs another order: a column click (another column,
// or the same one reversed) and the name selection sort at once and stop it.
// Closing right after opening stops it and lets go of everything (also run
// under ThreadSanitizer).
#include "catalog/orderahead.h"

#include "catalog/catalogindex.h"
#include "catalog/entrydisplay.h"
#include "catalog/entrysort.h"
#include "parallel/threadpool.h"
#include "search/nameselection.h"
#include "settings/options.h"

#include "heldorderahead.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// Just large enough to be sorted ahead; stored against every column's order.
QByteArray LargeCatalog() {
  QList<QByteArray> entries;
  const int n = int(OrderAhead::kWorthMaking);
  entries.reserve(n);
  for (int i = n - 1; i >= 0; --i)
    entries << MakeEntry(i % 5 < 3 ? QStringLiteral("00000001") : QStringLiteral("00000002"),
                         {QStringLiteral("n%1.mp3").arg(i, 6, 10, QLatin1Char('0')),
                          QString::number((i * 7919) % 100003), QStringLiteral("/m")});
  return MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, entries);
}

// The order one plain sort on the calling thread gives.
std::vector<quint32> Reference(const CatalogSnapshot& s, int column, bool descending) {
  ThreadPool plain(0);
  ThreadPool::Use use(plain);
  return SortEntries(s, s.allEntries(), column, descending, Options());
}

class OrderAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.setFixedHelpers(7);
    file = fx.write(QStringLiteral("big.zuv"), LargeCatalog());
  }
  zuvtest::CoreFixture fx;
  QString file;
  ThreadPool pool{8};
  ThreadPool::Use use{pool};
};

struct Asker {
  const char* what;
  int column;
  bool descending;
  // The order the caller gets, as entry numbers.
  std::function<std::vector<quint32>(const std::shared_ptr<const CatalogSnapshot>&, int, bool)> sort;
};

void PrintTo(const Asker& a, std::ostream* os) { *os << a.what; }

std::vector<quint32> ByColumnClick(const std::shared_ptr<const CatalogSnapshot>& s, int column, bool descending) {
  return s->sorted(s->allEntries(), column, descending, Options());
}

std::vector<quint32> ByNameSelection(const std::shared_ptr<const CatalogSnapshot>& s, int column, bool descending) {
  const NameSelectionRows rows(s, s->allEntries(), Options());
  std::vector<quint32> out;
  for (quint32 p : rows.sortedPositions(rows.allPositions(), column, descending)) out.push_back(rows.entryOf(p));
  return out;
}

class AnotherOrder : public OrderAheadTest, public ::testing::WithParamInterface<Asker> {};

// The order by name is held at its start; the caller's sort must end while it
// is held, and the held one is told to stop. Asked for later, the order by
// name is made then.
TEST_P(AnotherOrder, IsMadeWithoutWaitingForTheOrderMadeAhead) {
  const Asker& a = GetParam();
  const auto s = CatalogSnapshot::load(file);
  ASSERT_TRUE(s);
  std::vector<quint32> got;
  {
    zuvtest::HeldOrderAhead held;
    OrderAhead ahead;
    ASSERT_TRUE(ahead.start(s, ColName, false, Options()));
    ASSERT_TRUE(held.reached());
    got = a.sort(s, a.column, a.descending);
    held.letGo();
    ahead.wait();
    EXPECT_TRUE(held.letGoByTest()) << a.what << ": waited for the order made ahead";
    EXPECT_TRUE(held.stopped()) << a.what << ": the order made ahead went on";
  }
  EXPECT_EQ(got, Reference(*s, a.column, a.descending)) << a.what;
  EXPECT_EQ(ByColumnClick(s, ColName, false), Reference(*s, ColName, false)) << a.what;
}

INSTANTIATE_TEST_SUITE_P(
    Askers, AnotherOrder,
    ::testing::Values(Asker{"AnotherColumn", ColSize, false, ByColumnClick},
                      Asker{"TheSameColumnReversed", ColName, true, ByColumnClick},
                      Asker{"NameSelectionByAnotherColumn", ColSize, true, ByNameSelection}),
    [](const ::testing::TestParamInfo<Asker>& info) { return std::string(info.param.what); });

// Asking for the order being made ahead waits for it rather than sorting
// twice, and gets it; asked for while nothing is made, it is made.
TEST_F(OrderAheadTest, TheSameOrderIsMadeOnce) {
  const auto s = CatalogSnapshot::load(file);
  ASSERT_TRUE(s);
  OrderAhead ahead;
  ASSERT_TRUE(ahead.start(s, ColSize, true, Options()));
  EXPECT_EQ(ByColumnClick(s, ColSize, true), Reference(*s, ColSize, true));
  ahead.wait();
  EXPECT_EQ(ByNameSelection(s, ColSize, true), Reference(*s, ColSize, true));
  // Small catalogs are not sorted ahead.
  const auto small = CatalogSnapshot::fromBytes(
      MakeCatalog({{"A\\", "", "10", "00000001"}}, {MakeEntry(QStringLiteral("00000001"), {QStringLiteral("x")})}));
  EXPECT_FALSE(ahead.start(small, ColName, false, Options()));
  EXPECT_FALSE(ahead.running());
}

// The window closes right after the catalog was opened: the order made
// ahead stops, a column click that came first still gets its order, and
// once the pool's threads let go of it the snapshot is gone.
TEST_F(OrderAheadTest, ClosingRightAfterOpeningStopsAndLetsGo) {
  for (const int threads : {1, 8}) {
    for (const bool clickFirst : {false, true}) {
      std::weak_ptr<const CatalogSnapshot> gone;
      {
        ThreadPool window(threads);
        ThreadPool::Use use(window);
        auto s = CatalogSnapshot::loadWhileCopying(file, fx.path(QStringLiteral("Document 1.tmp")));
        ASSERT_TRUE(s);
        gone = s;
        OrderAhead ahead;
        ASSERT_TRUE(ahead.start(s, ColName, false, Options()));
        if (clickFirst) {
          EXPECT_EQ(ByColumnClick(s, ColSize, false).size(), size_t(OrderAhead::kWorthMaking));
        }
        ReleaseInBackground(std::move(s));
        ahead.stop();
        EXPECT_FALSE(ahead.running());
      }
      EXPECT_TRUE(gone.expired()) << threads << " " << clickFirst;
    }
  }
}

}  // namespace
