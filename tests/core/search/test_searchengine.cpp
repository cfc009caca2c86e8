// The search engine on the four-entry catalog: the criteria table, the
// removal run with the result file's exact bytes, the 2000-hit question,
// the folder column and the bad input the engine must survive.
#include "searchfixture.h"

#include "catalog/entryfields.h"
#include "catalog/entrydisplay.h"
#include "program/core.h"
#include "search/linematcher.h"
#include "search/criteria.h"
#include "search/entryscan.h"
#include "search/folderpathmap.h"
#include "search/searchengine.h"
#include "search/searchresult.h"
#include "memory/largememory.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;
using namespace searchtest;

namespace {

// Runs searches and removals against small catalogs written to a test folder and compares both the
// rows in memory and the bytes of the files left behind. A search reads a source file such as
// searchr.tmp, fills a SearchResult and writes the hits to sresult.tmp as a catalog of their own.
// A removal works on that same SearchResult, so it has to follow a search with the same object.
// Later tests go below the engine, to the line scan and to the buffer that holds the rows.
class SearchEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.write("searchr.tmp", Catalog());
    fx.window.search = true;  // the search window is the active one
  }
  // The names of the result rows, in row order.
  static QStringList Names(const SearchResult& r) {
    QStringList out;
    // Piece 0 of an entry line is the folder ID, so the name is piece 1.
    for (quint32 e = 0; e < r.count(); ++e) out << QString::fromUtf8(EntryField(r.line(e).toByteArray(), 1));
    return out;
  }
  // Each call builds a new engine and result, so table cases share only the files. EXPECT is used
  // because a gtest ASSERT cannot stand in a function that returns a value.
  QStringList Search(const SearchCriteria& c, SearchSource source = SearchSource::EntireCatalog) {
    SearchEngine engine(*fx.core);
    SearchResult r;
    EXPECT_TRUE(engine.NewSearchResult(c, source, r));
    return Names(r);
  }
  // gtest builds a new fixture object for each test, so a source file overwritten in one test does
  // not reach the next through this member.
  CoreFixture fx;
};

const QString kReadme = "readme.txt", kAnthem = "01 - Rock Anthem.mp3", kHeavy = "02 - ROCK.mp3",
              kCats = "Cats.avi";

// Field 0 searches any field, 1 is the name and 2 the size; the other numbers pick one field each.
SearchCriteria C(int field, SearchOperator op, WordMode mode, bool cs, const QString& text) {
  return SearchCriteria{field, op, mode, cs, text};
}

TEST_F(SearchEngineTest, CriteriaTable) {
  using Op = SearchOperator;
  using M = WordMode;
  // Hits are listed in catalog order. The readme's size is 1234, so it passes "more or equal
  // 1.234e3" exactly at the limit, while "9 99" reads as 999 and leaves only the heavy entry at or
  // below it. "Does not contain" over any field returns all four entries, even those that
  // "contains" finds for the same word, so the two operators are not complements there. For the
  // single field 12 with an empty word they do split the catalog in two.
  const struct {
    const char* what;
    SearchCriteria criteria;
    QStringList hits;
  } cases[] = {
      {"any field, no case", C(0, Op::Contains, M::ExactPhrase, false, "rock"), {kAnthem, kHeavy, kCats}},
      {"any field, with case", C(0, Op::Contains, M::ExactPhrase, true, "Rock"), {kAnthem}},
      {"Is without case", C(9, Op::Is, M::ExactPhrase, false, "rock"), {kHeavy}},
      {"Is with case", C(9, Op::Is, M::ExactPhrase, true, "rock"), {}},
      {"Contains against Is", C(9, Op::Contains, M::ExactPhrase, false, "rock"), {kAnthem, kHeavy}},
      {"Is NOT", C(9, Op::IsNot, M::ExactPhrase, false, "rock"), {kReadme, kAnthem, kCats}},
      {"size as a number", C(2, Op::MoreThan, M::ExactPhrase, false, "1000"), {kReadme, kAnthem, kCats}},
      {"size against an exponent", C(2, Op::MoreEquals, M::ExactPhrase, false, "1.234e3"), {kReadme, kAnthem, kCats}},
      {"a word that is no number reads 0", C(2, Op::MoreThan, M::ExactPhrase, false, "abc"),
       {kReadme, kAnthem, kHeavy, kCats}},
      {"a year of 0 is less", C(16, Op::LessThan, M::ExactPhrase, false, "2000"), {kReadme, kAnthem, kCats}},
      {"a title beginning with a number", C(9, Op::MoreThan, M::ExactPhrase, false, "1000"), {kReadme}},
      {"blanks inside a number are skipped", C(2, Op::LessEquals, M::ExactPhrase, false, "9 99"), {kHeavy}},
      {"any words", C(0, Op::Contains, M::AnyWords, false, "anthem cats"), {kAnthem, kCats}},
      {"all words in different fields", C(0, Op::Contains, M::AllWords, false, "rivers 1999"), {kAnthem}},
      {"all words, one missing", C(0, Op::Contains, M::AllWords, false, "rivers 2005"), {}},
      {"a quoted group is one word", C(0, Op::Contains, M::AnyWords, false, "\"quiet rivers\""), {kAnthem}},
      {"does not contain, one field", C(12, Op::DoesNotContain, M::ExactPhrase, false, "rock"),
       {kReadme, kHeavy, kCats}},
      {"does not contain, any field", C(0, Op::DoesNotContain, M::ExactPhrase, false, "rock"),
       {kReadme, kAnthem, kHeavy, kCats}},
      {"empty word: non-empty values", C(12, Op::Contains, M::ExactPhrase, false, ""), {kAnthem, kHeavy}},
      {"empty word, any field", C(0, Op::Contains, M::ExactPhrase, false, ""), {kReadme, kAnthem, kHeavy, kCats}},
      {"empty word, does not contain", C(12, Op::DoesNotContain, M::ExactPhrase, false, ""), {kReadme, kCats}},
      {"blanks only, any words", C(0, Op::Contains, M::AnyWords, false, "   "), {}},
      {"blanks only, all words", C(0, Op::Contains, M::AllWords, false, "   "), {}},
      {"a phrase keeps its blanks", C(9, Op::Contains, M::ExactPhrase, false, " rock "), {}},
      {"quotes leave a phrase", C(9, Op::Is, M::ExactPhrase, false, "\"rock\""), {kHeavy}},
      {"bitrate is not part of anything", C(0, Op::Contains, M::ExactPhrase, false, "44100"), {}},
      {"frequency by name", C(21, Op::Contains, M::ExactPhrase, false, "44100"), {kAnthem}},
      {"mode by name", C(22, Op::Is, M::ExactPhrase, false, "stereo"), {kHeavy}},
      {"length is part of anything", C(0, Op::Contains, M::ExactPhrase, false, "4:10"), {kHeavy}},
      {"a quoted group keeps its blank", C(0, Op::Contains, M::AllWords, false, "\"rock a\" live"), {kAnthem}},
  };
  // EXPECT lets the remaining cases run after a failure, and the text names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(Search(c.criteria), c.hits) << c.what;
}

TEST_F(SearchEngineTest, ResultFileIsACatalogOfTheHits) {
  SearchEngine engine(*fx.core);
  SearchResult r;
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, "rock"),
                                     SearchSource::EntireCatalog, r));
  // Only the entries are filtered: the folder section stays whole, also for folders without a hit.
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), {Anthem(), Heavy(), Cats()}));
  EXPECT_EQ(engine.sfiletm(), fx.path("searchr.tmp"));
  // The result rows carry the whole lines.
  ASSERT_EQ(r.count(), 3u);
  // Row 1 is the second hit, since the readme does not match and the anthem is row 0. The line is
  // held without its line end.
  EXPECT_EQ(r.line(1).toByteArray(), Heavy());
  // Nothing marks a document as changed.
  EXPECT_FALSE(fx.window.changedFlag);
}

TEST_F(SearchEngineTest, RemovingKeepsTheRestInOrder) {
  SearchEngine engine(*fx.core);
  SearchResult r;
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, "rock"),
                                     SearchSource::EntireCatalog, r));
  // Read before the removal, which writes sresult.tmp anew; the comparison with sresult2.tmp below
  // needs these bytes.
  const QByteArray first = fx.read("sresult.tmp");
  ASSERT_TRUE(engine.RemoveFromResult(C(9, SearchOperator::Contains, WordMode::ExactPhrase, false, "anthem"),
                                      SearchSource::EntireCatalog, r));
  EXPECT_EQ(Names(r), (QStringList{kHeavy, kCats}));
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), {Heavy(), Cats()}));
  // The result as it was before the removal is kept in sresult2.tmp.
  EXPECT_EQ(fx.read("sresult2.tmp"), first);

  // Removing what every row matches leaves the header and folder section.
  ASSERT_TRUE(engine.RemoveFromResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, ""),
                                      SearchSource::EntireCatalog, r));
  EXPECT_EQ(r.count(), 0u);
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), {}));
  // Zero takes the plural, like every count here but 1.
  EXPECT_EQ(FoundLabelText(r.count()), "Found: 0 Entries");
}

TEST_F(SearchEngineTest, BlanksOnlyRemoveNothing) {
  SearchEngine engine(*fx.core);
  SearchResult r;
  // An empty phrase over any field matches every entry, so the result starts with all four rows.
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, ""),
                                     SearchSource::EntireCatalog, r));
  ASSERT_TRUE(engine.RemoveFromResult(C(0, SearchOperator::Contains, WordMode::AllWords, false, "  "),
                                      SearchSource::EntireCatalog, r));
  // Blanks hold no words. If "all of no words" counted as true, this removal would empty the
  // result instead of leaving it alone.
  EXPECT_EQ(Names(r), (QStringList{kReadme, kAnthem, kHeavy, kCats}));
}

TEST_F(SearchEngineTest, RemovalTakesTheFolderSectionFromTheChosenSource) {
  SearchEngine engine(*fx.core);
  SearchResult r;
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, "rock"),
                                     SearchSource::EntireCatalog, r));
  // The folder copy of another moment holds one folder less.
  fx.write("searchf.tmp", MakeCatalog(Folders().mid(0, 3), {}));
  // The rows to test come from r, which was filled from searchr.tmp. The source named here gives
  // only the header and folder section, so searchf.tmp needs no entries of its own.
  ASSERT_TRUE(engine.RemoveFromResult(C(9, SearchOperator::Is, WordMode::ExactPhrase, false, "memory"),
                                      SearchSource::SelectedFolder, r));
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders().mid(0, 3), {Anthem(), Heavy()}));
  // The engine reports the source of its latest run, not the one the rows were first found in.
  EXPECT_EQ(engine.sfiletm(), fx.path("searchf.tmp"));
}

TEST_F(SearchEngineTest, FolderColumnAndDisplayCells) {
  // No folder has the ID 00000099, so the middle entry has nothing to resolve to.
  fx.write("searchr.tmp", MakeCatalog(Folders(), {Anthem(), MakeEntry("00000099", {"lost.txt", "0"}), Readme()}));
  SearchEngine engine(*fx.core);
  SearchResult r;
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, ""),
                                     SearchSource::EntireCatalog, r));
  ASSERT_EQ(r.count(), 3u);
  EXPECT_TRUE(r.resolved());
  EXPECT_EQ(r.folderText(0), "CD1\\Music\\");
  EXPECT_EQ(r.folderText(1), "<?\?\?>");
  EXPECT_EQ(r.folderText(2), "CD1\\");
  EXPECT_EQ(resolva(fx.path("searchr.tmp"), "00000003"), "CD1\\Music\\Rock\\");
  // Seven digits do not match 00000003, although they are its ending: the ID must fit as a whole.
  EXPECT_EQ(resolva(fx.path("searchr.tmp"), "0000003"), "<?\?\?>");

  Options options;
  const EntryDisplay anthem = DisplayEntry(r.line(0).toByteArray(), options);
  // The size is padded to twelve digits and grouped by three: 1048576 becomes 000001048576, then
  // "000 001 048 576".
  EXPECT_EQ(anthem.text[ColSize], "000 001 048 576");
  EXPECT_EQ(anthem.text[ColReadOnly], "No");
  const EntryDisplay readme = DisplayEntry(r.line(2).toByteArray(), options);
  EXPECT_EQ(readme.text[ColSize], "000 000 001 234");
  EXPECT_EQ(readme.text[ColReadOnly], "Yes");
  EXPECT_EQ(readme.text[ColBitrate], "n/a");
  EXPECT_EQ(readme.text[ColMode], "n/a");
  // A missing year shows as an empty cell, while bitrate and mode show "n/a".
  EXPECT_EQ(readme.text[ColYear], "");
  EXPECT_EQ(DisplayEntry(r.line(1).toByteArray(), options).text[ColSize], "000 000 000 000");

  EXPECT_EQ(FoundLabelText(1), "Found: 1 Entry");
  EXPECT_EQ(FoundLabelText(3), "Found: 3 Entries");
}

TEST_F(SearchEngineTest, EmptyEntrySection) {
  fx.write("searchr.tmp", MakeCatalog(Folders(), {}));
  SearchEngine engine(*fx.core);
  SearchResult r;
  // "Does not contain x" would accept nearly any entry, so the count of 0 comes from the empty
  // section and not from the criteria.
  ASSERT_TRUE(engine.NewSearchResult(C(0, SearchOperator::DoesNotContain, WordMode::ExactPhrase, false, "x"),
                                     SearchSource::EntireCatalog, r));
  EXPECT_EQ(r.count(), 0u);
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), {}));
}

// The question comes after the 2001st hit and after every further one.
TEST_F(SearchEngineTest, TheHitQuestion) {
  QList<QByteArray> many;
  // Five entries more than 2000, so that stopping at the question and running to the end give
  // different counts.
  for (int i = 0; i < 2005; ++i) many << MakeEntry("00000001", {QStringLiteral("file%1.txt").arg(i), "1"});
  fx.write("searchr.tmp", MakeCatalog(Folders(), many));
  const SearchCriteria all = C(1, SearchOperator::Contains, WordMode::ExactPhrase, false, "file");
  SearchEngine engine(*fx.core);
  SearchResult r;

  fx.prompter.yesNoAnswers = {true};
  ASSERT_TRUE(engine.NewSearchResult(all, SearchSource::EntireCatalog, r));
  // The hit that raises the question is kept, so a stopped search holds 2001 rows and not 2000.
  EXPECT_EQ(r.count(), 2001u);
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "ZUV");
  EXPECT_EQ(fx.prompter.asked[0].text,
            "The result includes over 2000 entries already.\nWould you like to stop the search?");
  // The rest of the run still happens: the file, the folders, the count.
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), many.mid(0, 2001)));
  // Row 2000 is the last one kept; its folder shows that paths are resolved after a stop too.
  EXPECT_EQ(r.folderText(2000), "CD1\\");

  // Answered No, the question is not asked again: the search runs to its end.
  fx.prompter.asked.clear();
  // The spare Yes answers are there to show a second question: it would stop the search short of
  // 2005 rows.
  fx.prompter.yesNoAnswers = {false, true, true};
  ASSERT_TRUE(engine.NewSearchResult(all, SearchSource::EntireCatalog, r));
  EXPECT_EQ(r.count(), 2005u);
  EXPECT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.read("sresult.tmp"), MakeCatalog(Folders(), many));

  // Removing never asks.
  fx.prompter.asked.clear();
  // No name is "none", so nothing goes and the run still handles more than 2000 rows.
  ASSERT_TRUE(engine.RemoveFromResult(C(1, SearchOperator::Is, WordMode::ExactPhrase, false, "none"),
                                      SearchSource::EntireCatalog, r));
  EXPECT_EQ(r.count(), 2005u);
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
}

TEST_F(SearchEngineTest, MoreThan25WordsAreRefusedBeforeAnythingChanges) {
  const QByteArray before = "untouched";
  // A marker instead of a real result, so that any write by the refused search shows up.
  fx.write("sresult.tmp", before);
  QString text;
  // Builds "w0 w1 ... w25 ", which is 26 words; the blank at the end adds none, as the message's
  // count shows.
  for (int i = 0; i < 26; ++i) text += QStringLiteral("w%1 ").arg(i);
  SearchEngine engine(*fx.core);
  SearchResult r;
  EXPECT_FALSE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::AnyWords, false, text),
                                      SearchSource::EntireCatalog, r));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains("26 words"));
  EXPECT_EQ(fx.read("sresult.tmp"), before);
  // 25 words run.
  text.clear();
  // Ends at "w24 ", exactly at the limit, which is still allowed.
  for (int i = 0; i < 25; ++i) text += QStringLiteral("w%1 ").arg(i);
  EXPECT_TRUE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::AnyWords, false, text),
                                     SearchSource::EntireCatalog, r));
}

TEST_F(SearchEngineTest, MissingOrDamagedSourceIsReportedAndChangesNothing) {
  fx.write("sresult.tmp", "old result");
  SearchEngine engine(*fx.core);
  SearchResult r;
  // Nothing has written searchf.tmp in this test, so this is the missing source.
  EXPECT_FALSE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, "x"),
                                      SearchSource::SelectedFolder, r));
  // The length is given because the second byte is zero; taken as a C string the data would end
  // after one byte.
  fx.write("searcht.tmp", QByteArray("\x01\x00\x64", 3));
  EXPECT_FALSE(engine.NewSearchResult(C(0, SearchOperator::Contains, WordMode::ExactPhrase, false, "x"),
                                      SearchSource::SelectedTree, r));
  // One message for each failed run, the missing file and the damaged one.
  EXPECT_EQ(fx.prompter.told.size(), 2);
  EXPECT_EQ(fx.read("sresult.tmp"), "old result");
}

// Lines cut short, other line ends, lines too short for an entry, and lines
// of a catalog written on Windows (Windows-1252).
TEST_F(SearchEngineTest, OddLines) {
  QByteArray body = MakeCatalog(Folders(), {});
  // The literal is split because a hex escape takes in every hex digit after it: "\x0142" would be
  // one escape, not a separator and 42. The same holds before "Caf" and "elvin" below.
  body += "00000001\x01short.txt\x01" "42\x01/p\n";         // three pieces, LF
  body += "0000\r\n";                                     // too short for an entry
  body += "00000002\x01" "Caf\xe9.mp3\x01" "1\r";           // Windows-1252, lone CR
  body += "00000003\x01\xe2\x84\xaa" "elvin.txt\x01" "7";   // Kelvin sign, no line end
  fx.write("searchr.tmp", body);
  using Op = SearchOperator;
  using M = WordMode;
  // The missing fields read as the last piece.
  EXPECT_EQ(Search(C(18, Op::Contains, M::ExactPhrase, false, "/p")), QStringList{"short.txt"});
  // The line ends after "/p", so field 22, far beyond it, reads as "/p" and even an "Is"
  // comparison succeeds.
  EXPECT_EQ(Search(C(22, Op::Is, M::ExactPhrase, false, "/p")), QStringList{"short.txt"});
  // The byte e9 is not valid UTF-8 here. The match still finds it as "é", while the test's own
  // UTF-8 decoding of the name shows the replacement character.
  EXPECT_EQ(Search(C(0, Op::Contains, M::ExactPhrase, false, "CAFÉ")), QStringList{"Caf\xef\xbf\xbd.mp3"});
  // Without case the Kelvin sign folds to a plain "k"; with case, in the next check, it stays a
  // different character.
  EXPECT_EQ(Search(C(0, Op::Contains, M::ExactPhrase, false, "kelvin")), QStringList{"\u212aelvin.txt"});
  EXPECT_EQ(Search(C(0, Op::Contains, M::ExactPhrase, true, "kelvin")), QStringList{});
  EXPECT_EQ(Search(C(1, Op::Is, M::ExactPhrase, false, "KELVIN.TXT")), QStringList{"\u212aelvin.txt"});
  // Four lines were added, but the "0000" line is skipped and is no entry.
  EXPECT_EQ(Search(C(0, Op::Contains, M::ExactPhrase, false, "")).size(), 3);
  // The sizes are 42, 1 and 7. The 7 ends the file without a line end and is still read.
  EXPECT_EQ(Search(C(2, Op::MoreThan, M::ExactPhrase, false, "5")), (QStringList{"short.txt", "\u212aelvin.txt"}));
}

}  // namespace

namespace {

// A source that another program makes longer while it is read: the run
// reads what the file held when it began (its result rows are sized by it).
TEST_F(SearchEngineTest, SourceGrowingWhileReadIsReadAsItWas) {
  const QString path = fx.path("searchr.tmp");
  // A catalog without entries is just the header and folder section, so its length tells where the
  // entries begin.
  const qint64 entriesOffset = MakeCatalog(Folders(), {}).size() + 1;
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // An empty word over any field accepts every entry, so whatever the scan reads reaches keep,
  // including lines it should not have read.
  const LineMatcher matcher(0, SearchOperator::Contains, WordMode::ExactPhrase, false, {QString()});
  QStringList kept;
  bool grown = false;
  auto keep = [&](QByteArrayView line) {
    kept << QString::fromUtf8(EntryField(line.toByteArray(), 1));
    // The file grows during the first callback, while the scan is under way, and only once;
    // otherwise each line read would add another 1000.
    if (!grown) {
      grown = true;
      QFile more(path);
      EXPECT_TRUE(more.open(QIODevice::WriteOnly | QIODevice::Append));
      for (int i = 0; i < 1000; ++i) more.write(Cats() + "\r\n");
    }
    return true;
  };
  // The 1000 appended lines would show up as more "Cats.avi" names after the fourth.
  ASSERT_TRUE(ScanEntryLines(in, entriesOffset, matcher, false, keep, {}));
  EXPECT_EQ(kept.join(u'|'), QStringList({kReadme, kAnthem, kHeavy, kCats}).join(u'|'));
}

}  // namespace

namespace {

// The result's lines are read by the writing thread while the search
// appends: with a reader attached they cannot move, and an append that would
// move them fails loudly instead of unmapping them under the reader. Once
// the reader lets go, the result grows again and keeps every line.
TEST(SearchResultBuffer, RefusesToMoveWhileAReaderIsAttached) {
  SearchResult rows;
  rows.reserve(100);
  const QByteArray line = MakeEntry("00000001", {QStringLiteral("a.mp3"), "1"});
  {
    // The reader stays attached until hold goes out of scope at the end of this block; the appends
    // after the block rely on that.
    const auto hold = rows.attachReader();
    const char* before = rows.body().data();
    // Fills the room that is there without asking for more: the loop stops before the body would
    // pass 2 MiB (2 << 20 bytes). Each row costs its line plus two bytes for the line end.
    for (int i = 0; i < 1000 && rows.body().size() + line.size() + 2 <= 2 << 20; ++i) rows.append(line);
    EXPECT_EQ(rows.body().data(), before);
    // So many lines exceed the room at some point, and the append that would need new memory
    // throws.
    EXPECT_THROW(
        for (int i = 0; i < 100000; ++i) rows.append(line), std::logic_error);
    // The address is compared again after the exception, since the refused append must not have
    // moved the lines either.
    EXPECT_EQ(rows.body().data(), before);
  }
  const quint32 count = rows.count();
  // Every row has the same length, so count and bytes must agree. A row counted before its append
  // failed would make the product one line larger than the body.
  EXPECT_EQ(qsizetype(count) * (line.size() + 2), rows.body().size()) << "the refused line was counted";
  for (int i = 0; i < 100000; ++i) rows.append(line);
  EXPECT_EQ(rows.count(), count + 100000);
  // Growing moves the lines, so each one is compared, including those appended while the reader
  // was attached.
  for (quint32 r = 0; r < rows.count(); ++r) ASSERT_EQ(rows.line(r), line) << r;
}

}  // namespace

namespace {

// A large result takes its room from the memory a result before it left
// behind (kept for reuse), not a small piece of it and the rest fresh.
TEST(SearchResultBuffer, ALargeResultReusesTheMemoryKeptBeforeIt) {
  // Kept memory outlives the single tests, so it is emptied first; the exact figures below hold
  // only from zero.
  ReleaseKeptMemory();
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  {
    LargeBuffer before(100 * kMiB);
    std::memset(before.data(), 'x', before.size());
  }
  // The buffer's destructor at the end of the block hands its 100 MiB to the kept memory rather
  // than back to the system.
  ASSERT_EQ(KeptLargeMemory(), 100 * kMiB);
  SearchResult rows;
  rows.reserve(qint64(60 * kMiB));
  // The kept amount falls by the whole rounded length of the request, roughly 60 of 100 MiB. Had
  // only a small piece been reused, far more would be left.
  EXPECT_EQ(KeptLargeMemory(), 100 * kMiB - LargeLength(60 * kMiB + 64));
  // Leaves nothing kept for tests that run later in the same process.
  ReleaseKeptMemory();
}

}  // namespace
