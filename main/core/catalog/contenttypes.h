#pragma once
#include <QString>

namespace zuv {

struct Options;

// The fixed vocabulary of content types, in the order the entry editor lists
// them, with the number of each one's icon (1-based, in the content-type icon
// list shared by the entry list, the entry editor and the file preview).
struct ContentTypeInfo {
  const char* name;
  int icon;
};
inline constexpr int kContentTypeCount = 30;
extern const ContentTypeInfo kContentTypes[kContentTypeCount];

// What ContentTypeOf hands back for an extension missing from its table, and
// the icon of that and of every text outside the vocabulary.
inline constexpr const char* kUnknownContentTypeMarker = "<Unknown Content Type>";
inline constexpr int kUnknownContentTypeIcon = 18;

// The result of classifying an extension: the content type and the kind
// keyword ("zuv", "txt", "mp3", "video", "image", "system", "info", "sound",
// "compressed", "html", "exe", or "" for none).
struct ContentClass {
  QString contentType;
  QString fileKind;
};

// Classifies a file name extension. The argument is normalised in place: trimmed,
// lower-cased and without one leading ".".
ContentClass ContentTypeOf(QString& extension);
// The same for a value the caller does not need back.
inline ContentClass ClassifyExtension(QString extension) { return ContentTypeOf(extension); }
// The same for the extension of a (native or "\") path.
ContentClass ClassifyPath(const QString& path);

// The icon number of a content type (kUnknownContentTypeIcon for any text
// outside the vocabulary; names compare exactly).
int ContentTypeIconNumber(const QString& contentType);

// The icon for an entry of the given file and stored content type. With
// USEENHANCEDVIEW off, or for an empty type, or for "unknown" with
// ENHANCENORMALVIEW on, the type derived from the file's extension is used
// instead and handed back in contentType.
int ContentTypeIcon(const QString& path, QString& contentType, const Options& options);

}  // namespace zuv
