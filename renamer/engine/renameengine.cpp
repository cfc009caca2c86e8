/*
 * Turns a catalog entry into a new file name or an ID3v1 tag, one file per ProcessFile call, and
 * keeps what the catalog update needs. The caller must set options, call startRun and fill entry
 * with the values of the file before each call. Renaming goes from RenameByScheme, which fills the
 * scheme, to RenameFile, which checks the name, renames and remembers the old line with the new
 * path; tagging goes from TagFile to WriteId3v1Tag. Both passes change entry's texts in place, so
 * a second pass on the same entry works on the changed values.
 */
#include "renameengine.h"

#include "saferename.h"

#include "text/numeric.h"
#include "text/paths.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace quillset {
namespace {

bool isDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Control characters (C0, DEL, C1), line and paragraph separators and the
// invisible format characters (right-to-left override, zero-width space,
// byte order mark, tag characters, ...): the catalog could not hold the
// first, and a listing or a shell would show a name with any of them broken
// or as another name, another extension even.
bool NameBreakingChar(char32_t c) {
  if (c == 0) return false;  // refused below, never made harmless
  const QChar::Category cat = QChar::category(c);
  return cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
         cat == QChar::Other_Format;
}

// Each name-breaking character (a whole code point, also one beyond the
// 16-bit range) becomes one "_".
QString WithNameBreakingCharsReplaced(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // A surrogate pair is judged as one code point and gives one "_". A lone surrogate falls
    // through and is kept, as its category is none of the four.
    if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      const char32_t code = QChar::surrogateToUcs4(c, name[i + 1]);
      if (NameBreakingChar(code)) out += u'_';
      else out.append(name.constData() + i, 2);
      ++i;
      continue;
    }
    out += NameBreakingChar(c.unicode()) ? QChar(u'_') : c;
  }
  return out;
}

// A new name must stay a plain name in its folder: why it cannot, or "".
QString unusableName(const QString& baseName, const QString& fullName) {
  // The base name is tested by itself, because with an extension an empty one would still give a
  // name such as ".mp3".
  if (baseName.isEmpty()) return QStringLiteral("the new name is empty");
  // Possible with an extension too: base "." and the empty extension of "song." give "..".
  if (fullName == QLatin1String(".") || fullName == QLatin1String(".."))
    return QStringLiteral("\".\" and \"..\" name folders, not files");
  if (fullName.contains(u'/')) return QStringLiteral("the new name holds \"/\"");
  if (fullName.contains(QChar(0))) return QStringLiteral("the new name holds a NUL character");
  return QString();
}

// Why the file system did not rename the file.
QString renameRefusal(int err) {
  if (err == EEXIST) return QStringLiteral("another file has that name");
  return QStringLiteral("the file system refused: ") + QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

RenameEngine::RenameEngine(std::function<void(const QString&)> logLine) : log_(std::move(logLine)) {}

// Reads options.stepStart, so options must be set before. The remember limit, the log and entry
// stay as they are.
void RenameEngine::startRun() {
  StepCounter = options.stepStart;
  TaggedCount = 0;
  renamedLines_.clear();
  renamedPaths_.clear();
  resizedLines_.clear();
  resizedPaths_.clear();
}

void RenameEngine::RememberNewSize(const QString& path) {
  // Renames and resizes share one limit; past it the call does nothing.
  if (RenamedCount() + resizedLines_.size() >= rememberLimit_) return;
  resizedLines_.append(entry.line);
  resizedPaths_.append(path);
}

void RenameEngine::ProcessFile(const QString& path, bool tagMode) {
  if (tagMode) TagFile(path);
  else RenameByScheme(path);
}

QString RenameEngine::RenameByScheme(const QString& path) {
  if (!zuv::FileExists(path)) {
    LogLine(QStringLiteral("! - Unable To Rename ") + Quoted(path) +
            QStringLiteral(" : File Not Found / Not Accessable!"));
    return QString();
  }
  if (entry.contentType.left(6).toUpper() != QLatin1String("AUDIO:") && !options.renameNonAudio) {
    LogLine(QStringLiteral("Renaming skipped of") + Quoted(path) + QStringLiteral(" : Not An Audio Entry!"));
    return QString();
  }
  const CleanUpSwitches& s = options.cleanUps;
  for (QString* v : {&entry.artist, &entry.album, &entry.title, &entry.producer, &entry.track, &entry.year})
    *v = ApplyCapitals(*v, s.capitalsMode, s.underscoreIsBlank);

  QString track;
  // A track whose value is not above 0 leaves $N empty. With renumbering "7" becomes "07"; "12"
  // stays.
  if (zuv::NumericValue(entry.track) > 0) {
    track = entry.track;
    // "01 instead of 1": only a plain number gets the leading zero.
    if (options.trackRenumbering && isDigits(track) && track.size() < 2) track.prepend(u'0');
  }
  QString year;
  // $Y stays empty for a short or implausible year, such as "98" or "0000".
  if (entry.year.size() >= 4 && zuv::NumericValue(entry.year) > 1200) year = entry.year;

  QString name = options.scheme;
  name.replace(QLatin1String("$A"), entry.artist);
  name.replace(QLatin1String("$B"), entry.album);
  name.replace(QLatin1String("$S"), entry.title);
  name.replace(QLatin1String("$P"), entry.producer);
  name.replace(QLatin1String("$N"), track);
  name.replace(QLatin1String("$Y"), year);
  // Called whether or not the scheme holds $C, so the counter moves on for each file that gets
  // this far, even if its rename then fails.
  name.replace(QLatin1String("$C"), NextCounterText());
  name = CleanUpText(name, s);
  if (!RenameFile(path, name)) return QString();
  return name;
}

void RenameEngine::TagFile(const QString& path) {
  if (!zuv::FileExists(path)) {
    LogLine(QStringLiteral("! - Unable To ID3-Tag ") + Quoted(path) +
            QStringLiteral(" : File Not Found / Not Accessable!"));
    return;
  }
  if (path.right(4).toUpper() != QLatin1String(".MP3")) return;
  const CleanUpSwitches& s = options.cleanUps;
  // The genre is left alone: GenreNumber looks it up by exact spelling, so changed capitals would
  // miss the list.
  for (QString* v : {&entry.artist, &entry.album, &entry.title, &entry.producer, &entry.track, &entry.comment,
                     &entry.year})
    *v = ApplyCapitals(*v, s.capitalsMode, s.underscoreIsBlank);
  for (QString* v : {&entry.artist, &entry.album, &entry.title, &entry.comment, &entry.year, &entry.track})
    *v = CleanUpText(*v, s);
  // The layout has no track byte, but a track that no byte can hold ends the
  // tagging of this file as it always has.
  const double track = zuv::NumericValue(entry.track);
  // Put as a negated range so that NaN, which fails both comparisons, ends here too; nothing is
  // logged.
  if (!(track > -0.5 && track < 255.5)) return;
  WriteId3v1Tag(path);
}

void RenameEngine::WriteId3v1Tag(const QString& path) {
  TagTexts t;
  t.title = entry.title;
  t.artist = entry.artist;
  t.album = entry.album;
  t.year = entry.year;
  t.comment = entry.comment;
  t.genre = entry.genre;
  switch (WriteId3v1TagFile(path, t, options.tag)) {
    case TagWriteResult::Written:
      ++TaggedCount;
      // A tag left untouched is also logged as OK but not counted.
      [[fallthrough]];
    case TagWriteResult::LeftUntouched:
      LogLine(QStringLiteral("ID3-Tagging OK: ") + Quoted(path));
      break;
    case TagWriteResult::NotMpeg:
      LogLine(QStringLiteral("! - Unable To ID3-Tag ") + Quoted(path) + QStringLiteral(" : Not An MPEG Audio File!"));
      break;
    case TagWriteResult::Failed:
      LogLine(QStringLiteral("! - Unable To ID3-Tag ") + Quoted(path) + QStringLiteral(" : General Error!"));
      break;
  }
}

QString RenameEngine::NextCounterText() {
  // The step is added before use: start 0 and step 1 make the first number 1.
  const qint64 v = StepCounter + options.stepSize;
  QString s = QString::number(v);
  // Level 2 pads up to three digits: 7 gives "007", 100 is long enough.
  if (options.zeroRenumberLevel > 0 && s.size() <= options.zeroRenumberLevel) s = ZeroRenumber(v);
  StepCounter += options.stepSize;
  return s;
}

QString RenameEngine::ZeroRenumber(qint64 value) const {
  const int level = options.zeroRenumberLevel;
  const int width = (level >= 0 && level <= 3) ? level + 1 : 1;
  // The sign is set aside so zeros go behind it: -5 at level 2 gives "-005".
  QString digits = QString::number(value < 0 ? -value : value);
  if (digits.size() < width) digits.prepend(QString(width - digits.size(), u'0'));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Walks back from the end, so the first dot met is the last one of the name, and dots in folder
// names are not reached. "/music/a.b.mp3" gives folder "/music", base "a.b" and extension "mp3".
FileParts RenameEngine::SplitFilePath(const QString& path) {
  FileParts p;
  qsizetype tailEnd = path.size();
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path[i];
    if (c == u'/') {
      p.baseName = path.mid(i + 1, tailEnd - (i + 1));
      p.folder = path.left(i);
      return p;
    }
    if (c == u'.' && !p.hasExtension) {
      p.hasExtension = true;
      p.extension = path.mid(i + 1);
      tailEnd = i;
    }
  }
  return p;
}

bool RenameEngine::RenameFile(const QString& oldPath, QString& newName) {
  const FileParts old = SplitFilePath(oldPath);
  // A control, separator or format character never reaches a name.
  const QString base = WithNameBreakingCharsReplaced(newName);
  QString shown = base;
  if (old.hasExtension) shown += QLatin1Char('.') + old.extension;
  const QString oldName = old.hasExtension ? old.baseName + QLatin1Char('.') + old.extension : old.baseName;
  // A path without any "/" is relative to the current folder; keep it there.
  const QString target =
      old.folder.isEmpty() && !oldPath.startsWith(u'/') ? shown : old.folder + QLatin1Char('/') + shown;
  // Set before the rename is tried, so newName changes on a refusal too; only the return value
  // tells.
  newName = target;
  int err = 0;
  QString why = unusableName(base, shown);
  if (why.isEmpty() && !RenameNoReplace(oldPath, target, &err)) why = renameRefusal(err);
  if (!why.isEmpty()) {
    LogLine(QStringLiteral("! - Renaming FAILED: ") + Quoted(oldName) + QStringLiteral(" --> ") + Quoted(shown) +
            QStringLiteral(" : ") + why);
    return false;
  }
  // The file has its new name by now. Past the limit only the catalog record misses its update, so
  // the result is still true.
  if (RenamedCount() >= rememberLimit_) {
    LogLine(QStringLiteral("! - Internal Update ZUV-Buffer-Writing Failed! - This ZUV-Entry will not be updated!"));
  } else {
    // The two lists run in parallel: one index gives the old line and the new path.
    renamedLines_.append(entry.line);
    renamedPaths_.append(target);
  }
  LogLine(QStringLiteral("Renaming OK: ") + Quoted(oldName) + QStringLiteral(" --> ") + Quoted(shown));
  return true;
}

}  // namespace quillset
