#pragma once
#include <QByteArray>
#include <QString>

namespace quillset {

// The ID3-tagging page of the options window.
struct TagOptions {
  bool leaveExisting = false;   // "Leave entire ID3 header untouched if already existant."
  bool overwriteEmpty = true;   // "Also overwrite old-tags if new tag is an empty string."
  bool title = true, artist = true, album = true, year = true, comment = true, genre = true;
};

// The texts that go into one file's tag.
struct TagTexts {
  QString title, artist, album, year, comment, genre;
};

inline constexpr int kTagSize = 128;
inline constexpr int kTagTextWidth = 30;
inline constexpr int kTagYearWidth = 4;
inline constexpr int kNoGenre = 255;

// A text as ISO-8859-1 bytes fitted to a field: filled up with NUL bytes, or
// cut to width - 3 characters and "..." when longer. A character outside
// ISO-8859-1 becomes "?", a control character "_".
QByteArray FitTagField(const QString& text, int width);

// The genre byte of a genre text: the number of a name of the catalog's genre
// list (exact spelling), 255 for "<unknown>" or nothing, else the text's
// numeric value rounded. -1 when that value lies outside 0..255.
int GenreNumber(const QString& genre);

// The new 128 bytes of a tag, built whole before anything is written. oldTag
// is the file's present tag (empty when it has none): fields that keep their
// old bytes come from it. False (and nothing built) for a genre out of range.
bool BuildId3v1Tag(const QByteArray& oldTag, const TagTexts& texts, const TagOptions& options, QByteArray& tag,
                   QString* error = nullptr);

// True when the file starts like MPEG audio: a valid frame header at the
// start, or right after an ID3v2 tag (and the NUL padding some encoders
// leave behind it). A name ending in ".mp3" alone proves nothing.
bool LooksLikeMpegAudio(const QString& path);

enum class TagWriteResult {
  Written,        // the tag was written over the old one or appended
  LeftUntouched,  // an existing tag was kept as the options ask
  NotMpeg,        // no tag, and the file is no MPEG audio file: nothing appended
  Failed,         // nothing written (or the file restored to its old length)
};

// Writes (or rewrites) the ID3v1 tag of one file: the last 128 bytes when
// they start with "TAG" in any case and the file is longer than 128 bytes,
// else 128 new bytes at the end. No other byte of the file is touched.
TagWriteResult WriteId3v1TagFile(const QString& path, const TagTexts& texts, const TagOptions& options,
                                 QString* error = nullptr);

}  // namespace quillset
