/*
 * Reads and rewrites a "KEY=value" settings file as raw bytes. Keys are upper-cased and encoded
 * once into a prefix that is compared with the start of each line. Nothing is cached: each read
 * scans the file again, and each write loads all of it, swaps or appends lines in memory and hands
 * the result to replaceWith. Both directions first pass ensureExists, which refuses anything but a
 * regular file and creates a missing one.
 */
#include "settings/settings.h"

#include "files/linereader.h"
#include "files/wholefile.h"
#include "files/atomicfile.h"
#include "files/pathcheck.h"
#include "text/numeric.h"
#include "text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {

QString IniValue::toString() const { return isNumber_ ? ShortestDecimal(number_) : text_; }

qint64 IniValue::toInt() const { return RoundHalfEven(isNumber_ ? number_ : NumericValue(text_)); }

// The length test keeps texts whose form would be lost as a number: "12" becomes a number, but
// "007" (3 characters against 1 for "7") and "1.50" (4 against 3) stay text. Zero stays text too,
// which toInt still reads as 0.
IniValue ApplyNumberRule(const QString& value) {
  const double n = NumericValue(value);
  if (n != 0 && value.trimmed().size() == ShortestDecimal(n).size()) return IniValue(n);
  return IniValue(value);
}

IniFile::IniFile(QString path, QString scratchPath) : path_(std::move(path)), scratch_(std::move(scratchPath)) {}

IniFile IniFile::forProgramFolder(const QString& programFolder) {
  const QDir dir(programFolder);
  return IniFile(dir.filePath(QStringLiteral("zuv.ini")), dir.filePath(QStringLiteral("zuvini.tmp")));
}

namespace {

// A settings file that is something else (a FIFO, a device, a folder) is
// neither read nor replaced: reading would wait forever, replacing would
// destroy what someone put there on purpose.
bool usable(const QString& path, QString* error) {
  const PathKind kind = CheckPathKind(path);
  if (kind == PathKind::RegularFile || kind == PathKind::Missing) return true;
  if (error) *error = QStringLiteral("\"%1\" %2").arg(QDir::toNativeSeparators(path), DescribePathKind(path, kind));
  return false;
}

bool ensureExists(const QString& path, QString* error) {
  if (!usable(path, error)) return false;
  QFile f(path);
  if (f.exists()) return true;
  // Append mode creates the file without truncating it, so content written by another program
  // since the exists() check survives.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace

IniValue IniFile::ReadIni(const QString& key, const IniValue& def, QString* error) const {
  const QByteArray prefix = EncodeLine(key.toUpper() + QLatin1Char('='));
  if (!ensureExists(path_, error)) return def;
  QFile f;
  if (!OpenRegularForReading(f, path_, error)) return def;
  LineReader r(&f);
  QByteArray line;
  while (r.readLine(line)) {
    // The strict ">" passes over a line with nothing after the "=", so the search goes on to a
    // later line of the same key and ends at the default if there is none.
    if (line.size() > prefix.size() && line.startsWith(prefix))
      return ApplyNumberRule(DecodeLine(Sub(line, prefix.size())));
  }
  return def;
}

bool IniFile::WriteIni(const QString& key, const IniValue& value, QString* error) const {
  const QByteArray prefix = EncodeLine(key.toUpper() + QLatin1Char('='));
  // A value never spans lines: control characters would break the file.
  const QByteArray newLine = prefix + EncodeLine(ReplaceControlChars(value.toString())) + "\r\n";
  if (!ensureExists(path_, error)) return false;
  QByteArray old;
  {
    QFile f;
    if (!OpenRegularForReading(f, path_, error)) return false;
    old = f.readAll();
    // readAll returns whatever it got before an error. Without this check a partial read would be
    // written back and the remaining settings lost.
    if (f.error() != QFileDevice::NoError) {
      if (error) *error = f.errorString();
      return false;
    }
  }
  QByteArray out;
  out.reserve(old.size() + newLine.size());
  bool replaced = false;
  ForEachLine(old, 0, [&](QByteArrayView line, qsizetype) {
    // Unlike in ReadIni, ">=" also matches a line with an empty value, so that line is replaced
    // rather than doubled.
    if (line.size() >= prefix.size() && line.startsWith(prefix)) {
      out += newLine;
      replaced = true;
    } else {
      out += line;
      out += "\r\n";
    }
    return true;
  });
  if (!replaced) out += newLine;
  return replaceWith(out, error);
}

bool IniFile::replaceWith(QByteArrayView content, QString* error) const {
  // The new content is written to the scratch file and renamed over the
  // settings file: nothing is left behind, and a failure leaves the old file.
  AtomicFile f(path_, scratch_);
  f.setExpectedSize(content.size());
  if (!f.open(error)) return false;
  f.write(content);
  return f.commit(error);
}

bool IniFile::WriteIniKeys(const QList<QPair<QString, IniValue>>& values, QString* error) const {
  struct Key {
    QByteArray prefix;
    QByteArray line;
    bool replaced = false;
  };
  QList<Key> wanted;
  wanted.reserve(values.size());
  // The lines are prepared before the file is touched. Keys must differ after upper-casing: the
  // first one with a given prefix takes the matching lines, and a second would only be appended.
  for (const auto& [key, value] : values) {
    const QByteArray prefix = EncodeLine(key.toUpper() + QLatin1Char('='));
    wanted.append({prefix, prefix + EncodeLine(ReplaceControlChars(value.toString())) + "\r\n"});
  }
  if (!ensureExists(path_, error)) return false;
  QByteArray old;
  if (!ReadWholeFile(path_, old, error)) return false;
  QByteArray out;
  out.reserve(old.size() + 64 * values.size());
  ForEachLine(old, 0, [&](QByteArrayView line, qsizetype) {
    // "KEY=" ends at the "=": no two keys match the same line.
    for (Key& k : wanted) {
      if (line.size() >= k.prefix.size() && line.startsWith(k.prefix)) {
        out += k.line;
        k.replaced = true;
        return true;
      }
    }
    out += line;
    out += "\r\n";
    return true;
  });
  // Keys that matched no line are appended in the order of the list.
  for (const Key& k : wanted)
    if (!k.replaced) out += k.line;
  return replaceWith(out, error);
}

}  // namespace zuv
