// The edit buffer's store of line pairs: every old line finds its own pair
// among many (equal hashes told apart by the bytes), lines stay where they
// were put while the table grows, and the write-back's filter hands each
// live pair out once.
#include "editor/linepairs.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

using namespace zuv;

namespace {

TEST(LinePairs, EveryOldLineFindsItsPairWhileTheTableGrows) {
  LinePairs st;
  std::vector<QByteArray> olds, news;
  for (int i = 0; i < 50000; ++i) {
    olds.push_back("old line " + QByteArray::number(i));
    news.push_back("new line " + QByteArray::number(i) + QByteArray(i % 7, 'x'));
    // The same hash for every tenth line: only the bytes tell them apart.
    const quint64 hash = i % 10 == 0 ? 42 : LineHash(olds.back());
    st.add(st.arena.add(olds.back()), st.arena.add(news.back()), hash);
  }
  EXPECT_EQ(st.live, 50000);
  for (int i = 0; i < 50000; ++i) {
    const quint64 hash = i % 10 == 0 ? 42 : LineHash(olds[size_t(i)]);
    const qint64 k = st.find(olds[size_t(i)], hash);
    ASSERT_EQ(k, i);
    ASSERT_EQ(st.pairs[size_t(k)].newLine(), news[size_t(i)]);
  }
  EXPECT_EQ(st.find("old line 50000", LineHash("old line 50000")), -1);
  st.kill(3);
  st.kill(3);
  EXPECT_EQ(st.live, 49999);
  st.setNew(3, st.arena.add("again"));
  EXPECT_EQ(st.live, 50000);
  EXPECT_EQ(st.pairs[3].newLine(), "again");
}

TEST(LinePairs, TheFilterHandsEachLivePairOutOnce) {
  LinePairs st;
  for (const char* l : {"a", "b", "c"}) st.add(st.arena.add(l), st.arena.add(QByteArray(l) + "!"), LineHash(l));
  st.kill(1);  // "b" is back to what the file holds
  PairFilter filter(st);
  EXPECT_EQ(filter.left(), 2);
  EXPECT_EQ(filter.find("b"), -1);
  EXPECT_EQ(filter.find("z"), -1);
  const qint64 a = filter.find("a");
  ASSERT_EQ(a, 0);
  EXPECT_EQ(filter.take(a).value(), "a!");
  EXPECT_FALSE(filter.take(a).has_value());  // a second line "a" keeps its bytes
  EXPECT_EQ(filter.left(), 1);
}

}  // namespace
