// The name selection's filter shape: the selection by position, its three
// actions and the criteria on shown texts.
#include "search/selfiltering.h"
#include "catalog/catalogindex.h"
#include "catalog/entrydisplay.h"
#include "search/nameselection.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace zuv;
using namespace zuvtest;

namespace {

using Row = std::array<QString, 23>;  // columns 1..22 (0 unused)

Row MakeRow(const QString& name, const QString& size, const QString& genre = QString()) {
  Row r;
  r[1] = name;
  r[2] = size;
  r[5] = QStringLiteral("No");
  r[12] = genre;
  r[19] = QStringLiteral("n/a");
  return r;
}

std::vector<quint32> Positions(const SelectionSet& s) { return s.positions(); }

class SelFilteringTest : public ::testing::Test {
 protected:
  // Four rows as an entry list shows them.
  std::vector<Row> rows = {MakeRow("Track01.MP3", "000 000 004 000", "Rock"), MakeRow("cover.jpg", "000 000 000 900"),
                           MakeRow("notes.txt", ""), MakeRow("Track02.mp3", "000 000 001 500", "Rock")};
  SelectionSet selection{4};
  CoreFixture fx;
  void run(SelAction action, int field, SearchOperator op, bool cs, const QString& text) {
    const RowMatcher m(field, op, cs, text);
    SelFiltering(*fx.core, action, selection,
                 [&](quint32 p) { return m.matches([&](int c) { return rows[p - 1][size_t(c)]; }); });
  }
};

TEST_F(SelFilteringTest, AddTwiceAddsNothingMore) {
  run(SelAction::Add, 1, SearchOperator::Contains, false, "track");
  EXPECT_EQ(Positions(selection), (std::vector<quint32>{1, 4}));
  run(SelAction::Add, 1, SearchOperator::Contains, false, "track");
  EXPECT_EQ(selection.count(), 2u);
  EXPECT_EQ(SelectionCountText(selection.count()), "Currently selected: 2 files");
}

TEST_F(SelFilteringTest, RemovingConsecutiveRowsSkipsNone) {
  for (quint32 p : {3, 1, 4, 2}) selection.FileSelAdd(p);
  run(SelAction::Remove, 0, SearchOperator::Contains, false, "");
  EXPECT_EQ(selection.count(), 0u);
  EXPECT_EQ(SelectionCountText(0), "Currently selected: 0 files");
}

TEST_F(SelFilteringTest, SwapRemovesMembersAndAddsTheOthersOnce) {
  selection.FileSelAdd(1);
  // Rows 1 and 4 match in several columns; each is swapped once.
  run(SelAction::Swap, 0, SearchOperator::Contains, false, "r");
  EXPECT_EQ(Positions(selection), (std::vector<quint32>{2, 4}));
  EXPECT_EQ(SelActionOf(7), SelAction::Swap);
}

TEST_F(SelFilteringTest, CriteriaOnShownTexts) {
  run(SelAction::Add, 1, SearchOperator::Is, false, "track01.mp3");
  EXPECT_EQ(Positions(selection), std::vector<quint32>{1});
  selection.clear();
  run(SelAction::Add, 1, SearchOperator::Is, true, "track01.mp3");
  EXPECT_TRUE(Positions(selection).empty());
  // The blanks of the shown size are skipped.
  run(SelAction::Add, 2, SearchOperator::MoreThan, false, "1000");
  EXPECT_EQ(Positions(selection), (std::vector<quint32>{1, 4}));
  selection.clear();
  // "Does Not Contain" over <ANYTHING>: the size column lacks "mp3".
  run(SelAction::Add, 0, SearchOperator::DoesNotContain, false, "mp3");
  EXPECT_EQ(selection.count(), 4u);
  selection.clear();
  // Column 19 ("Length") is not part of <ANYTHING>.
  run(SelAction::Add, 0, SearchOperator::Is, false, "n/a");
  EXPECT_EQ(selection.count(), 0u);
  EXPECT_EQ(SelectionCountText(1), "Currently selected: 1 file");
}

TEST(SelectionSet, InvertAndOrder) {
  SelectionSet s(5);
  s.FileSelAdd(4);
  s.FileSelAdd(2);
  s.FileSelInvert();
  EXPECT_EQ(s.positions(), (std::vector<quint32>{1, 3, 5}));
  // Removed and added again goes to the end.
  s.remove(1);
  s.FileSelSwap(1);
  EXPECT_EQ(s.positions(), (std::vector<quint32>{3, 5, 1}));
  EXPECT_FALSE(s.FileSelAdd(0));
  EXPECT_FALSE(s.FileSelAdd(6));
  EXPECT_FALSE(s.contains(6));
}

// The selection is put on a list as runs of neighbouring rows, whatever the
// order the rows were added in.
TEST(SelectionSet, RunsOfNeighbours) {
  using Runs = std::vector<std::pair<quint32, quint32>>;
  const struct {
    quint32 rows;
    std::vector<quint32> added;
    Runs runs;
  } cases[] = {
      {0, {}, {}},
      {5, {}, {}},
      {1, {1}, {{1, 1}}},
      {5, {1, 2, 3, 4, 5}, {{1, 5}}},
      {5, {5, 1}, {{1, 1}, {5, 5}}},
      {6, {4, 2, 3, 6}, {{2, 4}, {6, 6}}},
      {7, {7, 6, 1, 3, 2}, {{1, 3}, {6, 7}}},
      {9, {2, 4, 6, 8}, {{2, 2}, {4, 4}, {6, 6}, {8, 8}}},
  };
  for (const auto& c : cases) {
    SelectionSet s(c.rows);
    for (quint32 p : c.added) s.FileSelAdd(p);
    EXPECT_EQ(s.runs(), c.runs) << c.rows << " rows, " << c.added.size() << " added";
  }
  // Removed rows split a run.
  SelectionSet s(6);
  for (quint32 p = 1; p <= 6; ++p) s.FileSelAdd(p);
  s.remove(3);
  s.FileSelSwap(6);
  EXPECT_EQ(s.runs(), (Runs{{1, 2}, {4, 5}}));
}

TEST(SelectionSet, ManyRowsStayCheap) {
  constexpr quint32 n = 1000000;
  SelectionSet s(n);
  for (quint32 p = 1; p <= n; ++p) s.FileSelAdd(p);
  for (quint32 p = 1; p <= n; p += 2) s.remove(p);
  EXPECT_EQ(s.count(), n / 2);
  const auto pos = s.positions();
  ASSERT_EQ(pos.size(), size_t(n / 2));
  EXPECT_EQ(pos.front(), 2u);
  EXPECT_EQ(pos.back(), n);
}

// The rows are tested in stretches of the file side by side: however the
// file is cut, every position gets the flag of its own line, in a list whose
// positions run against the file order, for all rows and for a part of them.
TEST(NameSelectionRows, MatchingInStretchesFlagsEachPositionByItsOwnLine) {
  CoreFixture fx;
  constexpr quint32 n = 37;
  QList<QByteArray> lines;
  for (quint32 e = 0; e < n; ++e)
    lines << MakeEntry(QStringLiteral("00000001"),
                       {QStringLiteral("file%1.%2").arg(e).arg(e % 2 == 0 ? "mp3" : "txt"), QString::number(e * 1000)});
  const QString file = fx.write("rows.zuv", MakeCatalog({{"CD\\", "", "0", "00000001"}}, lines));
  const auto snapshot = CatalogSnapshot::load(file);
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->entryCount(), n);
  // Position p shows entry (p * 10) mod 37: every entry once, out of file order.
  std::vector<quint32> entryOf(n);
  for (quint32 p = 1; p <= n; ++p) entryOf[p - 1] = (p * 10) % n;
  const NameSelectionRows rows(snapshot, entryOf, fx.core->options);
  const DisplayRowMatcher matcher(1, SearchOperator::Contains, false, QStringLiteral(".MP3"), rows.options());
  std::vector<quint32> some;
  for (int p = int(n); p >= 1; p -= 4) some.push_back(quint32(p));
  // A position given twice is tested once, as given.
  const std::vector<quint32> twice = {7, 3, 7, 20};
  for (const std::vector<quint32>& positions : {rows.allPositions(), some, twice}) {
    std::vector<char> expected(n + 1, 0);
    for (quint32 p : positions) expected[p] = matcher.matches(rows.line(p)) ? 1 : 0;
    ASSERT_GT(std::count(expected.begin(), expected.end(), 1), 0);
    for (int threads : {1, 2, 3, 8, 36, 37, 100})
      EXPECT_EQ(rows.match(matcher, positions, threads), expected)
          << threads << " threads, " << positions.size() << " positions";
  }
}

// A part of the rows shown in the order already made for all of them comes
// out as if sorted on its own: by each column and direction, equal texts
// (the sizes repeat) in file order.
TEST(NameSelectionRows, PartsSortAsAfterAnOrderOfAllRows) {
  CoreFixture fx;
  constexpr quint32 n = 29;
  QList<QByteArray> lines;
  for (quint32 e = 0; e < n; ++e)
    lines << MakeEntry(QStringLiteral("00000001"), {QStringLiteral("n%1.txt").arg((e * 7) % n), QString::number(e % 4)});
  const QString file = fx.write("rows.zuv", MakeCatalog({{"CD\\", "", "0", "00000001"}}, lines));
  const auto snapshot = CatalogSnapshot::load(file);
  ASSERT_TRUE(snapshot);
  std::vector<quint32> entryOf(n);
  for (quint32 p = 1; p <= n; ++p) entryOf[p - 1] = (p * 11) % n;
  const NameSelectionRows fresh(snapshot, entryOf, fx.core->options);
  const std::vector<quint32> part = {29, 3, 17, 8, 1, 22, 12, 5, 26, 14};
  for (int column : {0, 1})
    for (bool descending : {false, true}) {
      const std::vector<quint32> expected = fresh.sortedPositions(part, column, descending);
      ASSERT_EQ(expected.size(), part.size());
      const NameSelectionRows rows(snapshot, entryOf, fx.core->options);
      // Only the other direction and another column are made for all rows.
      rows.sortedPositions(rows.allPositions(), column, !descending);
      rows.sortedPositions(rows.allPositions(), 1 - column, descending);
      EXPECT_EQ(rows.sortedPositions(part, column, descending), expected) << column << (descending ? " down" : " up");
      // Now this order too.
      rows.sortedPositions(rows.allPositions(), column, descending);
      EXPECT_EQ(rows.sortedPositions(part, column, descending), expected) << column << (descending ? " down" : " up");
    }
  // Ties really occur in the size column, so their order is tested.
  std::vector<QByteArray> sizes;
  for (quint32 p : fresh.sortedPositions(part, 1, false)) sizes.push_back(EntryPiece(fresh.line(p), 2).toByteArray());
  EXPECT_LT(std::unique(sizes.begin(), sizes.end()) - sizes.begin(), qsizetype(part.size()));
}

// The filter on one column sees exactly the text the list shows there, for
// stored values shown as they are and those shown otherwise (sizes in groups,
// "Yes"/"No", types from the extension, renumbered tracks, "n/a"), with each
// operator, and under the options that change the shown texts.
TEST(DisplayRowMatcher, EachColumnIsTestedOnItsShownText) {
  CoreFixture fx;
  // name, size, path, medium ID, read-only, medium description, date, type,
  // title, artist, album, genre, producer, styles, track, year, comment,
  // description, length, bitrate, frequency, mode
  const QList<QStringList> rows = {
      {"a.mp3", "3255628", "/m", "CD1", "1", "Disc", "05-06-2002", "Audio: Album", "T", "A", "B", "Rock", "P", "S",
       "7", "1999", "c", "d", "3:45", "192", "44100", "Stereo"},
      {"b.MP3", "0", "/m", "CD1", "0", "Disc", "", "", "", "", "", "", "", "", "0", "0", "", "", "0", "0", "0", ""},
      {"c.mp3", "", "/m", "CD1", "", "", "", "unknown", "", "", "", "", "", "", "007", "0000", "", "", "", "", "", ""},
      {"d.txt", "999999999999", "", "", "x", "", "", "Text", "", "", "", "", "", "", "12a", "19x", "", "", "", "", "",
       ""},
      {"e", "1234567890123", "", "", "", "", "", "Äpfel", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
      {"f.jpg", "12.5", "", "", "", "", "", "", "", "", "", "", "", "", "-3", " 5", "", "", "", "", "", ""},
  };
  const struct {
    SearchOperator op;
    const char* word;
  } tests[] = {
      {SearchOperator::Contains, "0"},        {SearchOperator::Contains, "3 255"}, {SearchOperator::Contains, ""},
      {SearchOperator::DoesNotContain, "n/a"}, {SearchOperator::Is, "yes"},       {SearchOperator::Is, ""},
      {SearchOperator::IsNot, "07"},           {SearchOperator::Is, "audio"},     {SearchOperator::Contains, "äPF"},
      {SearchOperator::MoreThan, "5"},         {SearchOperator::LessEquals, "7"}, {SearchOperator::MoreEquals, "0"},
      {SearchOperator::Contains, "1234 5"},    {SearchOperator::Contains, "audio:"},
  };
  Options plain = fx.core->options;
  plain.VIEWRENUMBERING = false;
  plain.USEENHANCEDVIEW = false;
  Options wide = fx.core->options;
  wide.RENUMBERINGLEVEL = 3;
  wide.ENHANCENORMALVIEW = false;
  Options odd = fx.core->options;
  odd.RENUMBERINGLEVEL = 5;
  for (const Options& options : {fx.core->options, plain, wide, odd})
    for (const QStringList& fields : rows) {
      const QByteArray line = MakeEntry(QStringLiteral("00000001"), fields);
      for (int column = 1; column <= 22; ++column)
        for (const auto& t : tests)
          for (bool cs : {false, true}) {
            const QString word = QString::fromUtf8(t.word);
            const QString shown = DisplayRowMatcher::columnText(line, column, options);
            EXPECT_EQ(DisplayRowMatcher(column, t.op, cs, word, options).matches(line),
                      ValueTest(word, t.op, cs).holds(QStringView(shown)))
                << fields[0].toStdString() << " column " << column << " shows \"" << shown.toStdString() << "\", "
                << kSearchOperatorNames[int(t.op) - 1] << " \"" << t.word << '"';
          }
    }
}

}  // namespace
