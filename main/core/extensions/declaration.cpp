/*
 * Reads the line-based declaration files of plug-ins, add-ons and filters, in which a tag at the
 * start of a line is followed by its value. The usual path is ReadDeclarationBytes, then a split
 * into lines, then one of the parsers. ParseExtensionDeclaration and ReadExtensionInfo look for
 * tags in the first column and so suit the trimmed lines of DeclarationLines;
 * ParseFilterDeclaration trims for itself and must get the raw lines. A repeated tag usually
 * replaces the earlier value. The functions share no state, and the texts at the end word the
 * refusals.
 */
#include "extensions/declaration.h"

#include "files/linesplitter.h"
#include "text/numeric.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zuv {

QStringList DeclarationRawLines(QByteArrayView bytes) {
  // A UTF-8 byte order mark would sit in front of the first tag and keep it from matching.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  QStringList lines;
  ForEachLine(bytes, 0, [&lines](QByteArrayView line, qsizetype) {
    lines.append(DecodeLine(line));
    return true;
  });
  return lines;
}

// Removes U+0020 only, unlike QString::trimmed(): a tab stays, so a line indented with a tab
// matches no tag.
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin) == u' ') ++begin;
  while (end > begin && text.at(end - 1) == u' ') --end;
  return text.mid(begin, end - begin);
}

QStringList DeclarationLines(QByteArrayView bytes) {
  QStringList lines = DeclarationRawLines(bytes);
  for (QString& l : lines) l = TrimBlanks(l);
  return lines;
}

bool ReadDeclarationBytes(const QString& path, QByteArray* bytes, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  // Read one byte more than allowed: a file that grows while it is read is
  // caught as well.
  QByteArray data = f.read(kMaxDeclarationSize + 1);
  // A failed read can still return some bytes, so the error state is checked separately. The
  // caller's buffer is set only after all checks pass.
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = f.errorString();
    return false;
  }
  if (data.size() > kMaxDeclarationSize) {
    if (error) *error = QStringLiteral("The file is too large for a declaration.");
    return false;
  }
  *bytes = std::move(data);
  return true;
}

bool MatchTag(const QString& line, QLatin1StringView tag, QString* value) {
  if (!line.startsWith(tag, Qt::CaseInsensitive)) return false;
  // The rest of the line is taken as it stands, including a blank right after the tag. Without a
  // match the value is left untouched.
  if (value) *value = line.mid(tag.size());
  return true;
}

QString UpperCaseProgramPart(const QString& commandLine) {
  // Where the first word ends, counted as QProcess::splitCommand splits: a
  // blank outside quotes ends a word that has begun; three quotes in a row
  // stand for one quote character.
  int quotes = 0;
  bool inQuote = false;
  bool begun = false;
  // Stays at the full length when no blank ends the first word; then the whole text is
  // upper-cased.
  qsizetype end = commandLine.size();
  for (qsizetype i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine.at(i);
    if (c == u'"') {
      if (++quotes == 3) {
        quotes = 0;
        begun = true;
      }
      continue;
    }
    // A run of quotes is judged when the next other character arrives: one quote switches the
    // quoted state, two change nothing. In "my prog" x with its quotes, the blank at index 3 is
    // inside and passed over, and the one at index 9 ends the word.
    if (quotes == 1) inQuote = !inQuote;
    quotes = 0;
    if (!inQuote && c.isSpace()) {
      if (begun) {
        end = i;
        break;
      }
    } else {
      begun = true;
    }
  }
  // Cut before upper-casing, since toUpper() can change the length. tool.exe -Path Ab becomes
  // TOOL.EXE -Path Ab.
  return commandLine.left(end).toUpper() + commandLine.mid(end);
}

ExtensionDeclaration ParseExtensionDeclaration(const QStringList& lines, ExtensionKind kind, int interfaceVersion) {
  using Verdict = ExtensionDeclaration::Verdict;
  const bool addOn = kind == ExtensionKind::AddOn;
  ExtensionDeclaration d;
  QString value;
  const qsizetype n = lines.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QString& line = lines.at(i);
    if (MatchTag(line, QLatin1StringView("<EXE>"), &value)) {
      // The program is found without regard to case; its arguments (a path,
      // a name) mean what they say only in the case they were written in.
      d.exe = UpperCaseProgramPart(value);
    } else if (MatchTag(line, QLatin1StringView("<MODAL>"), &value)) {
      d.modal = value.toUpper();
    } else if (addOn && MatchTag(line, QLatin1StringView("<MENU>"), &value)) {
      d.menu = value.toUpper();
    } else if (MatchTag(line, QLatin1StringView("<REQUIRES>"), &value)) {
      // Only counted here, and reading goes on; the final verdict then cannot be Accepted.
      if (NumericValue(value.toUpper()) > interfaceVersion) ++d.tooNewRequires;
    } else if (addOn && MatchTag(line, QLatin1StringView("<CAPTION>"), &value)) {
      d.caption = value;
    } else if (MatchTag(line, QLatin1StringView("<NAME>"), &value)) {
      d.name = value.toUpper();
    } else if (MatchTag(line, QLatin1StringView("<EVENTS>"))) {
      // A plug-in's blocks add up; an add-on's last block is its list.
      if (addOn) d.events.clear();
      int count = 0;
      // Without a closing tag the block runs to the end of the list and takes later tags as
      // events.
      while (i + 1 < n) {
        const QString event = lines.at(++i).toUpper();
        // Blank lines and the closing tag count as well, so the closing tag must come within the
        // first kMaxEventBlockLines lines of the block.
        if (++count > kMaxEventBlockLines) {
          d.verdict = Verdict::TooManyEvents;
          return d;
        }
        // "#" ends each entry in the joined list, so it may not occur inside one. The lines open
        // and close give OPEN#CLOSE#.
        if (event.contains(u'#')) {
          d.verdict = Verdict::IllegalCall;
          return d;
        }
        if (event.startsWith(QLatin1StringView("</EVENTS>"))) break;
        if (!event.isEmpty()) d.events += event + u'#';
      }
      // "-" separates the calls from the program in an add-on's tag.
      if (addOn && d.events.contains(u'-')) {
        d.verdict = Verdict::IllegalCall;
        return d;
      }
    }
  }
  // Both kinds need a program. An add-on also needs a menu and a usable caption but may go without
  // events; a plug-in needs at least one event.
  bool ok = !d.versionTooNew() && !d.exe.isEmpty();
  if (addOn) {
    ok = ok && !d.menu.isEmpty() && !d.caption.isEmpty() && d.caption.size() <= kMaxCaptionLength &&
         d.caption != QLatin1String("-");
  } else {
    ok = ok && !d.events.isEmpty();
  }
  d.verdict = ok ? Verdict::Accepted : Verdict::Insufficient;
  return d;
}

// Keeps the values in the case they were written in, whereas ParseExtensionDeclaration upper-cases
// the name. The flags record that a tag was present even if its value is empty.
ExtensionInfo ReadExtensionInfo(const QStringList& lines) {
  ExtensionInfo info;
  QString value;
  for (const QString& line : lines) {
    if (MatchTag(line, QLatin1StringView("<INFO>"), &value)) {
      info.infoProgram = value;
      info.hasInfo = true;
    } else if (MatchTag(line, QLatin1StringView("<CONFIG>"), &value)) {
      info.configProgram = value;
      info.hasConfig = true;
    } else if (MatchTag(line, QLatin1StringView("<VERSION>"), &value)) {
      info.version = value;
    } else if (MatchTag(line, QLatin1StringView("<COPYRIGHT>"), &value)) {
      info.copyright = value;
    } else if (MatchTag(line, QLatin1StringView("<DESCRIPTION>"), &value)) {
      info.description = value;
    } else if (MatchTag(line, QLatin1StringView("<NAME>"), &value)) {
      info.name = value;
    }
  }
  return info;
}

FilterDeclaration ParseFilterDeclaration(const QStringList& rawLines, int interfaceVersion) {
  FilterDeclaration f;
  QString value;
  const qsizetype n = rawLines.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QString line = TrimBlanks(rawLines.at(i));
    if (MatchTag(line, QLatin1StringView("<name>"), &value)) {
      f.name = value;
    } else if (MatchTag(line, QLatin1StringView("<requires>"), &value)) {
      if (NumericValue(value) > interfaceVersion) f.requiresTooNew = true;
    } else if (MatchTag(line, QLatin1StringView("<exe>"), &value)) {
      f.exe = value;
    } else if (MatchTag(line, QLatin1StringView("<modal>fast"))) {
      f.fast = true;
    } else if (MatchTag(line, QLatin1StringView("<description>"), &value)) {
      f.description = value;
      f.hasDescription = true;
    } else if (MatchTag(line, QLatin1StringView("<copyright>"), &value)) {
      f.copyright = value;
      f.hasCopyright = true;
    } else if (MatchTag(line, QLatin1StringView("<version>"), &value)) {
      f.version = value;
      f.hasVersion = true;
    } else if (MatchTag(line, QLatin1StringView("<suffix>"))) {
      // The block's lines count as they stand: untrimmed, and the closing
      // tag only in the first column.
      QStringList types;
      while (i + 1 < n) {
        const QString raw = rawLines.at(++i);
        // Nine characters is the length of the closing tag. One with a blank in front is taken as
        // a type, and a block never closed takes in all remaining lines.
        if (raw.left(9).compare(QLatin1StringView("</suffix>"), Qt::CaseInsensitive) == 0) break;
        types << raw.toUpper();
      }
      const QString joined = TrimBlanks(types.join(u' '));
      // Lines *.txt and *.csv give "*.TXT *.CSV". A later block replaces an earlier one unless it
      // is blank.
      if (!joined.isEmpty()) f.suffixes = joined;
    }
  }
  return f;
}

QStringList ListDeclarationFiles(const QString& pluginsFolder, const QString& extension) {
  // Without QDir::CaseSensitive the pattern matches in any case.
  const QDir dir(pluginsFolder);
  QStringList names = dir.entryList({QStringLiteral("*.") + extension}, QDir::Files, QDir::NoSort);
  // Names equal but for case are ordered by a case-sensitive comparison, so the order stays the
  // same on file systems that allow both.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

namespace extmsg {

namespace {
QString Word(ExtensionKind kind) {
  return kind == ExtensionKind::PlugIn ? QStringLiteral("Plug-In") : QStringLiteral("Add-On");
}
QString WillNotLoad(ExtensionKind kind) { return QStringLiteral("ZUV will not load this ") + Word(kind) + u'!'; }
QString Quoted(const QString& name) { return u'"' + name + u'"'; }
}  // namespace

QString VersionTooNew(const QString& name) {
  return QStringLiteral("ZUV-Extension-Interface seems to be too old for the plug-in <") + name +
         QStringLiteral("> !\rInstall the newest version of ZUV and try again!");
}

QString IllegalCall(ExtensionKind kind, const QString& name) {
  return QStringLiteral("Illegal Function Call in ") + Word(kind) + u' ' + Quoted(name) + QStringLiteral(" !\r") +
         WillNotLoad(kind);
}

QString TooManyEvents(ExtensionKind kind, const QString& name) {
  // Inside the sentence the add-on is written in lower case, so Word() does not serve here.
  const QString inside = kind == ExtensionKind::PlugIn ? QStringLiteral("Plug-In") : QStringLiteral("add-on");
  return QStringLiteral("Failure in ") + Word(kind) + u' ' + Quoted(name) +
         QStringLiteral(" !\rThere are to many event-calls in the ") + inside + QStringLiteral(".\r") +
         WillNotLoad(kind);
}

QString Insufficient(ExtensionKind kind, const QString& name) {
  return QStringLiteral("Insufficient or illegal ") + Word(kind) + QStringLiteral(" Declaration in: ") +
         Quoted(name) + QStringLiteral(" !\r") + WillNotLoad(kind);
}

}  // namespace extmsg

}  // namespace zuv
