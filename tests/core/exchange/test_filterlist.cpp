// Import and export filters: declarations as the filter list, the
// information panel and a run read them.
#include "exchange/filterlist.h"

#include "extensions/declaration.h"
#include "testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

// Checks how a filter declaration's text becomes a row of the filter list, the texts of the
// information panel and the program a run starts. The first suites parse text in memory or from a
// single file. Later ones write .zif (import) and .zef (export) files into a PLUGINS folder below
// a fixture's temporary directory, and read them back by folder and file name. A row carries a
// name and a file, and kBuiltInFilterMarker in place of the file selects the built-in texts. The
// folder has to exist before the declarations are written. PrintTo lets gtest show a QString as
// text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Creates the folder below the fixture's directory but returns the path the core itself reports,
// so the tests write their files exactly where the code under test is told to look.
QString Plugins(CoreFixture& fx) {
  QDir(fx.dir.path()).mkpath(QStringLiteral("PLUGINS"));
  return fx.core->pluginsFolder();
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as which filters
// were listed.
QStringList Names(const FilterListLoad& load) {
  QStringList out;
  for (const FilterRow& r : load.rows) out << r.name;
  return out;
}

// The rules for repeated tags differ. A later name replaces an earlier one, while tooNew and fast
// stay set once a line has set them: 111 followed by 1 is still too new, and fast followed by yes
// is still fast.
TEST(FilterDeclarations, TagsAsTheListAndARunReadThem) {
  const struct {
    const char* what;
    // A QByteArray can carry NUL bytes. The binary row passes its length, 12, which takes in
    // everything up to the CR. Its line begins with a NUL instead of the tag, so no name is read.
    QByteArray text;
    QString name;
    bool tooNew, fast;
    QString exe;
  } cases[] = {
      {"tag in capitals", "<NAME>My filter\r\n", "My filter", false, false, ""},
      {"a blank after the tag is kept", "<name> My filter\r\n", " My filter", false, false, ""},
      {"the line is trimmed first", "   <name>x  \r\n", "x", false, false, ""},
      {"the last name wins", "<name>first\r\n<name>second\r\n", "second", false, false, ""},
      {"requires 110 is read", "<name>a\r\n<requires>110\r\n", "a", false, false, ""},
      {"requires 111 is refused", "<name>a\r\n<requires> 111\r\n", "a", true, false, ""},
      {"every requires counts", "<requires>111\r\n<requires>1\r\n", "", true, false, ""},
      {"requires without a number", "<requires>new\r\n", "", false, false, ""},
      {"modal fast in capitals", "<MODAL>FAST\r\n", "", false, true, ""},
      {"modal fast once stays", "<modal>fast\r\n<modal>yes\r\n", "", false, true, ""},
      {"modal with a blank before fast", "<modal> fast\r\n", "", false, false, ""},
      {"modal yes", "<modal>yes\r\n", "", false, false, ""},
      {"exe", "<exe>filters\\csv.sh\r\n", "", false, false, "filters\\csv.sh"},
      {"LF line ends", "<name>lf\n<exe>x\n", "lf", false, false, "x"},
      {"binary bytes", QByteArray("\0\x01\xff<name>\0x\r\n", 12), "", false, false, ""},
  };
  for (const auto& c : cases) {
    // The version to compare with is passed in as 110, so the rows for 110 and 111 sit on either
    // side of the limit: an equal number is accepted and the next one is refused.
    const FilterDeclaration d = ParseFilterDeclaration(DeclarationRawLines(c.text), 110);
    EXPECT_EQ(d.name, c.name) << c.what;
    EXPECT_EQ(d.requiresTooNew, c.tooNew) << c.what;
    EXPECT_EQ(d.fast, c.fast) << c.what;
    EXPECT_EQ(d.exe, c.exe) << c.what;
  }
}

// Goes through a file and the panel text, where the types follow "File Types:" in upper case with
// a blank before each. The indented closing line therefore shows two blanks, the separator and its
// own. A block with real lines replaces the list before it, but one holding nothing except blanks
// leaves it alone.
TEST(FilterDeclarations, SuffixBlocksCloseInColumnOneOnly) {
  const struct {
    const char* what;
    QByteArray text;
    QString fileTypes;
  } cases[] = {
      {"two types", "<suffix>\r\nmp3\r\nwav\r\n</suffix>\r\n", "File Types: MP3 WAV"},
      {"closing tag in any case", "<suffix>\r\nmp3\r\n</SUFFIX>\r\nwav\r\n", "File Types: MP3"},
      {"an indented closing line is a type", "<suffix>\r\nmp3\r\n </suffix>\r\n", "File Types: MP3  </SUFFIX>"},
      {"a block to the end of the file", "<suffix>\r\nogg\r\nflac", "File Types: OGG FLAC"},
      {"an empty block changes nothing", "<suffix>\r\nmp3\r\n</suffix>\r\n<suffix>\r\n  \r\n</suffix>\r\n",
       "File Types: MP3"},
      {"each block starts a new list", "<suffix>\r\nmp3\r\n</suffix>\r\n<suffix>\r\nwav\r\n</suffix>\r\n",
       "File Types: WAV"},
      {"no block", "<name>x\r\n", "File Types:"},
  };
  for (const auto& c : cases) {
    CoreFixture fx;
    const QString plugins = Plugins(fx);
    WriteFile(plugins + QStringLiteral("/f.zif"), c.text);
    FilterInformation info;
    // The declaration is found by the row's file, f.zif; the name x need not match anything
    // declared in it. ASSERT ends the whole test, since info would mean nothing after a failed
    // read.
    ASSERT_TRUE(ReadFilterInformation(plugins, FilterKind::Import, {QStringLiteral("x"), QStringLiteral("f.zif")},
                                      &info))
        << c.what;
    EXPECT_EQ(info.fileTypes, c.fileTypes) << c.what;
  }
}

// Of the five import files two become rows. a-old.zif goes to tooNew, while the empty file and the
// one with an empty name are dropped without being reported anywhere.
TEST(FilterList, BuiltInRowFirstThenListedDeclarationsInFileOrder) {
  CoreFixture fx;
  const QString plugins = Plugins(fx);
  // The prefixes a- to f- fix the order of the files, so the expected rows do not depend on the
  // order in which they were written.
  WriteFile(plugins + QStringLiteral("/a-old.zif"), "<name>Needs newer\r\n<requires>111\r\n");
  WriteFile(plugins + QStringLiteral("/b-csv.zif"), "<name>CSV\r\n<exe>csv.sh\r\n");
  WriteFile(plugins + QStringLiteral("/c-empty.zif"), "");
  WriteFile(plugins + QStringLiteral("/d-noname.zif"), "<exe>x.sh\r\n<name>\r\n");
  WriteFile(plugins + QStringLiteral("/e-export.zef"), "<name>Exporter\r\n");
  // The extension and the tag are both in mixed case, and the required version equals the current
  // one; none of this may keep the filter out of the list.
  WriteFile(plugins + QStringLiteral("/f-ok.ZIF"), "<Name>Last\r\n<requires>110\r\n");

  const FilterListLoad imports = LoadFilterList(plugins, FilterKind::Import);
  EXPECT_EQ(Names(imports), (QStringList{"ZUV-Importer (built-in)", "CSV", "Last"}));
  EXPECT_EQ(imports.rows[0].file, QLatin1String(kBuiltInFilterMarker));
  EXPECT_EQ(imports.rows[1].file, QStringLiteral("b-csv.zif"));
  EXPECT_EQ(imports.tooNew, QStringList{QStringLiteral("a-old.zif")});
  // A file that can be read but declares no name is not an unreadable one.
  EXPECT_TRUE(imports.unreadable.isEmpty());

  const FilterListLoad exports = LoadFilterList(plugins, FilterKind::Export);
  EXPECT_EQ(Names(exports), (QStringList{"ZUV-Exporter (built-in)", "Exporter"}));

  // The two sentences are parted by a lone CR, without LF, and the file name stands in angle
  // brackets.
  EXPECT_EQ(FilterVersionMessage(QStringLiteral("a-old.zif")),
            "ZUV-Extension-Interface seems to be too old for the extension <a-old.zif> !\r"
            "Install the newest version of ZUV and try again!");
  // No PLUGINS folder: only the built-in row.
  CoreFixture bare;
  EXPECT_EQ(LoadFilterList(bare.core->pluginsFolder(), FilterKind::Import).rows.size(), 1);
}

TEST(FilterInformationPanel, BuiltInTextsDeclaredTextsAndPlaceholders) {
  CoreFixture fx;
  const QString plugins = Plugins(fx);
  WriteFile(plugins + QStringLiteral("/full.zef"),
            "<name>Full\r\n<description>Writes CSV\r\n<copyright>(c) Me\r\n<version>2.1\r\n<suffix>\r\ncsv\r\n</suffix>\r\n");
  WriteFile(plugins + QStringLiteral("/bare.zef"), "<name>Bare\r\n<description>\r\n");
  // One object serves every read of this test, so a text left over from the row before would make
  // a later comparison fail.
  FilterInformation info;
  ASSERT_TRUE(ReadFilterInformation(plugins, FilterKind::Export, {QStringLiteral("Full"), QStringLiteral("full.zef")}, &info));
  EXPECT_EQ(info.fileTypes, QStringLiteral("File Types: CSV"));
  EXPECT_EQ(info.description, QStringLiteral("Writes CSV"));
  EXPECT_EQ(info.copyright, QStringLiteral("(c) Me"));
  EXPECT_EQ(info.version, QStringLiteral("Version: 2.1"));

  // The built-in row after a filter row: its own texts, nothing mixed in.
  ASSERT_TRUE(ReadFilterInformation(plugins, FilterKind::Export,
                                    {QStringLiteral("ZUV-Exporter (built-in)"), QLatin1String(kBuiltInFilterMarker)}, &info));
  EXPECT_EQ(info.fileTypes, QStringLiteral("File Types: *.ZUV"));
  EXPECT_EQ(info.description, QStringLiteral("Exports the selection to a new ZUV-File."));
  EXPECT_EQ(info.version, QStringLiteral("Version: 1.00"));
  ASSERT_TRUE(ReadFilterInformation(plugins, FilterKind::Import,
                                    {QStringLiteral("ZUV-Importer (built-in)"), QLatin1String(kBuiltInFilterMarker)}, &info));
  EXPECT_EQ(info.description, QStringLiteral("Imports a part of a ZUV to the current ZUV-Folder"));

  // A tag with an empty value shows the empty value; a missing one the placeholder.
  ASSERT_TRUE(ReadFilterInformation(plugins, FilterKind::Export, {QStringLiteral("Bare"), QStringLiteral("bare.zef")}, &info));
  EXPECT_EQ(info.description, QString());
  EXPECT_EQ(info.copyright, QStringLiteral("<no copyright>"));
  // The placeholder stands alone, without the "Version: " that precedes a declared value. The file
  // types differ: their label stays even when nothing follows it.
  EXPECT_EQ(info.version, QStringLiteral("<no version>"));
  EXPECT_EQ(info.fileTypes, QStringLiteral("File Types:"));

  // A declaration gone since the list was loaded.
  QString why;
  EXPECT_FALSE(ReadFilterInformation(plugins, FilterKind::Export, {QStringLiteral("Gone"), QStringLiteral("gone.zef")},
                                     &info, &why));
  // The failed read still overwrites info with placeholders, so the panel does not go on showing
  // the previous filter.
  EXPECT_EQ(info.description, QStringLiteral("<no description>"));
}

TEST(FilterPrograms, TheProgramAndWaitModeOfARunAndItsAddOnTag) {
  CoreFixture fx;
  const QString plugins = Plugins(fx);
  WriteFile(plugins + QStringLiteral("/slow.zif"), "<name>S\r\n<exe>tools\\slow.sh\r\n");
  WriteFile(plugins + QStringLiteral("/quick.zif"), "<name>Q\r\n<exe>quick.sh\r\n<Modal>Fast\r\n");
  WriteFile(plugins + QStringLiteral("/none.zif"), "<name>N\r\n");
  FilterProgram p;
  ASSERT_TRUE(ReadFilterProgram(plugins, QStringLiteral("slow.zif"), &p));
  EXPECT_EQ(p.exe, QStringLiteral("tools\\slow.sh"));
  EXPECT_EQ(p.waitMode, QStringLiteral("yes"));
  // The mode is padded with blanks to eight characters, followed by "-" and the program: "yes"
  // gets five blanks, "fast" gets four.
  EXPECT_EQ(FilterAddOnTag(p), QStringLiteral("yes     -tools\\slow.sh"));
  ASSERT_TRUE(ReadFilterProgram(plugins, QStringLiteral("quick.zif"), &p));
  EXPECT_EQ(FilterAddOnTag(p), QStringLiteral("fast    -quick.sh"));
  QString why;
  // A declaration without a program can be listed but not run. The reason names the file, so a
  // message built from it tells the user which one is meant.
  EXPECT_FALSE(ReadFilterProgram(plugins, QStringLiteral("none.zif"), &p, &why));
  EXPECT_TRUE(why.contains(QStringLiteral("none.zif")));
  EXPECT_FALSE(ReadFilterProgram(plugins, QStringLiteral("missing.zif"), &p, &why));
}

// Scheme and host are taken from the configured server, while its path and query are replaced:
// /any/path?x=1 does not appear in the result. Other schemes and plain paths give an empty URL.
TEST(FilterDownloadLink, OnlyHttpAndHttpsServersGiveAPage) {
  const struct {
    const char* server;
    const char* importPage;
  } cases[] = {
      {"", ""},
      {"http://maker.example", "http://maker.example/products/index.php3?catg_id=zuv-extension-import"},
      {"https://maker.example/any/path?x=1", "https://maker.example/products/index.php3?catg_id=zuv-extension-import"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"/usr/bin/xterm", ""},
  };
  for (const auto& c : cases) {
    CoreFixture fx;
    fx.core->WriteIni(QLatin1String(kFilterDownloadServerKey), QString::fromLatin1(c.server));
    EXPECT_EQ(FilterDownloadPage(*fx.core, FilterKind::Import).toString(), QLatin1String(c.importPage)) << c.server;
  }
  CoreFixture fx;
  // No download server is written here, so the page is built from HOMEPAGE. Its trailing slash is
  // not doubled in the result.
  fx.core->WriteIni(QStringLiteral("HOMEPAGE"), QStringLiteral("http://home.example/"));
  EXPECT_EQ(FilterDownloadPage(*fx.core, FilterKind::Export).toString(),
            QStringLiteral("http://home.example/products/index.php3?catg_id=zuv-extension-export"));
}

}  // namespace
