/*
 * Generates large catalogs of plausible music, picture, document, software and video entries.
 * WriteSyntheticCatalog first has makeFolders lay out all folders as trees of discs, then writes
 * the header, the folder section and the entry lines, which makeEntry fills to suit the kind of
 * their folder. Random choices come from a single Rng seeded by the shape, so one added or moved
 * draw changes all the data after it. SyntheticEntryValues stands apart: it makes a single entry
 * as values, from the same word lists and the caller's Rng.
 */
#include "catalog_generator.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/folderids.h"
#include "catalog/foldersection.h"

#include <QFile>
#include <QSet>

#include <vector>

namespace zuvbench {
namespace {

// Some names hold characters outside ASCII, so turning them into a QString takes fromUtf8;
// fromLatin1 would garble them.
const char* const kArtists[] = {
    "The Quiet Rivers", "Anna Kovač",     "Rötelbach Brass", "DJ Norte",       "Lena Hartmann",
    "Blue Harbour",     "Marco Bellini",  "The Tin Lanterns", "Sofía Albareda", "Northern Lights Trio",
    "Jules Moreau",     "Zinnfeld",       "Ella Stone",     "The Night Owls",  "Henrik Ødegaard",
    "Café Orilla Band", "Mira Patel",     "Iron Meadow",    "Tomás Ruiz",      "Grey Skies Ensemble",
    "Yuki Tanaka",      "Old Town Choir", "Björn Lindqvist", "Velvet Static",  "Amara Okafor",
};
const char* const kWords[] = {
    "Morning", "River",  "Silver", "Echo",   "Garden",  "Midnight", "Summer", "Paper",   "Harbour", "Light",
    "Shadow",  "Dance",  "Winter", "Golden", "Road",    "Heart",    "Ocean",  "Stone",   "Window",  "Fire",
    "Return",  "Blue",   "Quiet",  "City",   "Dreams",  "Falling",  "Home",   "Letters", "Train",   "Rain",
};
const char* const kGenres[] = {"Rock", "Pop", "Jazz", "Classical", "Electronic", "Hip-Hop", "Blues",
                               "Metal", "Folk", "Soundtrack", "Reggae", "Country", "Ambient", "Other"};
// Repeated strings in this and the following lists make a value more likely: three of the eight
// styles are empty.
const char* const kStyles[] = {"", "", "", "Live", "Acoustic", "Live, Acoustic", "Remix", "Instrumental"};
const char* const kComments[] = {"", "", "", "", "ripped 2003", "best of", "from vinyl", "gift from Tom"};
const char* const kDescriptions[] = {"", "", "", "", "", "Original CD, bought 2002", "Copied from the old PC",
                                     "Scanned at 300 dpi", "Needs a new cover", "Lent to Anna",
                                     "Checked for viruses", "Second copy on DISC0002"};
const char* const kProducers[] = {"", "", "", "", "Rick Vale", "M. Okafor", "Studio Nord", "Home recording"};
const char* const kModes[] = {"Joint-Stereo", "Joint-Stereo", "Stereo", "Stereo", "Dual Channel", "Mono"};
const char* const kBitrates[] = {"128", "128", "160", "192", "192", "256", "320", "96"};
const char* const kFrequencies[] = {"44100", "44100", "44100", "48000", "32000", "22050"};
const char* const kAudioTypes[] = {"Audio: Album", "Audio: Album", "Audio: Album", "Audio: Compilation",
                                   "Audio: Single-Track", "Audio: Soundtrack", "Audio: Vinyl"};
const char* const kDocs[][2] = {{"Report", "doc"},  {"Letter", "txt"},   {"Invoice", "pdf"}, {"Notes", "txt"},
                                {"Budget", "xls"},  {"Slides", "ppt"},   {"Index", "htm"},   {"Thesis", "doc"},
                                {"Manual", "pdf"},  {"Readme", "txt"}};
const char* const kDocTypes[] = {"Document: Text", "Document: Text", "Document: Presentation", "Document: Database",
                                 "Document: Html", "Document: unknown"};
const char* const kSoftware[][2] = {{"setup", "exe"}, {"install", "exe"}, {"patch", "zip"}, {"driver", "exe"},
                                    {"tool", "exe"},  {"update", "zip"},  {"game", "exe"},  {"plugin", "dll"}};
const char* const kSoftwareTypes[] = {"Software: Application", "Software: Tool", "Software: Shareware",
                                      "Software: Freeware", "Document: Compressed File", "Document: System File"};
// The first five stand in the order of Kind, because makeFolders uses the kind as index for the
// folder name. "Backup" has no kind and turns up only in medium descriptions.
const char* const kTopics[] = {"Music", "Pictures", "Documents", "Software", "Video", "Backup"};
const char* const kPictureDirs[] = {"Holiday", "Family", "Garden", "Birthday", "Scans", "Wedding", "Trip"};
const char* const kDocDirs[] = {"Work", "Letters", "Taxes", "School", "Projects", "Archive"};
const char* const kSoftDirs[] = {"Tools", "Drivers", "Games", "Utilities", "Setup"};

enum class Kind { Music, Pictures, Documents, Software, Video };

// A folder as both the folder section and the entry lines need it. Texts that go into entry lines
// are kept as UTF-8 bytes, ready to append. artist, album and year stay empty where no music
// folder has set them, and makeEntry then draws them for each entry.
struct Folder {
  QString path;  // catalog path, "Disc 0001\Music\"
  QString id;
  Kind kind = Kind::Music;
  int depth = 0;
  QByteArray medium;      // volume label
  QByteArray mediumDesc;  // medium description
  QByteArray nativeDir;   // the files' directory on the medium
  QByteArray artist, album, year;
};

QByteArray words(Rng& rng, int n) {
  QByteArray s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += rng.pick(kWords);
  }
  return s;
}

// Month, day, year. Days stop at 28 so that the date exists in every month.
QByteArray date(Rng& rng) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d-%02d-%04d", rng.range(1, 12), rng.range(1, 28), rng.range(1995, 2008));
  return b;
}

QByteArray number(qint64 v) { return QByteArray::number(v); }

// Lays out the folders in id order, about twelve to a disc, with each parent before its children.
// The first one always opens a disc, so tree is never empty when a parent is drawn from it.
std::vector<Folder> makeFolders(Rng& rng, int count) {
  std::vector<Folder> out;
  out.reserve(size_t(count));
  const int tops = std::max(1, count / 12);
  int nextTop = 0;
  int topIndex = 0;
  std::vector<size_t> tree;  // folders of the current top-level folder
  QSet<QString> paths;
  for (int i = 0; i < count; ++i) {
    Folder f;
    f.id = zuv::FormatFolderId(i);
    if (i == nextTop) {
      ++topIndex;
      // Spreads the discs evenly: 30 folders make 2 discs, starting at folders 0 and 15. The
      // product needs 64 bits, as with 200,000 folders it passes 3 billion.
      nextTop = int(qint64(topIndex) * count / tops);
      f.path = QStringLiteral("Disc %1\\").arg(topIndex, 4, 10, QLatin1Char('0'));
      f.kind = Kind(rng.below(5));
      f.depth = 0;
      f.medium = QStringLiteral("DISC%1").arg(topIndex, 4, 10, QLatin1Char('0')).toUtf8();
      f.mediumDesc = QByteArray(kTopics[rng.below(6)]) + " backup " + number(rng.range(1998, 2008)) + ", disc #" +
                     number(topIndex);
      f.nativeDir = "/media/zuv/" + f.medium;
      tree.clear();
    } else {
      // A sub-folder of some folder of the current disc, at most 4 deep.
      const Folder* parent = nullptr;
      for (int tries = 0; tries < 8 && !parent; ++tries) {
        const Folder& p = out[tree[rng.below(tree.size())]];
        if (p.depth < 4) parent = &p;
      }
      // After eight draws that were all too deep, the disc's top folder serves as parent, so the
      // search always ends.
      if (!parent) parent = &out[tree.front()];
      f.depth = parent->depth + 1;
      f.medium = parent->medium;
      f.mediumDesc = parent->mediumDesc;
      f.kind = parent->kind;
      QByteArray name;
      if (f.depth == 1) {
        // Folders right below a disc draw a kind of their own, so one disc can mix kinds; deeper
        // ones keep their parent's.
        f.kind = Kind(rng.below(5));
        name = kTopics[int(f.kind)];
      } else {
        switch (f.kind) {
          case Kind::Music:
            // The first level below a music folder is an artist; every level below that is an
            // album by the same artist.
            if (parent->artist.isEmpty()) {
              f.artist = rng.pick(kArtists);
              name = f.artist;
            } else {
              f.artist = parent->artist;
              f.album = words(rng, rng.range(1, 3));
              f.year = number(rng.range(1965, 2008));
              name = f.album;
            }
            break;
          case Kind::Pictures: name = QByteArray(rng.pick(kPictureDirs)) + ' ' + number(rng.range(1998, 2008)); break;
          case Kind::Documents: name = rng.pick(kDocDirs); break;
          case Kind::Software: name = rng.pick(kSoftDirs); break;
          case Kind::Video: name = words(rng, 2); break;
        }
        if (f.artist.isEmpty() && parent->kind == Kind::Music) f.artist = parent->artist;
      }
      QString base = parent->path + QString::fromUtf8(name);
      f.path = base + u'\\';
      // Paths must differ even when case is ignored. The suffixes add up: a second "Work" becomes
      // "Work 2", a third "Work 2 3". name changes along with the path, so nativeDir below gets
      // the same suffix.
      for (int n = 2; paths.contains(f.path.toCaseFolded()); ++n) {
        name = QString::fromUtf8(name).append(QStringLiteral(" %1").arg(n)).toUtf8();
        f.path = parent->path + QString::fromUtf8(name) + u'\\';
      }
      f.nativeDir = parent->nativeDir + '/' + name;
    }
    paths.insert(f.path.toCaseFolded());
    tree.push_back(out.size());
    out.push_back(f);
  }
  return out;
}

// One entry line; 'pos' (the entry's place in its folder) keeps names unique.
QByteArray makeEntry(Rng& rng, const Folder& f, qint64 pos) {
  QByteArray name, size, type, title, artist, album, genre, producer, styles, track, year, comment, length, bitrate,
      freq, mode;
  switch (f.kind) {
    case Kind::Music: {
      title = words(rng, rng.range(1, 4));
      artist = f.artist.isEmpty() ? QByteArray(rng.pick(kArtists)) : f.artist;
      album = f.album.isEmpty() ? words(rng, 2) : f.album;
      char t[8];
      // Tracks run from 01 to 99 and start over, so from pos 99 on the name also carries pos: that
      // entry is "01 - Artist - Title 99.mp3".
      std::snprintf(t, sizeof t, "%02d", int(pos % 99) + 1);
      track = t;
      name = track + " - " + artist + " - " + title + (pos >= 99 ? " " + number(pos) : QByteArray()) + ".mp3";
      const int kbps = QByteArray(rng.pick(kBitrates)).toInt();
      const int seconds = rng.range(90, 420);
      // Size follows from length and bitrate, at 125 bytes per kilobit: 180 s at 128 kbps give
      // 2,880,000 bytes, plus a small random extra.
      size = number(qint64(seconds) * kbps * 125 + rng.range(0, 4000));
      type = rng.pick(kAudioTypes);
      genre = rng.pick(kGenres);
      producer = rng.pick(kProducers);
      styles = rng.pick(kStyles);
      year = f.year.isEmpty() ? number(rng.range(1965, 2008)) : f.year;
      comment = rng.pick(kComments);
      length = number(seconds / 60) + ':' + QByteArray::number(seconds % 60).rightJustified(2, '0');
      bitrate = number(kbps);
      freq = rng.pick(kFrequencies);
      mode = rng.pick(kModes);
      break;
    }
    case Kind::Pictures:
      name = "IMG_" + QByteArray::number(1000 + pos).rightJustified(4, '0') + (rng.below(3) ? ".JPG" : ".jpg");
      size = number(rng.range(300000, 4500000));
      type = "Document: Image";
      break;
    case Kind::Documents: {
      const auto& d = rng.pick(kDocs);
      name = QByteArray(d[0]) + '_' + number(pos + 1) + '.' + d[1];
      size = number(rng.range(800, 2500000));
      type = rng.pick(kDocTypes);
      break;
    }
    case Kind::Software: {
      const auto& s = rng.pick(kSoftware);
      name = QByteArray(s[0]) + number(pos + 1) + '.' + s[1];
      size = number(rng.range(20000, 60000000));
      type = rng.pick(kSoftwareTypes);
      break;
    }
    case Kind::Video:
      name = words(rng, 2) + ' ' + number(pos + 1) + ".avi";
      size = number(rng.range(50000000, 700000000));
      type = "Document: Video/Animation";
      break;
  }
  // The order here is the order of the fields in the line. Fields that do not suit the kind are
  // empty but still written, so later ones keep their place.
  const QByteArray fields[zuv::kEntryFieldCount] = {
      name, size, f.nativeDir, f.medium, rng.below(10) ? "0" : "1", f.mediumDesc, date(rng), type,
      title, artist, album, genre, producer, styles, track, year, comment, rng.pick(kDescriptions), length, bitrate,
      freq, mode};
  QByteArray line = f.id.toLatin1();
  for (const QByteArray& v : fields) {
    line += zuv::kFieldSeparator;
    line += v;
  }
  return line;
}

}  // namespace

// Returns false when the file cannot be opened or written, with the reason in error if given; a
// partial file may then remain at path. info is filled only on success, and both pointers may be
// null.
bool WriteSyntheticCatalog(const QString& path, const CatalogShape& shape, GeneratedCatalog* info, QString* error) {
  Rng rng(shape.seed);
  const int folderCount = std::max(1, shape.folders);
  const std::vector<Folder> folders = makeFolders(rng, folderCount);

  QByteArray toc;
  for (const Folder& f : folders) {
    zuv::TocEntry t;
    t.path = f.path;
    t.description = f.depth == 0 ? QString::fromUtf8(f.mediumDesc) : QString();
    t.icon = f.depth == 0 ? 3 : 1;
    t.id = f.id;
    toc += t.toBytes();
  }
  toc += "\r\n";

  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = out.errorString();
    return false;
  }
  // The header holds the place of the first entry, counted from 1, so the folder section must be
  // complete before the header is encoded.
  QByteArray buf = zuv::EncodeCatalogHeader(zuv::kHeaderSize + toc.size() + 1) + toc;
  buf.reserve(8 << 20);
  qint64 total = 0;
  bool ok = true;
  auto flush = [&] {
    // Once a write has failed, ok stays false and nothing more is written.
    ok = ok && out.write(buf) == buf.size();
    total += buf.size();
    buf.clear();
  };
  for (qint64 e = 0; e < shape.entries; ++e) {
    // Spreads the entries evenly, folder by folder. With 10 entries in 4 folders, entry 4 goes to
    // folder 4 * 4 / 10 = 1, whose first entry is (1 * 10 + 3) / 4 = 3, so its pos is 1. With
    // fewer entries than folders, some folders stay empty.
    const qint64 fi = e * folderCount / shape.entries;
    const qint64 first = (fi * shape.entries + folderCount - 1) / folderCount;  // first entry of that folder
    buf += makeEntry(rng, folders[size_t(fi)], e - first);
    buf += "\r\n";
    if (buf.size() > (4 << 20)) flush();
  }
  flush();
  // Pushes out what QFile still buffers, so that a late write error is seen before success is
  // reported.
  ok = ok && out.flush();
  if (!ok) {
    if (error) *error = out.errorString();
    return false;
  }
  if (info) {
    info->entries = shape.entries;
    info->folders = folderCount;
    info->bytes = total;
    info->folderIds.clear();
    for (const Folder& f : folders) info->folderIds << f.id;
  }
  return true;
}

// Makes one MP3 entry for the given folder. serial keeps the path unique and puts 1,000 entries on
// each medium: 2345 gives medium NEW0002 and a name ending in "(2345).mp3".
zuv::EntryValues SyntheticEntryValues(Rng& rng, const QString& folderId, qint64 serial) {
  zuv::EntryValues v;
  v.folderId = folderId;
  const QString artist = QString::fromUtf8(rng.pick(kArtists));
  const QString title = QString::fromUtf8(words(rng, rng.range(1, 3)));
  v.fullPath = QStringLiteral("/media/zuv/NEW%1/Music/%2/%3 - %4 (%5).mp3")
                   .arg(serial / 1000, 4, 10, QLatin1Char('0'))
                   .arg(artist)
                   .arg(rng.range(1, 20), 2, 10, QLatin1Char('0'))
                   .arg(title)
                   .arg(serial);
  v.date = QString::fromLatin1(date(rng));
  v.artist = artist;
  v.title = title;
  v.album = QString::fromUtf8(words(rng, 2));
  v.genre = QString::fromLatin1(rng.pick(kGenres));
  v.size = QString::number(rng.range(1000000, 9000000));
  v.track = QString::number(rng.range(1, 20));
  v.year = QString::number(rng.range(1965, 2008));
  v.contentType = QStringLiteral("Audio: Album");
  // Must use the same formula as the path above, so that medium and path agree.
  v.mediumId = QStringLiteral("NEW%1").arg(serial / 1000, 4, 10, QLatin1Char('0'));
  v.mediumDescription = QStringLiteral("New disc");
  v.length = QStringLiteral("3:%1").arg(rng.range(10, 59));
  v.bitrate = QStringLiteral("192");
  v.frequency = QStringLiteral("44100");
  v.mode = QStringLiteral("Joint-Stereo");
  return v;
}

}  // namespace zuvbench
