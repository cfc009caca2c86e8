/*
 * Turns a path into track, title, artist, album and producer by matching the "-"-separated parts
 * of the file name against the positions of a scheme. ParseNameByScheme fills one SchemeFields in
 * a fixed order: the folder's name, then the name parts from left to right, then corrections for
 * what is still empty. A name part never overwrites a filled field, so this order decides which
 * source wins. Parts that do not fit their own position go to AssignNamePart, which walks the
 * scheme again from its start.
 */
#include "scanning/namescheme.h"

#include "settings/casemode.h"
#include "text/numeric.h"
#include "settings/options.h"
#include "text/paths.h"

namespace zuv {
namespace {

QString leftTrimmed(const QString& text) {
  qsizetype b = 0;
  while (b < text.size() && text[b] == u' ') ++b;
  return text.mid(b);
}

// A part that is a track number on its own: 1 to 9999, at most 4 characters.
bool takeBareNumber(const QString& part, SchemeFields& f) {
  if (!f.track.isEmpty()) return false;
  const double v = NumericValue(part);
  if (v < 1 || v > 9999 || TrimAll(part).size() > 4) return false;
  f.track = ShortestDecimal(v);
  return true;
}

QString* fieldOf(const QString& token, SchemeFields& f) {
  if (token == QLatin1String("$A")) return &f.artist;
  if (token == QLatin1String("$S")) return &f.title;
  if (token == QLatin1String("$B")) return &f.album;
  if (token == QLatin1String("$P")) return &f.producer;
  return nullptr;
}

const QString kNone = QStringLiteral("NONE");

}  // namespace

// With "$N-$A-$S", k = 2 gives "$A" and k = 4 gives "NONE".
QString SchemeToken(const QString& scheme, int k) {
  qsizetype from = 0;
  for (int i = 1;; ++i) {
    const qsizetype dash = scheme.indexOf(u'-', from);
    const qsizetype end = dash < 0 ? scheme.size() : dash;
    if (i == k) return TrimAll(scheme.mid(from, end - from)).toUpper();
    if (dash < 0 || dash + 1 >= scheme.size()) return kNone;
    from = dash + 1;
  }
}

int LeadingDigitCount(const QString& text) {
  int n = 0;
  while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') ++n;
  return n < 2 ? 2 : n;
}

void AssignNamePart(const QString& part, const QString& scheme, SchemeFields& f) {
  for (int k = 1;; ++k) {
    const QString token = SchemeToken(scheme, k);
    if (token == kNone) break;
    if (QString* field = fieldOf(token, f)) {
      if (field->isEmpty()) {
        *field = TrimAll(part);
        return;
      }
    } else if (token == QLatin1String("$N") && takeBareNumber(part, f)) {
      return;
    }
  }
  for (QString* field : {&f.artist, &f.title, &f.producer, &f.album}) {
    if (field->isEmpty()) {
      *field = TrimAll(part);
      return;
    }
  }
}

SchemeFields ParseNameByScheme(const QString& path, const Options& options) {
  SchemeFields f;
  const bool native = path.startsWith(u'/');
  const QChar sep = native ? u'/' : u'\\';
  const PathParts parts = SplitNativePath(path);
  const QString& scheme = options.SCANSCHEME;

  // The folder goes first: a $B part in the file name then finds the album taken and moves on to
  // another empty field.
  if (options.ALLOWFOLDERSCAN) {
    QString dir = parts.Directory;
    if (dir.endsWith(sep)) dir.chop(1);
    QString folder = dir.mid(dir.lastIndexOf(sep) + 1);
    // A drive's root ("C:") names no album. On this system the root has no
    // name at all, and ":" is an ordinary character of folder names.
    if (!native && folder.contains(u':')) folder.clear();
    if (!folder.isEmpty()) f.album = TrimAll(folder);
  }

  QString name = parts.BaseName;
  name.replace(u'_', u' ');
  int k = 0;
  for (QString part : name.split(u'-')) {
    // Neither a blank part nor a bare number advances k. Under "$N-$A-$S", "01-X-Y" therefore
    // meets $N with X; the track is taken, so AssignNamePart puts X in artist, and Y, meeting $A,
    // in title.
    if (TrimAll(part).isEmpty()) continue;
    if (takeBareNumber(part, f)) continue;
    if (f.track.isEmpty()) {
      const QString p = leftTrimmed(part);
      if (p.size() >= 2) {
        // "007 Song" gives n = 3, track 7 and the rest " Song"; "7 Song" gives n = 2, so the blank
        // goes with the digit.
        const int n = qMin(LeadingDigitCount(TrimAll(part)), 4);
        const double v = NumericValue(QStringView(p).first(qMin<qsizetype>(n, p.size())));
        const double max = n == 2 ? 99 : n == 3 ? 999 : 9999;
        if (v >= 1 && v <= max) {
          f.track = ShortestDecimal(v);
          // The first n characters go even when fewer of them are digits.
          part = p.mid(n);
        }
      }
    }
    ++k;
    const QString token = SchemeToken(scheme, k);
    if (QString* field = fieldOf(token, f)) {
      if (field->isEmpty()) *field = TrimAll(part);
      else AssignNamePart(part, scheme, f);
    } else if (token == QLatin1String("$N")) {
      if (!takeBareNumber(part, f)) AssignNamePart(part, scheme, f);
    } else if (token == QLatin1String("$I")) {
      // dropped
    } else {
      AssignNamePart(part, scheme, f);
    }
  }

  // This must precede the folder split below: "Song" in the folder "Band - Record" under "$A-$S"
  // first moves from artist to title, which frees artist for "Band".
  if (options.SONGGOTPRIORITY && f.title.isEmpty() && !f.artist.isEmpty()) {
    f.title = f.artist;
    f.artist.clear();
  }

  if (options.ALLOWFOLDERSCAN && f.album.contains(u'-')) {
    QString folderArtist, folderAlbum;
    for (const QString& raw : f.album.split(u'-')) {
      const QString part = TrimAll(raw);
      if (folderArtist.isEmpty()) folderArtist = part;
      else if (folderAlbum.isEmpty()) folderAlbum = part;
      else folderAlbum += QStringLiteral(" - ") + part;
    }
    // A single non-blank part names no artist; with folderArtist empty, the album keeps the
    // folder's whole name.
    if (folderAlbum.isEmpty()) {
      folderAlbum = folderArtist;
      folderArtist.clear();
    }
    if (!folderArtist.isEmpty()) {
      f.album = TrimAll(folderAlbum);
      if (f.artist.isEmpty()) f.artist = TrimAll(folderArtist);
    }
  }
  return f;
}

}  // namespace zuv
