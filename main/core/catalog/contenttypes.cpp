/*
 * Maps file extensions to content types and content types to icon numbers. Two constant tables
 * feed two hashes, each built on its first use and unchanged after that. Every classification ends
 * in ContentTypeOf, which normalises the extension and looks it up, while the icon number is found
 * separately by the type's exact name. The two tables are therefore joined only by the spelling of
 * the type names.
 */
#include "catalog/contenttypes.h"

#include "settings/options.h"
#include "text/paths.h"
#include "text/text.h"

#include <QHash>

namespace zuv {

// The array length is fixed: a row too many does not compile, while a missing row would leave a
// null name with icon 0 that iconIndex() then takes in as an empty type.
const ContentTypeInfo kContentTypes[kContentTypeCount] = {
    {"Audio: Album", 1},
    {"Audio: CD Single", 1},
    {"Audio: Compilation", 1},
    {"Audio: Single-Track", 1},
    {"Audio: Soundtrack", 1},
    {"Audio: MixTape", 1},
    {"Audio: Vinyl", 1},
    {"Audio: Cassette", 1},
    {"Audio: unknown", 1},
    {"Document: Text", 4},
    {"Document: Presentation", 13},
    {"Document: Database", 14},
    {"Document: ZUV DataBase", 11},
    {"Document: Html", 15},
    {"Document: 3D-Scene", 16},
    {"Document: Video/Animation", 8},
    {"Document: Image", 10},
    {"Document: Compressed File", 17},
    {"Document: Encrypted File", 2},
    {"Document: unknown", 5},
    {"Document: Help File", 20},
    {"Document: System File", 5},
    {"Document: Information File", 3},
    {"Software: Application", 9},
    {"Software: Tool", 9},
    {"Software: Shareware", 9},
    {"Software: Freeware", 9},
    {"Software: Other Wares", 9},
    {"Software: unknown", 9},
    {"unknown", 18},
};

namespace {

struct ExtensionRow {
  // Lower case, no dot, exactly one blank between two extensions: split() keeps empty parts, so a
  // double blank would give files without an extension this row's type.
  const char* extensions;  // blank-separated
  // Must match a name in kContentTypes to the letter, or the icon falls back to 18.
  const char* contentType;
  const char* kind;
};

const ExtensionRow kExtensionTable[] = {
    {"zuv", "Document: ZUV DataBase", "zuv"},
    {"txt doc rtf", "Document: Text", "txt"},
    {"hlp", "Document: Help File", ""},
    {"mp3 mpeg3", "Audio: unknown", "mp3"},
    {"avi mpg mpeg mpeg1 mpeg2 mpeg4 mp1 mp2 mp4 mov", "Document: Video/Animation", "video"},
    {"jpg jpeg gif png tif tiff iff bmp pcx cdr cmx cgm wmf cga", "Document: Image", "image"},
    {"ini sys", "Document: System File", "system"},
    {"nfo diz", "Document: Information File", "info"},
    {"wav au sun voc smp mod s3m vox", "Audio: unknown", "sound"},
    {"zip arj gz", "Document: Compressed File", "compressed"},
    {"htm html", "Document: Html", "html"},
    {"com exe", "Software: Application", "exe"},
    {"bat", "Software: unknown", "exe"},
};

// Built once: every adding run classifies each of its files.
const QHash<QString, ContentClass>& extensionIndex() {
  static const QHash<QString, ContentClass> index = [] {
    QHash<QString, ContentClass> h;
    for (const ExtensionRow& row : kExtensionTable) {
      const ContentClass c{QString::fromLatin1(row.contentType), QString::fromLatin1(row.kind)};
      // An extension listed in two rows takes the later row, since insert() replaces.
      for (const QString& ext : QString::fromLatin1(row.extensions).split(u' ')) h.insert(ext, c);
    }
    return h;
  }();
  return index;
}

const QHash<QString, int>& iconIndex() {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> h;
    for (const ContentTypeInfo& t : kContentTypes) h.insert(QString::fromLatin1(t.name), t.icon);
    return h;
  }();
  return index;
}

QString extensionOf(const QString& path) { return SplitNativePath(path).Extension; }

}  // namespace

// Blanks go before the dot is looked for, so " .MP3 " becomes "mp3" and is found. Only one dot is
// dropped: "..txt" ends as ".txt" and is unknown.
ContentClass ContentTypeOf(QString& extension) {
  QString e = extension;
  qsizetype b = 0, end = e.size();
  while (b < end && e[b] == u' ') ++b;
  while (end > b && e[end - 1] == u' ') --end;
  e = e.mid(b, end - b).toLower();
  if (e.startsWith(u'.')) e.remove(0, 1);
  extension = e;
  const auto& index = extensionIndex();
  auto it = index.constFind(e);
  // An empty extension ends here too. The marker is no vocabulary name, so its icon comes from the
  // default in ContentTypeIconNumber.
  if (it == index.constEnd()) return {QString::fromLatin1(kUnknownContentTypeMarker), QString()};
  return *it;
}

int ContentTypeIconNumber(const QString& contentType) {
  return iconIndex().value(contentType, kUnknownContentTypeIcon);
}

int ContentTypeIcon(const QString& path, QString& contentType, const Options& options) {
  // Lists call this for every row they show: split the path only when the
  // extension is needed.
  const bool fromExtension = !options.USEENHANCEDVIEW || contentType.isEmpty() ||
                             (options.ENHANCENORMALVIEW && contentType == QLatin1String("unknown"));
  // Overwrites the caller's text, also with the marker: "a.xyz" with an empty type hands back
  // "<Unknown Content Type>" and icon 18.
  if (fromExtension) contentType = ClassifyExtension(extensionOf(path)).contentType;
  return ContentTypeIconNumber(contentType);
}

ContentClass ClassifyPath(const QString& path) { return ClassifyExtension(extensionOf(path)); }

}  // namespace zuv
