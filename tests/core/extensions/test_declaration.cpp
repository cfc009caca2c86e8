// The declaration reader: tags, the event block and its limits, the verdicts
// of LoadPlugins/LoadAddOns, the information tags and the filter format.
#include "testsupport.h"

#include "extensions/declaration.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;
using Verdict = ExtensionDeclaration::Verdict;

namespace {

// Fixes the version at 110 for all cases, so a <REQUIRES> of 110 passes and 111 is too new.
ExtensionDeclaration Parse(const QByteArray& text, ExtensionKind kind) {
  return ParseExtensionDeclaration(DeclarationLines(text), kind, 110);
}

// n event lines "E1".."En", each ended by CR LF.
QByteArray Events(int n) {
  QByteArray out;
  for (int i = 1; i <= n; ++i) out += "E" + QByteArray::number(i) + "\r\n";
  return out;
}

// The form in which the parser joins event names: EventList(2) is "E1#E2#", with the mark after
// the last name too. As "#" ends each name, a name containing it could not be told from two names.
QString EventList(int n) {
  QString out;
  for (int i = 1; i <= n; ++i) out += QStringLiteral("E%1#").arg(i);
  return out;
}

// One declaration and everything expected of it. The text fields are compared for refused
// declarations as well, so they show how far reading got before the refusal.
struct Case {
  const char* what;
  ExtensionKind kind;
  QByteArray text;
  // Insufficient is reached when the whole text has been read and something needed is missing or
  // too new. IllegalCall and TooManyEvents end the reading at the line that causes them.
  Verdict verdict;
  // Just the program part of exe is upper-cased, up to the first blank outside quotes; arguments
  // such as /tmp/List.txt keep their case because they may name files. modal and events are
  // upper-cased as a whole, and caption is left as written.
  QString exe, modal, events, caption;
  // Counts the <REQUIRES> lines above 110, not the highest number. "1.2e2 or so" reads as 120 and
  // "&H6F" as hexadecimal 111, so that case expects 2. Lines after an immediate refusal are not
  // counted: with 200 before it and 300 behind it the result is 1.
  int tooNewRequires;
};

const ExtensionKind P = ExtensionKind::PlugIn;
const ExtensionKind A = ExtensionKind::AddOn;
// The three tags an add-on cannot do without. Cases that append an event block to them therefore
// test the block alone, and their exe comes out as TOOL.
const QByteArray kAddOnHead = "<EXE>tool\r\n<MENU>entry\r\n<CAPTION>Tool\r\n";

// The rows come in groups: case and trimming, the limit of 30 lines in a block, forbidden
// characters, missing tags, versions, then line ends and encodings. A line with "#" is refused
// before it is added, so events lacks it, while "LIST-REFRESH#" is present although its "-" leads
// to a refusal. In the encoding rows, bytes that are not valid UTF-8 are read as Windows-1252, so
// 0x80 becomes the euro sign. A byte-order mark has to be dropped, or the first line would not
// begin with <EXE>.
std::vector<Case> Cases() {
  return {
      {"tags in any case, values upper-cased", P, "<exe>ren.exe\r\n<Events>\r\nzuvload\r\nzuvclose\r\n</events>\r\n",
       Verdict::Accepted, "REN.EXE", "", "ZUVLOAD#ZUVCLOSE#", "", 0},
      {"arguments keep their case; only the program part is upper-cased", P,
       "<EXE>mytool.sh /tmp/List.txt --Name=My\r\n<EVENTS>\r\nzuvload\r\n", Verdict::Accepted,
       "MYTOOL.SH /tmp/List.txt --Name=My", "", "ZUVLOAD#", "", 0},
      {"a quoted program part is one word", A,
       "<EXE>\"sub dir/My Tool.sh\" \"/Tmp/A B\" x\r\n<MENU>entry\r\n<CAPTION>Tool\r\n", Verdict::Accepted,
       "\"SUB DIR/MY TOOL.SH\" \"/Tmp/A B\" x", "", "", "Tool", 0},
      {"lines are trimmed; blanks after the tag belong to the value", P,
       "   <EXE> ren.exe   \r\n  <MODAL>fast\r\n<EVENTS>\r\n  zuvload  \r\n", Verdict::Accepted, " REN.EXE", "FAST",
       "ZUVLOAD#", "", 0},
      {"the later of two tags wins", P, "<EXE>a\r\n<EXE>b\r\n<MODAL>t500\r\n<MODAL>no\r\n<EVENTS>\r\nX\r\n",
       Verdict::Accepted, "B", "NO", "X#", "", 0},
      {"a caption keeps its case", A, "<exe>t\r\n<menu>entry\r\n<Caption>My Tool\r\n", Verdict::Accepted, "T", "", "",
       "My Tool", 0},
      {"29 names and the closing tag are 30 lines", P, "<EXE>x\r\n<EVENTS>\r\n" + Events(29) + "</EVENTS>\r\n",
       Verdict::Accepted, "X", "", EventList(29), "", 0},
      {"30 names and the closing tag are 31 lines", P, "<EXE>x\r\n<EVENTS>\r\n" + Events(30) + "</EVENTS>\r\n",
       Verdict::TooManyEvents, "X", "", EventList(30), "", 0},
      {"30 names up to the end of the file", P, "<EXE>x\r\n<EVENTS>\r\n" + Events(30), Verdict::Accepted, "X", "",
       EventList(30), "", 0},
      {"empty lines count toward the 30", P, "<EXE>x\r\n<EVENTS>\r\n" + Events(28) + "\r\n</EVENTS>\r\n",
       Verdict::Accepted, "X", "", EventList(28), "", 0},
      {"an empty 30th line makes the closing tag the 31st", P,
       "<EXE>x\r\n<EVENTS>\r\n" + Events(29) + "\r\n</EVENTS>\r\n", Verdict::TooManyEvents, "X", "", EventList(29),
       "", 0},
      {"the limit is per block", P, "<EXE>x\r\n<EVENTS>\r\n" + Events(29) + "</EVENTS>\r\n<EVENTS>\r\nMORE\r\n",
       Verdict::Accepted, "X", "", EventList(29) + "MORE#", "", 0},
      {"a plug-in's blocks add up", P, "<EXE>x\r\n<EVENTS>\r\nA\r\n</EVENTS>\r\n<EVENTS>\r\nB\r\n</EVENTS>\r\n",
       Verdict::Accepted, "X", "", "A#B#", "", 0},
      {"an add-on's later block starts anew", A,
       kAddOnHead + "<EVENTS>\r\nREFRESH\r\n</EVENTS>\r\n<EVENTS>\r\nTOCRESET\r\n</EVENTS>\r\n", Verdict::Accepted,
       "TOOL", "", "TOCRESET#", "Tool", 0},
      {"\"#\" in an event line", P, "<EXE>x\r\n<EVENTS>\r\nZUV#LOAD\r\n", Verdict::IllegalCall, "X", "", "", "", 0},
      {"\"#\" in an add-on's event line", A, kAddOnHead + "<EVENTS>\r\nA#\r\n", Verdict::IllegalCall, "TOOL", "", "",
       "Tool", 0},
      {"\"#\" on the closing line", P, "<EXE>x\r\n<EVENTS>\r\nA\r\n</EVENTS>#\r\n", Verdict::IllegalCall, "X", "",
       "A#", "", 0},
      {"\"-\" in an add-on's calls", A, kAddOnHead + "<EVENTS>\r\nLIST-REFRESH\r\n</EVENTS>\r\n",
       Verdict::IllegalCall, "TOOL", "", "LIST-REFRESH#", "Tool", 0},
      {"\"-\" in a plug-in's events is allowed", P, "<EXE>x\r\n<EVENTS>\r\nA-B\r\n", Verdict::Accepted, "X", "",
       "A-B#", "", 0},
      {"reading stops at a refusal: a later <EXE> is not read", P, "<EXE>x\r\n<EVENTS>\r\n#\r\n<EXE>y\r\n",
       Verdict::IllegalCall, "X", "", "", "", 0},
      {"an add-on without events", A, kAddOnHead, Verdict::Accepted, "TOOL", "", "", "Tool", 0},
      {"a plug-in without events", P, "<EXE>x\r\n", Verdict::Insufficient, "X", "", "", "", 0},
      {"a plug-in with an empty block", P, "<EXE>x\r\n<EVENTS>\r\n\r\n</EVENTS>\r\n", Verdict::Insufficient, "X",
       "", "", "", 0},
      {"an empty <EXE>", P, "<EXE>\r\n<EVENTS>\r\nA\r\n", Verdict::Insufficient, "", "", "A#", "", 0},
      {"no <EXE>", A, "<MENU>entry\r\n<CAPTION>Tool\r\n", Verdict::Insufficient, "", "", "", "Tool", 0},
      {"an empty file", P, "", Verdict::Insufficient, "", "", "", "", 0},
      {"an add-on without <MENU>", A, "<EXE>t\r\n<CAPTION>Tool\r\n", Verdict::Insufficient, "T", "", "", "Tool", 0},
      {"a caption of 30 characters", A, "<EXE>t\r\n<MENU>zuv\r\n<CAPTION>" + QByteArray(30, 'c') + "\r\n",
       Verdict::Accepted, "T", "", "", QString(30, u'c'), 0},
      {"a caption of 31 characters", A, "<EXE>t\r\n<MENU>zuv\r\n<CAPTION>" + QByteArray(31, 'c') + "\r\n",
       Verdict::Insufficient, "T", "", "", QString(31, u'c'), 0},
      {"the caption \"-\"", A, "<EXE>t\r\n<MENU>zuv\r\n<CAPTION>-\r\n", Verdict::Insufficient, "T", "", "", "-", 0},
      {"an empty caption", A, "<EXE>t\r\n<MENU>zuv\r\n<CAPTION>\r\n", Verdict::Insufficient, "T", "", "", "", 0},
      {"<MENU> and <CAPTION> mean nothing to a plug-in", P,
       "<EXE>x\r\n<MENU>entry\r\n<CAPTION>Tool\r\n<EVENTS>\r\nA\r\n", Verdict::Accepted, "X", "", "A#", "", 0},
      {"<REQUIRES> 110", P, "<REQUIRES>110\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n", Verdict::Accepted, "X", "", "A#", "", 0},
      {"<REQUIRES> 111: version message, then refused at the end", P,
       "<REQUIRES>111\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n", Verdict::Insufficient, "X", "", "A#", "", 1},
      {"<REQUIRES> reads its leading number", A, kAddOnHead + "<REQUIRES> 1.2e2 or so\r\n<REQUIRES>&H6F\r\n",
       Verdict::Insufficient, "TOOL", "", "", "Tool", 2},
      {"<REQUIRES> without a number", P, "<REQUIRES>new\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n", Verdict::Accepted, "X", "",
       "A#", "", 0},
      {"a version line before a refusal at once is still shown", P,
       "<REQUIRES>200\r\n<EXE>x\r\n<EVENTS>\r\nA#\r\n<REQUIRES>300\r\n", Verdict::IllegalCall, "X", "", "", "", 1},
      {"CR-only lines", P, "<EXE>x\r<EVENTS>\rA\rB\r</EVENTS>\r", Verdict::Accepted, "X", "", "A#B#", "", 0},
      {"LF-only lines", A, "<EXE>t\n<MENU>help\n<CAPTION>Help Me\n<EVENTS>\nrefresh\n", Verdict::Accepted, "T", "",
       "REFRESH#", "Help Me", 0},
      {"Windows-1252 bytes", A, "<EXE>t\r\n<MENU>zuv\r\n<CAPTION>Caf\xe9 \x80\r\n", Verdict::Accepted, "T", "", "",
       QStringLiteral(u"Caf\u00e9 \u20ac"), 0},
      {"UTF-8 with a byte-order mark", A, "\xEF\xBB\xBF<EXE>t\r\n<MENU>zuv\r\n<CAPTION>Caf\xc3\xa9\r\n",
       Verdict::Accepted, "T", "", "", QStringLiteral(u"Caf\u00e9"), 0},
  };
}

}  // namespace

TEST(ExtensionDeclaration, JudgesEveryCaseLikeTheLoaders) {
  for (const Case& c : Cases()) {
    // Adds the row's description to each failure below, which would otherwise give the same source
    // line for any row.
    SCOPED_TRACE(c.what);
    const ExtensionDeclaration d = Parse(c.text, c.kind);
    // The verdict is a scoped enum, so it is cast for gtest to print a readable number.
    EXPECT_EQ(int(d.verdict), int(c.verdict));
    EXPECT_EQ(d.exe, c.exe);
    EXPECT_EQ(d.modal, c.modal);
    EXPECT_EQ(d.events, c.events);
    EXPECT_EQ(d.caption, c.caption);
    EXPECT_EQ(d.tooNewRequires, c.tooNewRequires);
  }
}

// The default is lower-case "yes", while a declared mode comes back upper-cased as "YES". Code
// that compares the result has to allow for both.
TEST(ExtensionDeclaration, AnEmptyModeWaitsAsYes) {
  EXPECT_EQ(Parse("<EXE>x\r\n<EVENTS>\r\nA\r\n", P).waitMode(), QStringLiteral("yes"));
  EXPECT_EQ(Parse("<EXE>x\r\n<MODAL>\r\n<EVENTS>\r\nA\r\n", P).waitMode(), QStringLiteral("yes"));
  EXPECT_EQ(Parse("<EXE>x\r\n<MODAL>yes\r\n<EVENTS>\r\nA\r\n", P).waitMode(), QStringLiteral("YES"));
}

// This parser upper-cases the name; ReadExtensionInfo keeps its case, so that is the one to use
// for showing it.
TEST(ExtensionDeclaration, NameIsReadUpperCased) {
  EXPECT_EQ(Parse("<name>My Plug\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n", P).name, QStringLiteral("MY PLUG"));
}

TEST(ExtensionDeclaration, BinaryGarbageIsRefusedNotCrashed) {
  QByteArray junk;
  // 7919 is odd, so the product modulo 256 passes through every byte value once in 256 steps, 16
  // times in all. The bytes are the same on every run, which keeps a failure repeatable.
  for (int i = 0; i < 4096; ++i) junk += char((i * 7919) % 256);
  // Both kinds are tried because they need different tags and judge event lines by different
  // rules.
  for (ExtensionKind k : {P, A}) {
    const ExtensionDeclaration d = Parse(junk, k);
    EXPECT_FALSE(d.accepted());
  }
  // NUL bytes inside a value are carried, not cut.
  const ExtensionDeclaration d = Parse(QByteArray("<EXE>a\0b\r\n<EVENTS>\r\nX\r\n", 22), P);
  // The length 22 is given because a plain literal would end at the NUL. It counts 10 bytes for
  // each of the first two lines, then "X" and its CR, which is enough to end the line.
  EXPECT_TRUE(d.accepted());
  // The letter after the NUL is upper-cased as well, so the NUL does not end the program part as a
  // blank would.
  EXPECT_EQ(d.exe, QString(QStringLiteral("A") + QChar(0) + QStringLiteral("B")));
}

TEST(ExtensionDeclaration, ManyLinesAreReadInOnePass) {
  // 200000 lines outside any event block: ignored lines, no limit.
  QByteArray text = "<EXE>x\r\n<EVENTS>\r\nA\r\n</EVENTS>\r\n";
  // These lines go straight to the parser, so the size limit of ReadDeclarationBytes plays no
  // part.
  for (int i = 0; i < 200000; ++i) text += "some other line\r\n";
  EXPECT_TRUE(Parse(text, P).accepted());
}

// Unlike the parser above, this reader judges nothing. It collects the texts to show, and a tag
// counts wherever it stands, even between <EVENTS> and its closing tag.
TEST(ExtensionInfo, KeepsTheCaseAndTheLastOccurrence) {
  const ExtensionInfo info = ReadExtensionInfo(DeclarationLines(
      "<NAME>First\r\n<name>Mass Renamer\r\n<Version>1.2\r\n<COPYRIGHT> (c) Someone\r\n"
      "<DESCRIPTION>Renames files\r\n<CONFIG>quillset /st\r\n<EVENTS>\r\n<NAME>In the block\r\n</EVENTS>\r\n"));
  EXPECT_EQ(info.name, QStringLiteral("In the block"));  // the event block is not special here
  EXPECT_EQ(info.version, QStringLiteral("1.2"));
  // The blank after the tag belongs to the value, as it does for the other declaration tags.
  EXPECT_EQ(info.copyright, QStringLiteral(" (c) Someone"));
  EXPECT_EQ(info.description, QStringLiteral("Renames files"));
  // Whether the tag is present is kept apart from its value, so an empty <CONFIG> can be told from
  // a missing one.
  EXPECT_TRUE(info.hasConfig);
  EXPECT_EQ(info.configProgram, QStringLiteral("quillset /st"));
  EXPECT_FALSE(info.hasInfo);
}

TEST(FilterDeclaration, ReadsTheFilterTags) {
  // Filter text is split by DeclarationRawLines, which keeps the blanks around a line. The block
  // lines "  csv ", "txt" and "  </suffix>" are joined with one blank each and the outer blanks
  // dropped, which gives two blanks before TXT and three before </SUFFIX>. The next line begins
  // with the closing tag and ends the block in spite of the text after it.
  const FilterDeclaration f = ParseFilterDeclaration(DeclarationRawLines(
      "<name> CSV Import\r\n<EXE>filters\\csv.sh\r\n<Modal>FASTER\r\n<description>Reads CSV\r\n"
      "<version>2\r\n<suffix>\r\n  csv \r\ntxt\r\n  </suffix>\r\n</SUFFIX> trailing\r\n<suffix>\r\n   \r\n</suffix>\r\n"
      "<requires>110\r\n"));
  EXPECT_EQ(f.name, QStringLiteral(" CSV Import"));
  EXPECT_EQ(f.exe, QStringLiteral("filters\\csv.sh"));
  // The value need only begin with "fast", so FASTER counts too.
  EXPECT_TRUE(f.fast);
  EXPECT_EQ(f.description, QStringLiteral("Reads CSV"));
  EXPECT_EQ(f.version, QStringLiteral("2"));
  // Untrimmed lines; a closing tag that does not begin in the first column is
  // a line of the block; the empty second block changes nothing.
  EXPECT_EQ(f.suffixes, QStringLiteral("CSV  TXT   </SUFFIX>"));
  EXPECT_FALSE(f.requiresTooNew);
  // No version is passed here, so this also pins the default: 110 is accepted and 111 is too new.
  EXPECT_TRUE(ParseFilterDeclaration(DeclarationRawLines("<requires>110\r\n<REQUIRES>111\r\n")).requiresTooNew);
  EXPECT_FALSE(ParseFilterDeclaration(DeclarationRawLines("<modal>yes\r\n")).fast);
}

// Extension and order both ignore case: sorting by character code would put C.zup before b.zup. A
// longer extension such as .zupx does not match, and hidden files are left out.
TEST(DeclarationFiles, ListsRegularFilesOfTheExtensionAlphabetically) {
  QTemporaryDir dir;
  for (const char* name : {"b.zup", "A.ZUP", "c.zua", "d.zupx", "C.zup", ".hidden.zup"})
    zuvtest::WriteFile(dir.filePath(QLatin1String(name)), "x");
  // A folder whose name would match, to show that matching the name is not enough.
  QDir(dir.path()).mkdir(QStringLiteral("folder.zup"));
  EXPECT_EQ(ListDeclarationFiles(dir.path(), QStringLiteral("zup")),
            (QStringList{QStringLiteral("A.ZUP"), QStringLiteral("b.zup"), QStringLiteral("C.zup")}));
  EXPECT_EQ(ListDeclarationFiles(dir.path(), QStringLiteral("zua")), QStringList{QStringLiteral("c.zua")});
  // A missing folder gives an empty list rather than an error, so callers need not check for it
  // first.
  EXPECT_TRUE(ListDeclarationFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("zup")).isEmpty());
}

TEST(DeclarationFiles, AHugeFileIsNotRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.zup"));
  // One byte over the limit. The same file is later written with exactly the limit, which must
  // still be read, so the pair pins the boundary itself.
  zuvtest::WriteFile(path, QByteArray(kMaxDeclarationSize + 1, 'x'));
  QByteArray bytes;
  QString error;
  EXPECT_FALSE(ReadDeclarationBytes(path, &bytes, &error));
  EXPECT_FALSE(error.isEmpty());
  zuvtest::WriteFile(path, QByteArray(kMaxDeclarationSize, 'x'));
  EXPECT_TRUE(ReadDeclarationBytes(path, &bytes, &error));
  // A missing file is reported through the result, like one that is too large.
  EXPECT_FALSE(ReadDeclarationBytes(dir.filePath(QStringLiteral("none.zup")), &bytes, &error));
}
