// LoadPlugins and LoadAddOns: the list files byte for byte, the messages with
// their titles, disabling, the splash texts, and the readers of the lists.
#include "testsupport.h"

#include "extensions/extensionlists.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zuv;
using zuvtest::CoreFixture;

namespace {

// Each test writes declarations into a fresh program folder, runs a loader and compares three
// results: the bytes of the list file, the messages told and the splash lines. Messages and splash
// lines pile up over the loads of one test, so a second load is judged by what it adds.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override { QDir(fx.dir.path()).mkdir(QStringLiteral("PLUGINS")); }
  // Declaring a name a second time replaces its text. ARefusalIsToldOncePerRun needs this to give
  // b.zup a different fault between two loads.
  void declare(const QString& name, const QByteArray& text) { fx.write(QStringLiteral("PLUGINS/") + name, text); }
  // Flattens each message told so far to "title | text", so that a whole run compares as one list.
  // The icon check does not stop the loop: a wrong icon fails the test, but the texts are still
  // returned.
  QStringList messages() const {
    QStringList out;
    for (const auto& m : fx.prompter.told) {
      EXPECT_EQ(m.icon, MsgIcon::Critical);
      out << m.title + QStringLiteral(" | ") + m.text;
    }
    return out;
  }
  // The result tells whether the list could be written, not whether the declarations were
  // accepted. A load that refuses plug-ins still returns true.
  bool loadPlugins() {
    return LoadPlugins(*fx.core, [this](const QString& t) { splash << t; });
  }
  // Writes into the same splash list as loadPlugins, so a test that checks the texts of both has
  // to clear it in between.
  bool loadAddOns() {
    return LoadAddOns(*fx.core, [this](const QString& t) { splash << t; });
  }

  CoreFixture fx;
  QStringList splash;
};

}  // namespace

TEST_F(Lists, PlugInListHoldsThreeLinesPerAcceptedPlugInInFileOrder) {
  // Written before Alpha.zup but expected after it, which shows that the list follows the file
  // names and not the order of creation.
  declare(QStringLiteral("zeta.zup"), "<exe>z.sh\r\n<events>\r\nzuvload\r\nzuvclose\r\n</events>\r\n");
  // The event block has no closing tag here: the end of the file ends it as well. The program is
  // upper-cased in the list while its argument "/x" keeps its case.
  declare(QStringLiteral("Alpha.zup"), "<EXE>tools\\a.sh /x\r\n<MODAL>t500\r\n<EVENTS>\r\nZUVSTART\r\n");
  // A complete declaration under another suffix. It must show up neither in the list nor in the
  // splash texts.
  declare(QStringLiteral("notes.txt"), "<EXE>n\r\n<EVENTS>\r\nZUVSTART\r\n");
  ASSERT_TRUE(loadPlugins());
  // A record is program, events, wait mode. Each event gets a "#" behind it, the last one too, and
  // zeta.zup, which has no MODAL line, gets "yes".
  EXPECT_EQ(fx.read(QStringLiteral("pluglist.tmp")),
            QByteArray("TOOLS\\A.SH /x\r\nZUVSTART#\r\nT500\r\n"
                       "Z.SH\r\nZUVLOAD#ZUVCLOSE#\r\nyes\r\n"));
  EXPECT_TRUE(fx.prompter.told.isEmpty());
  EXPECT_EQ(splash, (QStringList{QStringLiteral("Loading Plug-In: Alpha.zup"), QStringLiteral("Loading Plug-In: zeta.zup")}));
}

TEST_F(Lists, AddOnListHoldsFiveLinesPerAcceptedAddOn) {
  // Menu, program, events and mode come out upper-cased, while the caption keeps its case and its
  // "&". NAME and VERSION are accepted but leave nothing in the list.
  declare(QStringLiteral("ren.zua"),
          "<NAME>Renamer\r\n<EXE>quillset\r\n<MENU>entry\r\n<CAPTION>Mass &Renamer\r\n<MODAL>fast\r\n"
          "<EVENTS>\r\nREFRESH\r\nTOCRESET\r\n</EVENTS>\r\n<VERSION>1\r\n");
  // Without events the fourth line stays empty instead of being left out. Otherwise a reader
  // counting five lines per record would take "yes" for the events.
  declare(QStringLiteral("simple.zua"), "<EXE>s\r\n<MENU>help\r\n<CAPTION>Simple\r\n");
  ASSERT_TRUE(loadAddOns());
  EXPECT_EQ(fx.read(QStringLiteral("addlist.tmp")),
            QByteArray("ENTRY\r\nQUILLSET\r\nMass &Renamer\r\nREFRESH#TOCRESET#\r\nFAST\r\n"
                       "HELP\r\nS\r\nSimple\r\n\r\nyes\r\n"));
  EXPECT_EQ(ReadAddOnList(fx.path(QStringLiteral("addlist.tmp"))),
            (QList<AddOnRecord>{{QStringLiteral("ENTRY"), QStringLiteral("QUILLSET"), QStringLiteral("Mass &Renamer"),
                                 QStringLiteral("REFRESH#TOCRESET#"), QStringLiteral("FAST")},
                                {QStringLiteral("HELP"), QStringLiteral("S"), QStringLiteral("Simple"), QString(),
                                 QStringLiteral("yes")}}));
}

TEST_F(Lists, RefusedDeclarationsGetTheirMessagesAndLeaveNoTrace) {
  struct Case {
    const char* file;
    QByteArray text;
    // What this one file adds to the messages, in order; empty for a declaration that is accepted.
    QStringList messages;
  };
  // The prefixes a_ to e_ make the load order equal to the table order, so the expected messages
  // can simply be strung together. A new case needs a name that sorts into its place. A lone \r
  // breaks lines inside a message, unlike the \r\n of the files.
  const std::vector<Case> plugIns = {
      {"a_hash.zup", "<EXE>x\r\n<EVENTS>\r\nZUV#LOAD\r\n",
       {"Error | Illegal Function Call in Plug-In \"a_hash.zup\" !\rZUV will not load this Plug-In!"}},
      {"b_many.zup", "<EXE>x\r\n<EVENTS>\r\n" + QByteArray("E\r\n").repeated(31),
       {"Error | Failure in Plug-In \"b_many.zup\" !\rThere are to many event-calls in the Plug-In.\r"
        "ZUV will not load this Plug-In!"}},
      // A complete declaration for a newer interface: the version message
      // alone, once however often it says so, and also when something else
      // in it is beyond this program.
      {"c_version.zup", "<REQUIRES>111\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n",
       {"Version Error! | ZUV-Extension-Interface seems to be too old for the plug-in <c_version.zup> !\r"
        "Install the newest version of ZUV and try again!"}},
      {"c_version_newer_tags.zup", "<REQUIRES>200\r\n<RUN>x\r\n<EVENTS>\r\nA#B\r\n",
       {"Version Error! | ZUV-Extension-Interface seems to be too old for the plug-in <c_version_newer_tags.zup> !\r"
        "Install the newest version of ZUV and try again!"}},
      {"c_version_twice.zup", "<REQUIRES>111\r\n<EXE>x\r\n<REQUIRES>120\r\n<EVENTS>\r\nA\r\n",
       {"Version Error! | ZUV-Extension-Interface seems to be too old for the plug-in <c_version_twice.zup> !\r"
        "Install the newest version of ZUV and try again!"}},
      {"d_empty.zup", "", {"Error | Insufficient or illegal Plug-In Declaration in: \"d_empty.zup\" !\r"
                           "ZUV will not load this Plug-In!"}},
      {"e_good.zup", "<EXE>good\r\n<EVENTS>\r\nZUVLOAD\r\n", {}},
  };
  QStringList expected;
  // All files are in place before the single load, which also shows that a refused file does not
  // keep the later ones from loading.
  for (const Case& c : plugIns) {
    declare(QLatin1String(c.file), c.text);
    expected += c.messages;
  }
  ASSERT_TRUE(loadPlugins());
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(fx.read(QStringLiteral("pluglist.tmp")), QByteArray("GOOD\r\nZUVLOAD#\r\nyes\r\n"));
}

// A declaration refused at start is not told again when the list is made
// again in the same run (the plug-in list after the extension manager); a
// new fault of it is.
TEST_F(Lists, ARefusalIsToldOncePerRun) {
  // Three different faults: too new an interface, a "#" inside an event name, and an add-on
  // without a caption.
  declare(QStringLiteral("a.zup"), "<REQUIRES>111\r\n<EXE>x\r\n<EVENTS>\r\nA\r\n");
  declare(QStringLiteral("b.zup"), "<EXE>x\r\n<EVENTS>\r\nZUV#LOAD\r\n");
  declare(QStringLiteral("c.zua"), "<EXE>x\r\n<MENU>entry\r\n");
  ASSERT_TRUE(loadPlugins());
  ASSERT_TRUE(loadAddOns());
  const QStringList first = messages();
  ASSERT_EQ(first.size(), 3);
  ASSERT_TRUE(loadPlugins());
  ASSERT_TRUE(loadAddOns());
  EXPECT_EQ(messages(), first);
  // Without its event block b.zup now fails for another reason, so it speaks again. The fault of
  // a.zup is unchanged and stays silent, hence four messages and not five.
  declare(QStringLiteral("b.zup"), "<EXE>x\r\n");
  ASSERT_TRUE(loadPlugins());
  // Must be an ASSERT, because last() may not be called on an empty list.
  ASSERT_EQ(messages().size(), 4);
  EXPECT_EQ(messages().last(),
            "Error | Insufficient or illegal Plug-In Declaration in: \"b.zup\" !\rZUV will not load this Plug-In!");
}

TEST_F(Lists, AddOnMessagesSayAddOn) {
  // A dash in an event name would break the AddOnTag, which is split at the first dash after the
  // mode field: "yes     LIST-REFRESH#-X" would give the events "LIST" and the program
  // "REFRESH#-X".
  declare(QStringLiteral("a.zua"), "<EXE>x\r\n<MENU>entry\r\n<CAPTION>A\r\n<EVENTS>\r\nLIST-REFRESH\r\n");
  declare(QStringLiteral("b.zua"), "<EXE>x\r\n<MENU>entry\r\n<CAPTION>B\r\n<EVENTS>\r\n" +
                                       QByteArray("R\r\n").repeated(30) + "</EVENTS>\r\n");
  // A caption of 31 characters is refused with the general declaration message; it has no text of
  // its own.
  declare(QStringLiteral("c.zua"), "<EXE>x\r\n<MENU>entry\r\n<CAPTION>" + QByteArray(31, 'c') + "\r\n");
  declare(QStringLiteral("d.zua"), "<REQUIRES>999\r\n<EXE>x\r\n<MENU>entry\r\n<CAPTION>D\r\n");
  ASSERT_TRUE(loadAddOns());
  EXPECT_EQ(messages(),
            (QStringList{
                "Error | Illegal Function Call in Add-On \"a.zua\" !\rZUV will not load this Add-On!",
                "Error | Failure in Add-On \"b.zua\" !\rThere are to many event-calls in the add-on.\r"
                "ZUV will not load this Add-On!",
                "Error | Insufficient or illegal Add-On Declaration in: \"c.zua\" !\rZUV will not load this Add-On!",
                "Version Error! | ZUV-Extension-Interface seems to be too old for the plug-in <d.zua> !\r"
                "Install the newest version of ZUV and try again!",
            }));
  EXPECT_EQ(fx.read(QStringLiteral("addlist.tmp")), QByteArray());
  // Even with every add-on refused the list file is made, only empty.
  EXPECT_TRUE(QFile::exists(fx.path(QStringLiteral("addlist.tmp"))));
}

TEST_F(Lists, ExactlyYesDisablesAndTheSplashSaysSo) {
  declare(QStringLiteral("myplug.zup"), "<EXE>m\r\n<EVENTS>\r\nZUVLOAD\r\n");
  declare(QStringLiteral("other.zup"), "<EXE>o\r\n<EVENTS>\r\nZUVLOAD\r\n");
  ASSERT_TRUE(fx.core->WriteIni(QStringLiteral("PLUGINDISABLEMYPLUG.ZUP"), QStringLiteral("YES")));
  // Lower-case "yes" does not disable: the value is compared exactly, while the file name in the
  // key is upper-cased.
  ASSERT_TRUE(fx.core->WriteIni(QStringLiteral("PLUGINDISABLEOTHER.ZUP"), QStringLiteral("yes")));
  ASSERT_TRUE(loadPlugins());
  EXPECT_EQ(fx.read(QStringLiteral("pluglist.tmp")), QByteArray("O\r\nZUVLOAD#\r\nyes\r\n"));
  // The loading text comes first for a disabled plug-in too, and the skipping text follows it.
  EXPECT_EQ(splash, (QStringList{QStringLiteral("Loading Plug-In: myplug.zup"),
                                 QStringLiteral("Skipping Plug-In: myplug.zup(Disabled by User)"),
                                 QStringLiteral("Loading Plug-In: other.zup")}));

  // A disabled declaration is not even read: its faults say nothing.
  declare(QStringLiteral("broken.zua"), "<EXE>x\r\n<EVENTS>\r\n#\r\n");
  ASSERT_TRUE(fx.core->WriteIni(QStringLiteral("ADDONDISABLEBROKEN.ZUA"), QStringLiteral("YES")));
  splash.clear();
  ASSERT_TRUE(loadAddOns());
  EXPECT_TRUE(fx.prompter.told.isEmpty());
  EXPECT_EQ(splash, (QStringList{QStringLiteral("Loading Add-On: broken.zua"),
                                 QStringLiteral("Skipping Add-On: broken.zua(Disabled by User)")}));
}

TEST_F(Lists, EachLoadReplacesTheWholeList) {
  declare(QStringLiteral("a.zup"), "<EXE>a\r\n<EVENTS>\r\nZUVLOAD\r\n");
  ASSERT_TRUE(loadPlugins());
  QFile::remove(fx.path(QStringLiteral("PLUGINS/a.zup")));
  // With its only declaration gone the load still succeeds and must empty the list, or the removed
  // plug-in would stay in it.
  ASSERT_TRUE(loadPlugins());
  EXPECT_EQ(fx.read(QStringLiteral("pluglist.tmp")), QByteArray());
  // No PLUGINS folder at all: an empty list.
  QDir(fx.path(QStringLiteral("PLUGINS"))).removeRecursively();
  ASSERT_TRUE(loadAddOns());
  EXPECT_EQ(fx.read(QStringLiteral("addlist.tmp")), QByteArray());
}

TEST_F(Lists, UnreadableOrHugeDeclarationsAreRefusedWithTheDeclarationMessage) {
  // The declaration in front is complete, and the blanks alone take the file 21 bytes past the
  // limit.
  declare(QStringLiteral("big.zup"), "<EXE>x\r\n<EVENTS>\r\nA\r\n" + QByteArray(kMaxDeclarationSize, ' '));
  ASSERT_TRUE(loadPlugins());
  EXPECT_EQ(messages(), QStringList{"Error | Insufficient or illegal Plug-In Declaration in: \"big.zup\" !\r"
                                    "ZUV will not load this Plug-In!"});
  EXPECT_EQ(fx.read(QStringLiteral("pluglist.tmp")), QByteArray());
}

TEST_F(Lists, AListThatCannotBeWrittenIsReportedAndNothingElseChanges) {
  declare(QStringLiteral("a.zup"), "<EXE>a\r\n<EVENTS>\r\nZUVLOAD\r\n");
  // A folder holding the list's name cannot be replaced by a file, which makes the write fail
  // whatever rights the test runs with.
  QDir(fx.dir.path()).mkdir(QStringLiteral("pluglist.tmp"));
  EXPECT_FALSE(loadPlugins());
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("Error"));
  // Only the start is compared, as the rest of the text is left open here.
  EXPECT_TRUE(fx.prompter.told[0].text.startsWith(QStringLiteral("Unable to write the Plug-In list")));
  EXPECT_TRUE(QFileInfo(fx.path(QStringLiteral("pluglist.tmp"))).isDir());
}

TEST(ExtensionListFiles, ReadersTakeWholeRecordsOnly) {
  CoreFixture fx;
  // Five lines make one whole record of three and two lines over. The mode of "B" is missing, so
  // that record is dropped rather than filled up.
  const QString path = fx.write(QStringLiteral("pluglist.tmp"), "A\r\nX#\r\nyes\r\nB\r\nY#\r\n");
  EXPECT_EQ(ReadPlugInList(path), (QList<PlugInRecord>{{QStringLiteral("A"), QStringLiteral("X#"), QStringLiteral("yes")}}));
  EXPECT_TRUE(ReadPlugInList(fx.path(QStringLiteral("missing.tmp"))).isEmpty());
  // Bytes and reader must agree on the hard cases as well: a letter outside ASCII and an empty
  // events line in the middle of a record.
  const QList<PlugInRecord> records{{QStringLiteral("P"), QStringLiteral("ZUVLOAD#"), QStringLiteral("T100")},
                                    {QStringLiteral(u"\u00c9"), QString(), QStringLiteral("yes")}};
  zuvtest::WriteFile(path, PlugInListBytes(records));
  EXPECT_EQ(ReadPlugInList(path), records);
}

TEST(ExtensionListFiles, DisableKeyIsTheUpperCasedFileName) {
  EXPECT_EQ(DisableKey(ExtensionKind::PlugIn, QStringLiteral("MyPlug.zup")), QStringLiteral("PLUGINDISABLEMYPLUG.ZUP"));
  // Prefix and file name are joined without a separator: "ADDONDISABLE" and "R.ZUA".
  EXPECT_EQ(DisableKey(ExtensionKind::AddOn, QStringLiteral("r.zua")), QStringLiteral("ADDONDISABLER.ZUA"));
}
