// The news list and build list readers, the version check and the request
// addresses, as tables of lists and what they must give.
#include "newslists.h"

#include <gtest/gtest.h>

// Each table row pairs raw input bytes with the lists expected from them, and one parameterised
// test per reader runs once for each row, comparing the lists, the completeness flag and whether
// an error text is present. A row that must fail still names the entries read before the failure,
// so partial results are pinned down too. The plain tests after the tables cover large input, line
// splitting, release comparison and the building and filtering of addresses. No test leaves state
// for another, so they can run alone or in any order. QString gets its own printer so that
// failures show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZUVNewsClient;

namespace {

// Rows fill this struct by position, so a field added in the middle shifts the meaning of every
// row.
struct NewsCase {
  const char* name;
  QByteArray input;
  // Holds what was read even when the input fails: with "A", its address and then a lone "B", the
  // entry A is expected and B is dropped.
  QList<NewsEntry> news;
  QList<NewsEntry> updates;
  QList<LinkEntry> links;
  // A list, because an input may hold several autoupdate blocks and each one is kept in the order
  // read.
  QList<VersionAnnouncement> announcements;
  // False when the input ends inside a section, an entry or an autoupdate block. Input with no
  // section at all counts as complete.
  bool complete;
};

class NewsListTable : public ::testing::TestWithParam<NewsCase> {};

TEST_P(NewsListTable, Reads) {
  const NewsCase& c = GetParam();
  // The test itself is only called "case" and a number, so this puts the row's description into
  // every failure message.
  SCOPED_TRACE(c.name);
  const NewsList got = ParseNewsList(c.input);
  // EXPECT rather than ASSERT, so one run of a row reports every list that differs.
  EXPECT_EQ(got.news, c.news);
  EXPECT_EQ(got.updates, c.updates);
  EXPECT_EQ(got.links, c.links);
  EXPECT_EQ(got.announcements, c.announcements);
  EXPECT_EQ(got.complete, c.complete);
  // An error text must be present exactly when the list is incomplete. The wording is not checked,
  // so messages can change freely.
  EXPECT_EQ(got.error.isEmpty(), c.complete);
}

// Markers count only where an entry could start. In "A", "</news>", "</news>" the first marker is
// taken as A's address and the second closes the section; a link takes three lines in the same
// way. After an autoupdate block's four lines the fifth is dropped whatever it says, so of two
// "<news>" lines there only the second opens a section.
const NewsCase kNewsCases[] = {
    {"all three sections and an autoupdate block",
     "<news>\r\nRelease 1.2 is out\r\nhttp://x/news/1\r\nSecond news\r\nhttp://x/news/2\r\n</news>\r\n"
     "<links>\r\nForum\r\nTalk to other users\r\nhttp://x/forum\r\n</links>\r\n"
     "<updates>\r\nPlug-in pack\r\nhttp://x/pack\r\n</updates>\r\n"
     "<autoupdate>\r\n1\r\n2\r\n1100\r\nhttp://x/setup.exe\r\n</autoupdate>\r\n",
     {{"Release 1.2 is out", "http://x/news/1"}, {"Second news", "http://x/news/2"}},
     {{"Plug-in pack", "http://x/pack"}},
     {{"Forum", "Talk to other users", "http://x/forum"}},
     {{"1", "2", "1100", "http://x/setup.exe"}},
     true},
    {"markers in capitals with blanks around them",
     "   <NEWS>  \r\nA\r\nhttp://a\r\n  </News>\r\n <LinKs>\r\nL\r\nd\r\nhttp://l\r\n</LINKS>\r\n",
     {{"A", "http://a"}}, {}, {{"L", "d", "http://l"}}, {}, true},
    {"a section is closed by any closing tag, even another section's",
     "<news>\r\nA\r\nhttp://a\r\n</links>\r\nB\r\nhttp://b\r\n<updates>\r\nU\r\nhttp://u\r\n</x>\r\n",
     {{"A", "http://a"}}, {{"U", "http://u"}}, {}, {}, true},
    {"\"<links>\" inside news is an entry's text",
     "<news>\r\n<links>\r\nhttp://a\r\n</news>\r\n",
     {{"<links>", "http://a"}}, {}, {}, {}, true},
    {"only the first line of an entry can close the section",
     "<news>\r\nA\r\n</news>\r\n</news>\r\n<links>\r\nL\r\n</links>\r\n</links>\r\n</links>\r\n",
     {{"A", "</news>"}}, {}, {{"L", "</links>", "</links>"}}, {}, true},
    {"texts keep their blanks",
     "<news>\r\n  spaced  \r\n http://a \r\n</news>\r\n",
     {{"  spaced  ", " http://a "}}, {}, {}, {}, true},
    {"lines outside a section are ignored, closing markers too",
     "hello\r\n</news>\r\n\r\n<news>\r\nA\r\nhttp://a\r\n</news>\r\ntrailing words\r\n",
     {{"A", "http://a"}}, {}, {}, {}, true},
    {"the autoupdate block takes four lines and drops the fifth",
     "<autoupdate>\r\n1\r\n0\r\n1085\r\nhttp://x/1085\r\n<news>\r\n<news>\r\nA\r\nhttp://a\r\n</news>\r\n",
     {{"A", "http://a"}}, {}, {}, {{"1", "0", "1085", "http://x/1085"}}, true},
    {"two autoupdate blocks are both read, in order",
     "<autoupdate>\r\n1\r\n0\r\n5\r\nu5\r\n</autoupdate>\r\n<autoupdate>\r\n1\r\n0\r\n6\r\nu6\r\n</autoupdate>\r\n",
     {}, {}, {}, {{"1", "0", "5", "u5"}, {"1", "0", "6", "u6"}}, true},
    {"a news entry without its address line fails, earlier rows stay",
     "<links>\r\nL\r\nd\r\nhttp://l\r\n</links>\r\n<news>\r\nA\r\nhttp://a\r\nB\r\n",
     {{"A", "http://a"}}, {}, {{"L", "d", "http://l"}}, {}, false},
    {"a section that is never closed fails",
     "<updates>\r\nU\r\nhttp://u\r\n", {}, {{"U", "http://u"}}, {}, {}, false},
    {"a link cut after its description fails",
     "<links>\r\nL\r\nd\r\n", {}, {}, {}, {}, false},
    {"an autoupdate block cut inside its four lines fails and announces nothing",
     "<autoupdate>\r\n1\r\n0\r\n", {}, {}, {}, {}, false},
    {"an autoupdate block without the line after it is announced, then fails",
     "<autoupdate>\r\n1\r\n0\r\n7\r\nhttp://x\r\n", {}, {}, {}, {{"1", "0", "7", "http://x"}}, false},
    {"an empty list", "", {}, {}, {}, {}, true},
    {"LF-only lines", "<news>\nA\nhttp://a\n</news>\n", {{"A", "http://a"}}, {}, {}, {}, true},
    {"CR-only lines", "<news>\rA\rhttp://a\r</news>\r", {{"A", "http://a"}}, {}, {}, {}, true},
    {"no line end after the last line", "<news>\r\nA\r\nhttp://a\r\n</news>", {{"A", "http://a"}}, {}, {}, {},
     true},
    {"an empty line is a line (an empty text or address)",
     "<news>\r\n\r\nhttp://a\r\nB\r\n\r\n</news>\r\n", {{"", "http://a"}, {"B", ""}}, {}, {}, {}, true},
    {"Latin-1 text that is not UTF-8", "<news>\r\nCaf\xe9\r\nhttp://a\r\n</news>\r\n",
     {{QString::fromUtf8("Caf\xc3\xa9"), "http://a"}}, {}, {}, {}, true},
    {"UTF-8 text", "<news>\r\nCaf\xc3\xa9\r\nhttp://a\r\n</news>\r\n",
     {{QString::fromUtf8("Caf\xc3\xa9"), "http://a"}}, {}, {}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, NewsListTable, ::testing::ValuesIn(kNewsCases),
                         [](const ::testing::TestParamInfo<NewsCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the row's index stands in for its description. Counting
                           // starts at 0: case14 is the empty list. Inserting a row renumbers
                           // those after it.
                           return "case" + std::to_string(info.index);
                         });

struct BuildCase {
  const char* name;
  QByteArray input;
  // Each build comes from three lines: name, title and changes, the last split at "|". "|a||b|"
  // gives five changes, three of them empty, while an empty line gives none rather than one empty
  // change.
  QList<Build> builds;
  // False for a build cut short or a repeated name. A list without the NOOP2 line is still
  // complete, with no builds.
  bool complete;
};

class BuildListTable : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildListTable, Reads) {
  const BuildCase& c = GetParam();
  SCOPED_TRACE(c.name);
  const BuildList got = ParseBuildList(c.input);
  EXPECT_EQ(got.builds, c.builds);
  EXPECT_EQ(got.complete, c.complete);
  // The same pairing of error text and completeness as for the news list.
  EXPECT_EQ(got.error.isEmpty(), c.complete);
}

// The start line is found by "noop2" in either case, even inside an HTML comment, and the lines
// above it never become builds. A repeated name stops the reading: for b1, b2, b1, b3 the result
// is b1 and b2, and b3 is not reached. Empty names are exempt from that check.
const BuildCase kBuildCases[] = {
    {"lines up to and including the NOOP2 line are skipped",
     "<html>\r\nB0\r\nold\r\nx\r\n<!-- noop2 -->\r\n1090\r\n2003-05-01\r\nFaster search|New icons|Fixed a crash\r\n"
     "1089\r\n2003-04-20\r\nOne change\r\n",
     {{"1090", "2003-05-01", {"Faster search", "New icons", "Fixed a crash"}},
      {"1089", "2003-04-20", {"One change"}}},
     true},
    {"no NOOP2 line gives no builds", "1090\r\ndate\r\nchange\r\n", {}, true},
    {"a changes line without \"|\" is one change", "NOOP2\r\nb\r\nt\r\nthe whole line\r\n",
     {{"b", "t", {"the whole line"}}}, true},
    {"the field after the last \"|\" counts, empty fields too", "NOOP2\r\nb\r\nt\r\n|a||b|\r\n",
     {{"b", "t", {"", "a", "", "b", ""}}}, true},
    {"an empty changes line has no change", "NOOP2\r\nb\r\nt\r\n\r\n", {{"b", "t", {}}}, true},
    {"a second build with the same name fails, the first stays",
     "NOOP2\r\nb1\r\nt\r\nc\r\nb2\r\nt\r\nc\r\nb1\r\nt2\r\nc2\r\nb3\r\nt\r\nc\r\n",
     {{"b1", "t", {"c"}}, {"b2", "t", {"c"}}}, false},
    {"names differing in case are two builds", "NOOP2\r\nb\r\nt\r\nc\r\nB\r\nt\r\nc\r\n",
     {{"b", "t", {"c"}}, {"B", "t", {"c"}}}, true},
    {"empty names never clash", "NOOP2\r\n\r\nt\r\nc\r\n\r\nt\r\nc\r\n", {{"", "t", {"c"}}, {"", "t", {"c"}}},
     true},
    {"a build cut after its title fails", "NOOP2\r\nb1\r\nt\r\nc\r\nb2\r\nt\r\n", {{"b1", "t", {"c"}}}, false},
    {"a build cut after its name fails", "NOOP2\r\nb1\r\n", {}, false},
    {"only the first NOOP2 line starts the builds", "NOOP2\r\nNOOP2\r\nt\r\nc\r\n", {{"NOOP2", "t", {"c"}}},
     true},
    {"LF-only lines", "NOOP2\nb\nt\nc1|c2\n", {{"b", "t", {"c1", "c2"}}}, true},
    {"an empty list", "", {}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, BuildListTable, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// For the binary input the results are thrown away: the check is only that both readers return.
// The large input is checked for its entry count and its last address.
TEST(NewsLists, BinaryAndHugeInputAreReadWithoutHarm) {
  QByteArray binary;
  // 37 is odd, so the products run through all 256 byte values before repeating. NUL, CR and LF
  // therefore turn up again and again among the 70000 bytes.
  for (int i = 0; i < 70000; ++i) binary += char((i * 37) & 0xff);
  const NewsList n = ParseNewsList(binary);
  (void)n;
  const BuildList b = ParseBuildList(binary);
  (void)b;

  // 4 MiB of news entries: every one of them read.
  QByteArray huge = "<news>\r\n";
  int entries = 0;
  // The 64 bytes held back leave room for the last entry (37 bytes with a six-digit number) and
  // the 9-byte closing line, so the input stays under 4 MiB.
  while (huge.size() < 4 * 1024 * 1024 - 64) {
    huge += "News number " + QByteArray::number(entries) + "\r\nhttp://x/" + QByteArray::number(entries) + "\r\n";
    ++entries;
  }
  // Without this line the section would stay open and the list would be reported as incomplete.
  huge += "</news>\r\n";
  const NewsList big = ParseNewsList(huge);
  EXPECT_TRUE(big.complete);
  // ASSERT, because last() below must not be called on an empty list.
  ASSERT_EQ(big.news.size(), entries);
  EXPECT_EQ(big.news.last().address, QStringLiteral("http://x/%1").arg(entries - 1));
}

TEST(NewsLists, SplitLinesTreatsEveryLineEndAlike) {
  // CR LF counts as one line end, otherwise an empty line would appear between "a" and "b".
  EXPECT_EQ(SplitListLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
  // A line end closes its line and does not start another, so this is one line, not two.
  EXPECT_EQ(SplitListLines("a\r\n"), QStringList{"a"});
  EXPECT_EQ(SplitListLines("\r\n"), QStringList{""});
  EXPECT_EQ(SplitListLines("a\n\rb"), (QStringList{"a", "", "b"}));  // LF then a lone CR
  // No input means no lines, unlike a lone line end, which gives one empty line.
  EXPECT_TRUE(SplitListLines("").isEmpty());
}

TEST(NewsLists, VersionCheckComparesReleaseNumbersOnly) {
  struct Case {
    const char* name;
    VersionAnnouncement announced;
    // An empty value means the running release is unknown, and nothing is newer than that. Text
    // without a number, such as "dev", reads as 0 instead, so release 1 beats it.
    QString current;
    // Strictly newer: equal releases give false, and so does an empty field in the announcement,
    // even when its release is higher.
    bool newer;
  } cases[] = {
      {"higher release", {"1", "0", "1086", "http://x"}, "1085", true},
      {"same release", {"1", "0", "1085", "http://x"}, "1085", false},
      {"lower release", {"1", "0", "1084", "http://x"}, "1085", false},
      {"12 is not below 9 (numbers, not texts)", {"1", "0", "9", "http://x"}, "12", false},
      {"9 is below 12", {"1", "0", "12", "http://x"}, "9", true},
      {"12 followed by a letter reads as 12", {"1", "0", "12b", "http://x"}, "12", false},
      {"blanks before the number are skipped", {"1", "0", "  13", "http://x"}, "12", true},
      {"major and minor take no part", {"9", "9", "5", "http://x"}, "6", false},
      {"an empty announced major", {"", "0", "13", "http://x"}, "12", false},
      {"an empty announced minor", {"1", "", "13", "http://x"}, "12", false},
      {"an empty announced release", {"1", "0", "", "http://x"}, "12", false},
      {"an empty download address", {"1", "0", "13", ""}, "12", false},
      {"an unknown running release", {"1", "0", "13", "http://x"}, "", false},
      {"a release with no number reads as 0", {"1", "0", "beta", "http://x"}, "0", false},
      {"any number beats a running release with none", {"1", "0", "1", "http://x"}, "dev", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNewerRelease(c.announced, c.current), c.newer) << c.name;
}

TEST(NewsLists, RequestAddressesAreBuiltFromTheServerSettings) {
  // The fraction .515625 is exact in binary, so the expected .52 does not hang on how the number
  // is stored.
  EXPECT_EQ(NewsListAddress("http://news.example.org", 45296.515625),
            QStringLiteral("http://news.example.org/interactive/links.php3?timestamp=45296.52"));
  // A slash at the end of the server address is not doubled, https is kept, and a whole number is
  // written without a decimal point.
  EXPECT_EQ(NewsListAddress("https://news.example.org/", 7.0),
            QStringLiteral("https://news.example.org/interactive/links.php3?timestamp=7"));
  // A server given without a scheme gets http.
  EXPECT_EQ(NewsListAddress("news.example.org", 1.5),
            QStringLiteral("http://news.example.org/interactive/links.php3?timestamp=1.5"));
  EXPECT_EQ(NewsListAddress("", 1.5), QString());
  // Blanks alone count as no server. Qt compares null and empty strings as equal, so the test does
  // not tell them apart.
  EXPECT_EQ(NewsListAddress("   ", 1.5), QString());
  // The port is kept and the blanks around the build number are dropped.
  EXPECT_EQ(BuildListAddress("http://127.0.0.1:8080", " 1085 "),
            QStringLiteral("http://127.0.0.1:8080/interactive/builds.php3?current_build=1085"));
  EXPECT_EQ(BuildListAddress("", "1085"), QString());
}

TEST(NewsLists, OnlyWebAddressesAreOpenable) {
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://x.org/a", true},
      {"HTTPS://x.org/a?b=c", true},
      {"  http://x.org  ", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://x.org/", false},
      {"mailto:a@x.org", false},
      {"http://", false},
      {"", false},
      {"x.org", false},
  };
  // Only validity is compared, so the exact address returned for the accepted rows is not checked
  // here.
  for (const Case& c : cases) EXPECT_EQ(OpenableAddress(c.address).isValid(), c.opens) << c.address;
}

}  // namespace
