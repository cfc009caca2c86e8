#pragma once
#include <QByteArrayView>
#include <QString>

namespace zuv {

inline constexpr int kId3v1TagSize = 128;

// What an ID3v1 tag (the last 128 bytes of a file) says. Texts are read as
// ISO-8859-1, end at their first NUL byte, lose surrounding blanks and carry
// no control characters.
struct Id3v1Tag {
  bool present = false;
  QString title, artist, album, comment;
  // The genre byte as decimal text ("0" to "115"), "<unknown>" above 115, ""
  // without a tag.
  QString genreNumber;
  int track = 0;  // 1 to 30, else 0
  int year = 0;   // two-digit years widened (10..20 -> 20xx, 21..99 -> 19xx)
};

// Decodes the last 128 bytes of a file longer than 128 bytes. Anything that
// is not 128 bytes starting with "TAG" (in any case) is no tag.
Id3v1Tag ParseId3v1Tag(QByteArrayView last128);

// Reads the tag of a file. A file of 128 bytes or less, or without the marker,
// has none (and that is no failure). False when the file cannot be read; the
// system's error number then goes to *errnum.
bool ReadId3v1Tag(const QString& path, Id3v1Tag& tag, int* errnum = nullptr);

// The year field's text as a year: its numeric value rounded to a whole
// number, two-digit values widened. A value that is no year (negative or past
// 32767, such as "9e99") gives 0.
int Id3v1Year(QByteArrayView yearBytes);

// The genre name that goes into an entry: "<unknown>" for "<unknown>" or an
// empty text, the name of the text's numeric value, or "" for a number
// without a name (119, 140, above 144, negative or fractional).
QString GenreName(const QString& genreNumber);
// The genre name that the file preview shows: the name for 1 to 144, else
// "<unknown>" (0 included).
QString GenreText(int genre);

}  // namespace zuv
