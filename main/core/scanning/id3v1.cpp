/*
 * Reads the 128-byte tag at the end of a file and turns its fields into texts and numbers.
 * ReadId3v1Tag() opens the file, ReadId3v1Tail() fetches the last bytes of one already open, and
 * ParseId3v1Tag() decodes them. The genre stays a number in text form until GenreName() or
 * GenreText() looks it up in the shared table; the two differ on 0 and on numbers without a name.
 */
#include "scanning/id3v1.h"

#include "settings/casemode.h"
#include "text/numeric.h"
#include "text/text.h"

#include "scanning/scanreaders.h"

#include <cmath>

namespace zuv {
namespace {

// The genre vocabulary written into catalogs; 119 and 140 have no name.
constexpr int kGenreCount = 145;
// A name's position is its genre number, so entries must not be moved or removed; each nullptr
// holds a place to keep the later names at their numbers.
const char* const kGenres[kGenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel",
    "Noise", "Alt. Rock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta Rap", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk/Rock",
    "National Folk", "Swing", "Fast-Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", nullptr, "Duet", "Punk Rock", "Drum Solo", "A Capella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk",
    "Polsk Punk", "Beat", "Christian Gansta", "Heavy Metal", "Black Metal", "Crossover", nullptr,
    "Christian Rock", "Merengue", "Salsa", "Trash Metal"};

// Both a text to show and a marker: ParseId3v1Tag() stores it and GenreName() compares against it.
const QString kUnknownGenre = QStringLiteral("<unknown>");

// One text field of the tag: up to its first NUL, ISO-8859-1, no control
// characters, no surrounding blanks.
QString tagText(QByteArrayView field) {
  const qsizetype nul = field.indexOf('\0');
  if (nul >= 0) field = field.first(nul);
  return TrimAll(ReplaceControlChars(QString::fromLatin1(field)));
}

QString genreAt(double value) {
  // The negated range also turns away NaN, for which every comparison is false, before the cast to
  // int. 145 fails the limit and 17.5 the whole-number test, while 17 gives "Rock".
  if (!(value >= 0 && value < kGenreCount) || value != std::floor(value)) return QString();
  const char* name = kGenres[int(value)];
  return name ? QString::fromLatin1(name) : QString();
}

}  // namespace

int Id3v1Year(QByteArrayView yearBytes) {
  const double v = NumericValue(QString::fromLatin1(yearBytes));
  // A year outside what the field can mean (a negative number, "9e99") is
  // no year; it must not stop a scan.
  if (!(v > -0.5 && v < 32767.5)) return 0;
  int year = int(RoundHalfEven(v));
  const QString text = QString::number(year);
  // The digits of the number count, not those of the field: 98 becomes 1998, 20 becomes 2020 and
  // 21 becomes 1921, while a single digit such as 5 stays as it is.
  if (text.size() == 2) year += year <= 20 ? 2000 : 1900;
  return year;
}

Id3v1Tag ParseId3v1Tag(QByteArrayView t) {
  Id3v1Tag tag;
  // The size test must come first: the marker check and the fixed offsets below rely on 128 bytes
  // being there.
  if (t.size() != kId3v1TagSize || QByteArrayView(t.first(3)).compare("TAG", Qt::CaseInsensitive) != 0) return tag;
  tag.present = true;
  tag.title = tagText(t.sliced(3, 30));
  tag.artist = tagText(t.sliced(33, 30));
  tag.album = tagText(t.sliced(63, 30));
  tag.year = Id3v1Year(t.sliced(93, 4));
  // Takes bytes 97 to 125 and leaves byte 126 for the track. Where byte 125 is the zero that
  // precedes a track number, tagText() ends the text there.
  tag.comment = tagText(t.sliced(97, 29));
  const int track = quint8(t[126]);
  // In a tag without a track, byte 126 is the last character of the comment. A blank (32) or a
  // letter lies above 30 and so gives 0.
  tag.track = (track >= 1 && track <= 30) ? track : 0;
  const int genre = quint8(t[127]);
  // The table has names beyond 115, but a tag's byte above that is stored as "<unknown>".
  tag.genreNumber = genre > 115 ? kUnknownGenre : QString::number(genre);
  return tag;
}

namespace detail {
bool ReadId3v1Tail(PosixFile& f, qint64 size, Id3v1Tag& tag) {
  tag = Id3v1Tag();
  // Also keeps the read offset below positive.
  if (size <= kId3v1TagSize) return true;
  QByteArray last;
  if (!f.readAt(size - kId3v1TagSize, kId3v1TagSize, last)) return false;
  tag = ParseId3v1Tag(last);  // a file cut short meanwhile gives fewer bytes: no tag
  return true;
}
}  // namespace detail

bool ReadId3v1Tag(const QString& path, Id3v1Tag& tag, int* errnum) {
  tag = Id3v1Tag();
  detail::PosixFile f(path);
  qint64 size = -1;
  // The order matters: the size is asked only of an open file, and the tail is read only once the
  // size is known.
  if (!f.isOpen() || (size = f.size()) < 0 || !detail::ReadId3v1Tail(f, size, tag)) {
    if (errnum) *errnum = f.error();
    return false;
  }
  return true;
}

QString GenreName(const QString& genreNumber) {
  if (genreNumber.isEmpty() || genreNumber == kUnknownGenre) return kUnknownGenre;
  return genreAt(NumericValue(genreNumber));
}

QString GenreText(int genre) {
  // Genre 0 counts as unknown here, although GenreName("0") gives "Blues".
  if (genre < 1) return kUnknownGenre;
  const QString name = genreAt(genre);
  return name.isEmpty() ? kUnknownGenre : name;
}

}  // namespace zuv
