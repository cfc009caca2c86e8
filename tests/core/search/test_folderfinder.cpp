// The folder finder's search over tree nodes and the value picker's lists.
#include "search/folderfinder.h"
#include "search/valuepicker.h"

#include "program/core.h"
#include "testsupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

namespace {

// Runs the folder search over a fixed seven-node tree and compares the names it returns, then
// checks the value lists a picker offers and how picked values are joined. The row order matters:
// it is the order of the expected findings, and a row's index is the node number that selections
// and results use. The third text of a row is the description with an eight-digit ID at its end.
// The picker tests need a core with its own files, because the styles are read from styles.lst.
std::vector<FolderNodeText> Nodes() {
  return {{"Music", "Music", "Albums00000001", 1},          {"Rock", "Music\\Rock", "Loud00000002", 2},
          {"Hardrock", "Music\\Hardrock", "00000003", 2},    {"ROCK SAMPLER", "ROCK SAMPLER", "Mixed00000004", 3},
          {"Musical", "Musical", "Stage00000005", 4},        {"CD 12", "CD 12", "Live Rock00000006", 5},
          {"", "Music\\", "Unnamed00000007", 0}};
}

QStringList Names(const std::vector<FolderFinding>& f) {
  QStringList out;
  for (const auto& r : f) out << r.name;
  return out;
}

TEST(FolderFinder, Table) {
  using F = FolderField;
  // A selection of -1 means none, 0 is the Music node. Its path "Music" is compared as a plain
  // prefix, so "Musical" passes beside "Music\Rock". The unnamed node under "Music\" drops out
  // there because an empty "contains" text only finds non-empty values.
  const struct {
    const char* what;
    FolderQuery query;
    int selected;
    QStringList names;
  } cases[] = {
      {"name contains, no case", {"Rock", F::Name, false, false, false}, -1, {"Rock", "Hardrock", "ROCK SAMPLER"}},
      {"name contains, with case", {"Rock", F::Name, false, true, false}, -1, {"Rock"}},
      {"blanks around the text go", {"  rock ", F::Name, false, false, false}, -1, {"Rock", "Hardrock", "ROCK SAMPLER"}},
      {"name is", {"rock", F::Name, true, false, false}, -1, {"Rock"}},
      {"description", {"rock", F::Description, false, false, false}, -1, {"CD 12"}},
      {"name or description", {"Rock", F::NameOrDescription, false, true, false}, -1, {"Rock", "CD 12"}},
      {"is with an empty text", {"", F::Name, true, false, false}, -1, {""}},
      {"contains with an empty text", {"", F::Description, false, false, false}, -1,
       {"Music", "Rock", "ROCK SAMPLER", "Musical", "CD 12", ""}},
      {"sub-path: a plain prefix", {"", F::Name, false, false, true}, 0, {"Music", "Rock", "Hardrock", "Musical"}},
      {"sub-path without a selection: everything", {"rock", F::Name, true, false, true}, -1, {"Rock"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(FindFolders(Nodes(), c.query, c.selected)), c.names) << c.what;
}

TEST(FolderFinder, RowsAndCount) {
  const auto rows = FindFolders(Nodes(), {"live", FolderField::Description, false, false, false}, -1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].node, 5);
  EXPECT_EQ(rows[0].path, "CD 12");
  // The stored text is "Live Rock00000006"; the eight-digit ID is cut off.
  EXPECT_EQ(rows[0].description, "Live Rock");
  EXPECT_EQ(rows[0].image, 5);
  EXPECT_EQ(FolderCountText(0), "0 folders found.");
  EXPECT_EQ(FolderCountText(1), "1 folder found.");
  EXPECT_EQ(FolderCountText(12), "12 folders found.");
  EXPECT_EQ(FolderNodeByPath(Nodes(), "Music\\Rock"), 1);
  // Looking up a path respects case, unlike the default name search, and gives -1 when nothing
  // fits.
  EXPECT_EQ(FolderNodeByPath(Nodes(), "music\\rock"), -1);
}

TEST(ValuePicker, Lists) {
  CoreFixture fx;
  const struct {
    const char* category;
    int rows;
    const char* first;
    const char* last;
  } cases[] = {
      {"Content-Type", 30, "Audio: Album", "unknown"},
      {"Bitrate (kbps)", 14, "32", "320"},
      {"Frequency (hz)", 6, "16000", "48000"},
      {"Mode", 4, "Stereo", "Mono"},
      {"Genre", 144, "Blues", "<unknown>"},
      {"Read-Only", 2, "1", "0"},
      {"Style", 26, "Aggressive", "Party"},
      {"Other", 0, "", ""},
  };
  for (const auto& c : cases) {
    const QStringList v = PickerValues(*fx.core, QString::fromLatin1(c.category));
    ASSERT_EQ(v.size(), c.rows) << c.category;
    // "Other" has no values, and front() or back() on an empty list is undefined.
    if (c.rows) {
      EXPECT_EQ(v.front(), c.first) << c.category;
      EXPECT_EQ(v.back(), c.last) << c.category;
    }
  }
  EXPECT_EQ(PickerValues(*fx.core, "Genre").at(40), "Alt. Rock");
  EXPECT_TRUE(QFileInfo::exists(fx.path("styles.lst")));
  EXPECT_EQ(PickerPreset("Genre"), "Genre");
  EXPECT_EQ(PickerPreset("Filename"), "Bitrate (kbps)");
  EXPECT_EQ(PickerCategories().size(), 7);
}

TEST(ValuePicker, StylesFromTheFile) {
  CoreFixture fx;
  fx.write("styles.lst", "Loud\r\n\r\nQuiet");
  // A blank line stays as an empty value, and the last line counts without a line end.
  EXPECT_EQ(PickerValues(*fx.core, "Style"), (QStringList{"Loud", "", "Quiet"}));
  // The same core is asked again, so the list must follow the file's new content.
  fx.write("styles.lst", "");
  EXPECT_TRUE(PickerValues(*fx.core, "Style").isEmpty());
}

TEST(ValuePicker, PickedValue) {
  EXPECT_EQ(JoinPickedValues({"128", "192"}), "\"128\" \"192\"");
  // Two quoted values of 5 characters and one blank make 11, so no blank trails.
  EXPECT_EQ(JoinPickedValues({"128", "192"}).size(), 11);
  EXPECT_EQ(JoinPickedValues({"Audio: Album"}), "\"Audio: Album\"");
  EXPECT_EQ(JoinPickedValues({}), "");
}

}  // namespace
