// The extension manager's lists, toggles and configuration/information
// decisions, on a temporary PLUGINS folder.
#include "extmanager.h"

#include "testsupport.h"

#include "extensions/extensionlists.h"
#include "program/core.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::CoreFixture;

namespace {

// Owns the fixture whose temporary folder becomes the program folder. The member fx is complete
// before the constructor body runs, so PLUGINS can be made inside it before a test declares its
// first file.
struct Plugins {
  Plugins() { QDir(fx.dir.path()).mkpath(QStringLiteral("PLUGINS")); }
  // Writes through the core's own plugins folder, so the tests and the code under test agree on
  // the place. The name keeps its case on disk, which lets the tests check where the code
  // upper-cases it.
  void declare(const QString& name, const QByteArray& text) {
    zuvtest::WriteFile(fx.core->pluginsFolder() + u'/' + name, text);
  }
  // Without a list the scan texts are dropped. The callback holds the caller's pointer and is
  // handed over for this one call.
  QList<ExtensionRow> rows(ExtensionKind kind, QStringList* scanned = nullptr) {
    return ListExtensionRows(*fx.core, kind, [scanned](const QString& t) {
      if (scanned) *scanned << t;
    });
  }
  CoreFixture fx;
};

// Leaves the block open: the caller adds the closing tag, or more text. The limit tested below
// lies between 29 and 30 event lines.
QByteArray Events(int lines) {
  QByteArray b = "<EVENTS>\r\n";
  for (int i = 0; i < lines; ++i) b += "ZUVLOAD\r\n";
  return b;
}

// Compares the complete list, so a refused file that slips in fails as surely as a missing one.
// Rows come in file name order regardless of case (a, B, c), with name and file name upper-cased.
TEST(ExtensionRows, PlugInsAreListedAsTheLoaderWouldAcceptThemWithoutAMessage) {
  Plugins p;
  // The smallest tail that makes a plug-in acceptable: a program and one event. The files below
  // vary one thing around it.
  const QByteArray ok = "<EXE>run.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n";
  p.declare("a.zup", "<NAME>Lower Name\r\n" + ok);
  p.declare("B.zup", ok);                                               // no name: listed with an empty one
  p.declare("c.zup", "<NAME>C\r\n<EXE>c\r\n" + Events(29) + "</EVENTS>\r\n");  // 30 lines: accepted
  p.declare("d.zup", "<NAME>D\r\n<EXE>d\r\n" + Events(30) + "</EVENTS>\r\n");  // 31 lines: refused
  // The '#' within the event name is enough to keep this otherwise complete file off the list.
  p.declare("e.zup", "<NAME>E\r\n<EXE>e\r\n<EVENTS>\r\nZUV#LOAD\r\n</EVENTS>\r\n");
  // This and the next file bracket the accepted requirement: 111 is left out, 110 is listed.
  p.declare("f.zup", "<NAME>F\r\n<REQUIRES>111\r\n" + ok);
  p.declare("g.zup", "<NAME>G\r\n<REQUIRES>110\r\n" + ok);
  p.declare("h.zup", "<NAME>H\r\n<EXE>h\r\n");                         // no events
  p.declare("i.zup", QByteArray());                                    // empty
  // The explicit length keeps the leading zero byte from ending the array: three binary bytes and
  // the five characters of the tag make 8.
  p.declare("j.zup", QByteArray("\x00\xff\x01<EXE>\x00", 8));           // binary
  p.declare("k.zup", "<NAME>K\r\n" + ok);
  p.declare("not-a-declaration.txt", "<NAME>X\r\n" + ok);
  // The key is the prefix followed by the upper-cased file name, although the file is k.zup. A
  // disabled plug-in stays in the list, with its third field false.
  p.fx.core->WriteIni(QStringLiteral("PLUGINDISABLEK.ZUP"), QStringLiteral("YES"));
  QStringList scanned;
  const QList<ExtensionRow> rows = p.rows(ExtensionKind::PlugIn, &scanned);
  // Named declarations have something for "Information..."; none here names
  // a configuration program.
  const QList<ExtensionRow> want = {{"LOWER NAME", "A.ZUP", true, false, true},
                                    {"", "B.ZUP", true, false, false},
                                    {"C", "C.ZUP", true, false, true},
                                    {"G", "G.ZUP", true, false, true},
                                    {"K", "K.ZUP", false, false, true}};
  EXPECT_EQ(rows, want);
  // The eleven .zup files a to k are announced, the six refused ones included. The .txt file is
  // not, although its text would be acceptable.
  EXPECT_EQ(scanned.size(), 11);
  // The progress text shows the file name as it is on disk, unlike the upper-cased one in the row.
  EXPECT_EQ(scanned.first(), QStringLiteral("Scanning Plug-In: a.zup"));
  // Refusals are silent here: listing must not open a message for a bad declaration.
  EXPECT_TRUE(p.fx.prompter.told.isEmpty());
}

// Each file adds its own caption to a shared program and menu entry, so the caption decides,
// except in f (a bad event) and g (no menu entry).
TEST(ExtensionRows, AddOnsNeedAPlaceAProgramAndACaptionOfOneToThirtyCharacters) {
  Plugins p;
  const QByteArray base = "<EXE>run.sh\r\n<MENU>entry\r\n";
  p.declare("a.zua", "<NAME>Alpha\r\n<CAPTION>Alpha Tool\r\n" + base);
  p.declare("b.zua", "<CAPTION>Beta caption\r\n" + base);  // listed under its caption, in its case
  // The pair around the length limit: 30 characters are listed, 31 are refused.
  p.declare("c.zua", "<CAPTION>" + QByteArray(30, 'c') + "\r\n" + base);
  p.declare("d.zua", "<CAPTION>" + QByteArray(31, 'd') + "\r\n" + base);
  // A single dash is refused although its length of one is within the limits.
  p.declare("e.zua", "<CAPTION>-\r\n" + base);
  p.declare("f.zua", "<CAPTION>F\r\n" + base + "<EVENTS>\r\nREFRESH-X\r\n</EVENTS>\r\n");
  p.declare("g.zua", "<CAPTION>G\r\n<EXE>g\r\n");  // no menu
  // Add-ons have their own key prefix, so a plug-in and an add-on do not share a switch.
  p.fx.core->WriteIni(QStringLiteral("ADDONDISABLEA.ZUA"), QStringLiteral("YES"));
  const QList<ExtensionRow> rows = p.rows(ExtensionKind::AddOn);
  // A NAME wins over the caption and is upper-cased. A caption standing in for the name does not
  // count as information, so the last field is false for the other two.
  const QList<ExtensionRow> want = {{"ALPHA", "A.ZUA", false, false, true},
                                    {"Beta caption", "B.ZUA", true, false, false},
                                    {QString(30, u'c'), "C.ZUA", true, false, false}};
  EXPECT_EQ(rows, want);
}

// "Configure..." and "Information..." can be pressed only where the
// declaration gives them something to do: a configuration program; an
// information program or a field for the information box.
TEST(ExtensionRows, SayWhetherTheDeclarationCanBeConfiguredOrShown) {
  // The extra text goes in front of a minimal valid declaration. Some tags are in lower case on
  // purpose: they must be recognised all the same.
  const struct {
    const char* name;
    QByteArray extra;
    bool configurable, hasInformation;
  } cases[] = {
      {"bare", "", false, false},
      {"configuration program", "<CONFIG>setup.sh --ask\r\n", true, false},
      {"configuration tag without a program", "<CONFIG>  \r\n", false, false},
      {"information program", "<INFO>about.sh\r\n", false, true},
      {"information tag without a program", "<INFO>\r\n", false, false},
      {"name", "<NAME>Tool\r\n", false, true},
      {"empty name", "<NAME>\r\n", false, false},
      {"version", "<VERSION>1.0\r\n", false, true},
      {"copyright", "<COPYRIGHT>(c) Someone\r\n", false, true},
      {"description", "<description>Does things\r\n", false, true},
      {"both programs", "<config>setup.sh\r\n<info>about.sh\r\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both kinds must give the same answers. A new Plugins per kind gives an empty folder, so the
    // single row is the declared file.
    for (ExtensionKind kind : {ExtensionKind::PlugIn, ExtensionKind::AddOn}) {
      Plugins p;
      const bool plugIn = kind == ExtensionKind::PlugIn;
      // The minimum differs by kind: a plug-in needs an event, an add-on a menu entry and a
      // caption. Without it the file would not be listed and there would be no row to look at.
      p.declare(plugIn ? "x.zup" : "x.zua",
                c.extra + (plugIn ? "<EXE>x.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n"
                                  : "<EXE>x.sh\r\n<MENU>entry\r\n<CAPTION>X\r\n"));
      const QList<ExtensionRow> rows = p.rows(kind);
      // Must stop the test on failure, since rows[0] is read next.
      ASSERT_EQ(rows.size(), 1);
      EXPECT_EQ(rows[0].configurable, c.configurable) << (plugIn ? "plug-in" : "add-on");
      EXPECT_EQ(rows[0].hasInformation, c.hasInformation) << (plugIn ? "plug-in" : "add-on");
    }
  }
}

// Reads the setting back after each toggle, so both the reported state and the stored text are
// checked.
TEST(ExtensionToggle, WritesItsKeyAtOnceBackAndForth) {
  Plugins p;
  bool enabled = true;
  // No key exists yet, which counts as enabled, so the first toggle disables and stores YES. The
  // lower-case file name still gives the upper-case key.
  ASSERT_TRUE(ToggleExtension(*p.fx.core, ExtensionKind::PlugIn, QStringLiteral("a.zup"), &enabled));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(p.fx.core->ReadIni(QStringLiteral("PLUGINDISABLEA.ZUP"), QString()).toString(), QStringLiteral("YES"));
  // The other spelling reaches the same key. Enabling stores NO instead of removing the key.
  ASSERT_TRUE(ToggleExtension(*p.fx.core, ExtensionKind::PlugIn, QStringLiteral("A.ZUP"), &enabled));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(p.fx.core->ReadIni(QStringLiteral("PLUGINDISABLEA.ZUP"), QString()).toString(), QStringLiteral("NO"));
  // Anything but "YES" counts as enabled, so the next toggle disables.
  p.fx.core->WriteIni(QStringLiteral("ADDONDISABLEB.ZUA"), QStringLiteral("yes"));
  ASSERT_TRUE(ToggleExtension(*p.fx.core, ExtensionKind::AddOn, QStringLiteral("B.ZUA"), &enabled));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(p.fx.core->ReadIni(QStringLiteral("ADDONDISABLEB.ZUA"), QString()).toString(), QStringLiteral("YES"));
}

// Runs both buttons over declarations that differ in what they offer. The files need not be
// listable: Full.zua has no program, menu entry or caption, yet its configuration and information
// programs are found.
TEST(ExtensionConfigInfo, WhatConfigureAndInformationDo) {
  Plugins p;
  p.declare("bare.zup", "<EXE>run.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n");
  p.declare("Full.zua",
            "<name>my <b>Tool</b>\r\n<VERSION> 2.1\r\n<copyright>(c) Someone\r\n<DESCRIPTION>Does things\r\n"
            "<version>2.2\r\n<CONFIG>setup.sh --config\r\n<INFO>about.sh\r\n");
  p.declare("empty.zua", "<NAME>\r\n");
  p.declare("blank.zup", "<CONFIG> \r\n<INFO>\r\n<EXE>run.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n");

  // A null text means that the box's wording is not compared, only its kind, tag and title.
  struct Case {
    const char* file;
    const char* which;
    ConfigInfoAction::Kind kind;
    const char* tag;
    const char* title;
    const char* text;
  } cases[] = {
      {"BARE.ZUP", "info", ConfigInfoAction::Kind::InfoBox, "", "ZUV-Extension-Info",
       "NAME: <UNKNOWN>\rDECLARATION-FILE: BARE.ZUP\rCOPYRIGHT: <UNKNOWN>\rVERSION: <UNKNOWN>\rDESCRIPTION: <UNKNOWN>"},
      {"BARE.ZUP", "config", ConfigInfoAction::Kind::NotConfigurable, "", "ZUV-Error",
       "This Extension is not configurable!"},
      {"BARE.ZUP", "anything", ConfigInfoAction::Kind::InfoBox, "", "ZUV-Extension-Info", nullptr},
      {"FULL.ZUA", "config", ConfigInfoAction::Kind::StartProgram, "        -setup.sh --config", "", ""},
      {"FULL.ZUA", "info", ConfigInfoAction::Kind::StartProgram, "        -about.sh", "", ""},
      {"EMPTY.ZUA", "info", ConfigInfoAction::Kind::InfoBox, "", "ZUV-Extension-Info",
       "NAME: \rDECLARATION-FILE: EMPTY.ZUA\rCOPYRIGHT: <UNKNOWN>\rVERSION: <UNKNOWN>\rDESCRIPTION: <UNKNOWN>"},
      // A tag without a program names none.
      {"BLANK.ZUP", "config", ConfigInfoAction::Kind::NotConfigurable, "", "ZUV-Error",
       "This Extension is not configurable!"},
      {"BLANK.ZUP", "info", ConfigInfoAction::Kind::InfoBox, "", "ZUV-Extension-Info", nullptr},
      {"GONE.ZUP", "info", ConfigInfoAction::Kind::Nothing, "", "", ""},
      {"GONE.ZUP", "config", ConfigInfoAction::Kind::Nothing, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.which);
    // The names are passed in upper case while the files are in mixed case, so the lookup must
    // ignore case even where the file system does not.
    const ConfigInfoAction a = ConfigInfo(*p.fx.core, QString::fromLatin1(c.file), QString::fromLatin1(c.which));
    EXPECT_EQ(a.kind, c.kind);
    // For a program the tag is a run of blanks, a dash and the command line with its arguments, as
    // in setup.sh --config. For the other kinds it is empty.
    EXPECT_EQ(a.addOnTag, QString::fromLatin1(c.tag));
    EXPECT_EQ(a.title, QString::fromLatin1(c.title));
    if (c.text) {
      EXPECT_EQ(a.text, QString::fromLatin1(c.text));
    }
  }
  // The fields as written, the last one of a kind; markup stays text.
  ExtensionInfo info;
  // Only two fields are set; the unset ones print <UNKNOWN>. A NAME that is present but empty, as
  // in EMPTY.ZUA above, prints as empty instead, so unset and empty must stay distinct.
  info.name = QStringLiteral("my <b>Tool</b>");
  info.version = QStringLiteral("2.2");
  EXPECT_EQ(ExtensionInfoText(info, QStringLiteral("FULL.ZUA")),
            QStringLiteral("NAME: my <b>Tool</b>\rDECLARATION-FILE: FULL.ZUA\rCOPYRIGHT: <UNKNOWN>\rVERSION: 2.2\r"
                           "DESCRIPTION: <UNKNOWN>"));
  // Written after the earlier calls and still found, so the declaration is read when ConfigInfo is
  // called. Having no information program, it leads to the box.
  p.declare("noprog.zua", "<NAME>N\r\n<VERSION>1\r\n");
  const ConfigInfoAction box = ConfigInfo(*p.fx.core, QStringLiteral("NOPROG.ZUA"), QStringLiteral("info"));
  EXPECT_EQ(box.text, QStringLiteral("NAME: N\rDECLARATION-FILE: NOPROG.ZUA\rCOPYRIGHT: <UNKNOWN>\rVERSION: 1\r"
                                     "DESCRIPTION: <UNKNOWN>"));
}

}  // namespace
