/*
 * Builds an ID3v1 tag in memory and puts it at the end of a file, over an existing tag or
 * appended. WriteId3v1TagFile drives the rest: it reads the last 128 bytes, has BuildId3v1Tag
 * compose a complete replacement from them and the new texts, and only then writes. A file without
 * a tag must first pass LooksLikeMpegAudio. Reads and writes name their offset, so the
 * descriptor's own position plays no part. Failures of system calls travel in errno, which must be
 * read before another call changes it.
 */
#include "id3v1writer.h"

#include "scanning/id3v1.h"
#include "scanning/mpegheader.h"
#include "text/numeric.h"
#include "settings/casemode.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillset {
namespace {

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Name -> number of the catalog's genre list, as the catalog spells them.
const QHash<QString, int>& genreNumbers() {
  static const QHash<QString, int> table = [] {
    QHash<QString, int> t;
    for (int i = 0; i < 256; ++i) {
      const QString name = zuv::GenreName(QString::number(i));
      // When two numbers share a name, the lower one is kept, because the loop counts upwards and
      // skips names already present.
      if (!name.isEmpty() && name != QLatin1String("<unknown>") && !t.contains(name)) t.insert(name, i);
    }
    return t;
  }();
  return table;
}

// One pread may deliver fewer bytes than asked, so the loop goes on from where it stopped.
// Reaching the end of the file early counts as failure.
bool readFully(int fd, qint64 offset, char* buf, qint64 n) {
  qint64 done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, buf + done, size_t(n - done), off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += r;
  }
  return true;
}

bool writeFully(int fd, qint64 offset, const char* buf, qint64 n) {
  qint64 done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd, buf + done, size_t(n - done), off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A write of zero bytes sets no errno; EIO gives the caller something to report.
      if (r == 0) errno = EIO;
      return false;
    }
    done += r;
  }
  return true;
}

// A valid MPEG audio frame header: frame sync, a known version and layer, a
// usable bitrate index and sampling rate.
bool isFrameHeader(const unsigned char* h) {
  // The sync is eleven set bits. FF FB 90, for example, passes: version bits 3, layer bits 1,
  // bitrate index 9, sampling index 0.
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  if (((h[1] >> 3) & 0x03) == 0x01) return false;  // reserved version
  if (((h[1] >> 1) & 0x03) == 0x00) return false;  // reserved layer
  if ((h[2] >> 4) == 0x0F) return false;           // bad bitrate index
  if (((h[2] >> 2) & 0x03) == 0x03) return false;  // reserved sampling rate
  return true;
}

}  // namespace

QByteArray FitTagField(const QString& text, int width) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const char32_t cp : text.toUcs4()) {
    if (cp < 32) bytes += '_';
    else if (cp <= 0xFF) bytes += char(cp);
    else bytes += '?';
  }
  // Needs a width of at least 3. In the year field of width 4, "12345" becomes "1...".
  if (bytes.size() > width) return bytes.left(width - 3) + "...";
  return bytes + QByteArray(width - bytes.size(), '\0');
}

int GenreNumber(const QString& genre) {
  if (genre.isEmpty() || genre == QLatin1String("<unknown>")) return kNoGenre;
  const auto it = genreNumbers().constFind(genre);
  if (it != genreNumbers().constEnd()) return it.value();
  const double v = zuv::NumericValue(genre);
  // Tested before rounding so that the conversion cannot overflow, and again afterwards, since a
  // value such as 255.5 may round to 256.
  if (!std::isfinite(v) || v < -0.5 || v > 255.5) return -1;
  const qint64 n = zuv::RoundHalfEven(v);
  return (n >= 0 && n <= 255) ? int(n) : -1;
}

bool BuildId3v1Tag(const QByteArray& oldTag, const TagTexts& texts, const TagOptions& o, QByteArray& tag,
                   QString* error) {
  const bool hadTag = oldTag.size() == kTagSize;
  const bool keepEmpty = hadTag && !o.overwriteEmpty;
  int genre = kNoGenre;
  if (o.genre) {
    if (keepEmpty && zuv::TrimAll(texts.genre).isEmpty()) {
      genre = quint8(oldTag[kTagSize - 1]);
    } else {
      genre = GenreNumber(texts.genre);
      if (genre < 0) {
        if (error) *error = QStringLiteral("the genre \"%1\" has no number from 0 to 255").arg(texts.genre);
        return false;
      }
    }
  }
  QByteArray out;
  out.reserve(kTagSize);
  out += "TAG";
  struct Field {
    bool on;
    const QString& value;
    int width;
  };
  // The order is the tag's layout and must stay: 3 bytes "TAG", 30 + 30 + 30 + 4 + 30 of text and
  // 1 of genre make 128.
  const Field fields[] = {{o.title, texts.title, kTagTextWidth},   {o.artist, texts.artist, kTagTextWidth},
                          {o.album, texts.album, kTagTextWidth},   {o.year, texts.year, kTagYearWidth},
                          {o.comment, texts.comment, kTagTextWidth}};
  for (const Field& f : fields) {
    if (!f.on) {
      // A field that is switched off is blanked, even when the old tag held text there.
      out += QByteArray(f.width, '\0');
    } else if (keepEmpty && zuv::TrimAll(f.value).isEmpty()) {
      // The bytes built so far give the offset of the field in the old tag: 3 for the title, 33
      // for the artist.
      out += oldTag.mid(out.size(), f.width);
    } else {
      out += FitTagField(f.value, f.width);
    }
  }
  out += char(quint8(genre));
  tag = out;
  return true;
}

bool LooksLikeMpegAudio(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char head[10] = {};
    const qint64 size = st.st_size;
    if (size >= 4 && readFully(fd, 0, head, std::min<qint64>(size, 10))) {
      const qint64 v2 = size >= 10 ? zuv::Id3v2TagSize(QByteArrayView(head, 10)) : 0;
      if (v2 == 0) {
        ok = isFrameHeader(reinterpret_cast<const unsigned char*>(head));
      } else if (v2 > 0) {
        // Some encoders pad past the size the ID3v2 header gives: skip NULs.
        constexpr qint64 kPadWindow = 64 * 1024;
        // The window leaves room for a 4-byte header behind 64 KiB of padding. n is negative when
        // the ID3v2 size runs past the file's end; the file is then refused.
        const qint64 n = std::min<qint64>(size - v2, kPadWindow + 4);
        QByteArray after(int(std::max<qint64>(n, 0)), '\0');
        if (n >= 4 && readFully(fd, v2, after.data(), n)) {
          qint64 p = 0;
          while (p + 4 <= n && after[p] == '\0') ++p;
          ok = p + 4 <= n && isFrameHeader(reinterpret_cast<const unsigned char*>(after.constData() + p));
        }
      }
    }
  }
  ::close(fd);
  return ok;
}

TagWriteResult WriteId3v1TagFile(const QString& path, const TagTexts& texts, const TagOptions& options,
                                 QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = lastError();
    return TagWriteResult::Failed;
  }
  // The message is made before this runs, so close cannot disturb the errno it came from.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    ::close(fd);
    return TagWriteResult::Failed;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(lastError());
  if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("not a regular file"));
  const qint64 size = st.st_size;
  QByteArray old;
  // A file of exactly 128 bytes counts as untagged, whatever it starts with.
  if (size > kTagSize) {
    QByteArray last(kTagSize, '\0');
    if (!readFully(fd, size - kTagSize, last.data(), kTagSize)) return fail(lastError());
    if (QByteArrayView(last).first(3).compare("TAG", Qt::CaseInsensitive) == 0) old = last;
  }
  const bool hadTag = !old.isEmpty();
  if (hadTag && options.leaveExisting) {
    ::close(fd);
    return TagWriteResult::LeftUntouched;
  }
  QByteArray tag;
  QString why;
  if (!BuildId3v1Tag(old, texts, options, tag, &why)) return fail(why);
  if (!hadTag && !LooksLikeMpegAudio(path)) {
    ::close(fd);
    return TagWriteResult::NotMpeg;
  }
  const qint64 at = hadTag ? size - kTagSize : size;
  if (!writeFully(fd, at, tag.constData(), kTagSize)) {
    // Saved first, because the calls that undo the write may change errno.
    const QString reason = lastError();
    // Take a half-done write back: an append by cutting the file to its old
    // length, a rewrite by putting the old tag back (both as far as they go).
    if (hadTag) (void)writeFully(fd, at, old.constData(), kTagSize);
    else (void)!::ftruncate(fd, off_t(size));
    return fail(reason);
  }
  // close can report a delayed write error, so success is claimed only after it.
  if (::close(fd) != 0) {
    if (error) *error = lastError();
    return TagWriteResult::Failed;
  }
  return TagWriteResult::Written;
}

}  // namespace quillset
