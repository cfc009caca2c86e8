// Seeds: tests/data/fuzz/scanreaders and the mp3 fixtures in tests/data/mp3.
// Feeds arbitrary bytes to the scanner's readers: the MPEG header decoder
// (with and without an ID3v2 tag in front), the ID3v1 tag parser, the genre
// and content-type lookups, and the file-name scheme parser with a scheme and
// a path cut from the input. None may crash, hang or read out of bounds, and
// what they hand back keeps the promises checked below (a broken one aborts,
// so libFuzzer keeps the input like a crash).
#include "catalog/contenttypes.h"
#include "scanning/id3v1.h"
#include "scanning/mpegheader.h"
#include "scanning/namescheme.h"
#include "settings/options.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void promise(bool kept, const char* what) {
  if (!kept) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

bool cleanText(const QString& t) {
  for (QChar c : t)
    if (c.unicode() < 32) return false;
  return !t.startsWith(u' ') && !t.endsWith(u' ');
}

void checkMp3(const zuv::Mp3Info& i) {
  static const QStringList modes{"", "Stereo", "Joint-Stereo", "Dual Channel", "Mono"};
  static const QStringList rates{"0", "22050", "24000", "16000", "44100", "48000", "32000"};
  promise(modes.contains(i.mode), "mode is one of the four names or empty");
  promise(rates.contains(i.frequency), "frequency is one of the table's");
  promise(i.length.isEmpty() == (i.bitrate == QLatin1String("0")), "a length exactly when there is a bitrate");
  promise(i.description.isEmpty() == i.mode.isEmpty(), "a description exactly when a header was decoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView all(reinterpret_cast<const char*>(data), qsizetype(size));

  // The start of a file: the first 10 bytes, and the 4 after an ID3v2 tag.
  const QByteArrayView head = all.first(qMin<qsizetype>(all.size(), 10));
  const qint64 tag = zuv::Id3v2TagSize(head);
  QByteArrayView frame;
  if (tag > 0 && tag < all.size()) frame = all.sliced(tag, qMin<qint64>(4, all.size() - tag));
  checkMp3(zuv::DecodeMp3Start(head, frame, all.size()));
  checkMp3(zuv::DecodeMp3Header(all.first(qMin<qsizetype>(all.size(), 4)), all.size() * 977));

  // The end of a file: its last 128 bytes as a tag, and the genre it names.
  const QByteArrayView tail = all.last(qMin<qsizetype>(all.size(), zuv::kId3v1TagSize));
  const zuv::Id3v1Tag t = zuv::ParseId3v1Tag(tail);
  promise(t.present == (tail.size() == zuv::kId3v1TagSize && tail.first(3).compare("TAG", Qt::CaseInsensitive) == 0),
          "a tag exactly when 128 bytes start with the marker");
  for (const QString& f : {t.title, t.artist, t.album, t.comment}) promise(cleanText(f), "tag texts are clean");
  promise(t.track >= 0 && t.track <= 30, "track 0 to 30");
  promise(!zuv::GenreName(t.genreNumber).isEmpty(), "a tag's genre always has a name or <unknown>");
  const int year = zuv::Id3v1Year(all.first(qMin<qsizetype>(all.size(), 4)));
  promise(year >= 0 && year <= 32767, "a year is 0 to 32767");

  // Texts: a scheme up to the first NUL byte, the rest as the path.
  const QString text = QString::fromUtf8(all);
  const qsizetype nul = text.indexOf(QChar(0));
  zuv::Options o;
  o.SCANSCHEME = nul >= 0 ? text.left(nul) : QString();
  const QString path = nul >= 0 ? text.mid(nul + 1) : text;
  o.ALLOWFOLDERSCAN = size % 2 == 0;
  o.SONGGOTPRIORITY = size % 3 == 0;
  const zuv::SchemeFields sf = zuv::ParseNameByScheme(path, o);
  for (const QString& f : {sf.title, sf.artist, sf.album, sf.producer})
    promise(!f.startsWith(u' ') && !f.endsWith(u' '), "scheme fields are trimmed");
  (void)zuv::GenreName(path);
  QString ext = path;
  (void)zuv::ContentTypeOf(ext);
  QString type = o.SCANSCHEME;
  (void)zuv::ContentTypeIcon(path, type, o);
  return 0;
}
