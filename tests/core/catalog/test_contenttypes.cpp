#include "catalog/contenttypes.h"

#include "settings/options.h"

#include "testsupport.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuv;

TEST(ContentTypeOf, HandPickedExtensions) {
  // A few rows chosen by hand (not copied from the table): first and later
  // extensions of a row, look-alikes of neighbouring rows, a type without a
  // kind, two types of one kind, and extensions the table does not know.
  struct Row {
    const char* extension;
    const char* type;
    const char* kind;
  } rows[] = {
      {"zuv", "Document: ZUV DataBase", "zuv"},
      {"doc", "Document: Text", "txt"},
      {"hlp", "Document: Help File", ""},  // a type without a kind
      {"mp3", "Audio: unknown", "mp3"},
      {"mpeg3", "Audio: unknown", "mp3"},
      {"mpeg", "Document: Video/Animation", "video"},  // not the audio alias above
      {"mp2", "Document: Video/Animation", "video"},   // nor audio by its name
      {"tiff", "Document: Image", "image"},
      {"sys", "Document: System File", "system"},
      {"diz", "Document: Information File", "info"},
      {"wav", "Audio: unknown", "sound"},  // the same type as mp3, another kind
      {"gz", "Document: Compressed File", "compressed"},
      {"html", "Document: Html", "html"},
      {"exe", "Software: Application", "exe"},
      {"bat", "Software: unknown", "exe"},  // same kind, other type
      // The unknown-extension row.
      {"flac", "<Unknown Content Type>", ""},
      {"7z", "<Unknown Content Type>", ""},
      {"mp", "<Unknown Content Type>", ""},  // a prefix of known ones
      {"mp33", "<Unknown Content Type>", ""},
  };
  for (const Row& r : rows) {
    QString arg = QString::fromLatin1(r.extension);
    const ContentClass c = ContentTypeOf(arg);
    EXPECT_EQ(c.contentType, r.type) << r.extension;
    EXPECT_EQ(c.fileKind, r.kind) << r.extension;
    EXPECT_EQ(arg, QString::fromLatin1(r.extension));
  }
}

TEST(ContentTypeOf, NormalisesTheExtensionItWasGiven) {
  struct Case {
    const char* given;
    const char* normalised;
    const char* kind;
  } cases[] = {
      {"MP3", "mp3", "mp3"},  {".Mp3", "mp3", "mp3"}, {"  .TXT  ", "txt", "txt"}, {"..mp3", ".mp3", ""},
      {"", "", ""},           {" ", "", ""},          {".", "", ""},             {"m p3", "m p3", ""},
  };
  for (const Case& c : cases) {
    QString arg = QString::fromLatin1(c.given);
    const ContentClass cls = ContentTypeOf(arg);
    EXPECT_EQ(arg, c.normalised) << c.given;
    EXPECT_EQ(cls.fileKind, c.kind) << c.given;
  }
  QString none;
  EXPECT_EQ(ContentTypeOf(none).contentType, "<Unknown Content Type>");
}

TEST(ContentTypeIcon, VocabularyAndIcons) {
  ASSERT_EQ(kContentTypeCount, 30);
  QSet<QString> names;
  for (const ContentTypeInfo& t : kContentTypes) {
    names.insert(QString::fromLatin1(t.name));
    EXPECT_EQ(ContentTypeIconNumber(QString::fromLatin1(t.name)), t.icon) << t.name;
  }
  EXPECT_EQ(names.size(), 30);
  struct Case {
    const char* type;
    int icon;
  } cases[] = {
      {"Audio: Album", 1},           {"Audio: unknown", 1},          {"Document: Text", 4},
      {"Document: Presentation", 13}, {"Document: ZUV DataBase", 11}, {"Document: Encrypted File", 2},
      {"Document: Help File", 20},    {"Document: Information File", 3}, {"Software: Freeware", 9},
      {"unknown", 18},                {"<Unknown Content Type>", 18}, {"audio: album", 18},  // names compare exactly
      {"", 18},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentTypeIconNumber(QString::fromLatin1(c.type)), c.icon) << c.type;
}

TEST(ContentTypeIcon, OptionsDecideWhetherTheStoredTypeCounts) {
  struct Case {
    bool enhanced, enhanceNormal;
    const char* path;
    const char* stored;
    const char* typeAfter;
    int icon;
  } cases[] = {
      // Enhanced view off: the extension decides, whatever is stored.
      {false, true, "/m/a.mp3", "Document: Text", "Audio: unknown", 1},
      {false, false, "/m/a.txt", "Audio: Album", "Document: Text", 4},
      // On: the stored type counts...
      {true, false, "/m/a.mp3", "Document: Text", "Document: Text", 4},
      // ...unless it is empty...
      {true, false, "/m/a.zip", "", "Document: Compressed File", 17},
      {true, false, "/m/noext", "", "<Unknown Content Type>", 18},
      // ...or "unknown" while the normal view is enhanced too.
      {true, true, "/m/a.html", "unknown", "Document: Html", 15},
      {true, false, "/m/a.html", "unknown", "unknown", 18},
      {true, true, "C:\\old\\a.NFO", "unknown", "Document: Information File", 3},
  };
  for (const Case& c : cases) {
    Options o;
    o.USEENHANCEDVIEW = c.enhanced;
    o.ENHANCENORMALVIEW = c.enhanceNormal;
    QString type = QString::fromLatin1(c.stored);
    EXPECT_EQ(ContentTypeIcon(QString::fromLatin1(c.path), type, o), c.icon) << c.path << " " << c.stored;
    EXPECT_EQ(type, c.typeAfter) << c.path << " " << c.stored;
  }
}
