/*
 * Turns downloaded bytes into news and build lists, compares release numbers and builds or checks
 * web addresses. Both parsers split the bytes into lines first and then pull them through a
 * reader, so input that stops early shows up as a failed read. They then return what was read so
 * far with complete set to false and an error text. The functions share no state, so each can be
 * called on its own.
 */
#include "newslists.h"

#include "text/numeric.h"

#include <QSet>
#include <QStringDecoder>

namespace ZUVNewsClient {
namespace {

// Strips only the space character, so tabs stay. For a text of nothing but spaces b reaches e and
// the result is empty.
QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

// Each line gets its own decoder, so one bad line does not change how the others are read. A lone
// byte E9 is invalid UTF-8, for example, and makes the whole line come back as Latin-1, with E9 as
// "é".
QString decodeLine(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(bytes);
}

// Hands out the lines one at a time; reading past the last line fails, as
// reading past the end of the file would.
class LineReader {
 public:
  explicit LineReader(QStringList lines) : lines_(std::move(lines)) {}
  bool atEnd() const { return pos_ >= lines_.size(); }
  bool next(QString* line) {
    if (atEnd()) return false;
    *line = lines_.at(pos_++);
    return true;
  }

 private:
  QStringList lines_;
  qsizetype pos_ = 0;
};

// Makes marker tests ignore case and surrounding spaces: "  <News> " compares equal to "<news>".
QString marker(const QString& line) { return trimBlanks(line).toLower(); }

// Any closing tag ends a section, whichever section it names.
bool closesSection(const QString& line) { return marker(line).startsWith(QLatin1String("</")); }

QString withScheme(const QString& server) {
  QString s = server.trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  if (s.isEmpty()) return s;
  if (!s.contains(QLatin1String("://"))) s.prepend(QLatin1String("http://"));
  return s;
}

}  // namespace

QStringList SplitListLines(QByteArrayView bytes) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.append(decodeLine(bytes.sliced(start, i - start)));
    // Steps over the LF of a CR LF pair; otherwise "a\r\nb" would give an extra empty line between
    // "a" and "b".
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no line end. When the bytes end with a line end, start equals n and
  // nothing is added.
  if (start < n) lines.append(decodeLine(bytes.sliced(start)));
  return lines;
}

NewsList ParseNewsList(QByteArrayView bytes) {
  NewsList out;
  LineReader in(SplitListLines(bytes));
  // Marks the result as broken off and returns a copy of it. Entries are appended only once all
  // their lines are read, so a half-read one is left out.
  auto truncated = [&out](const char* where) {
    out.complete = false;
    out.error = QStringLiteral("The news list ends inside %1.").arg(QLatin1String(where));
    return out;
  };
  QString line;
  while (in.next(&line)) {
    const QString m = marker(line);
    if (m == QLatin1String("<news>") || m == QLatin1String("<updates>")) {
      QList<NewsEntry>& list = m == QLatin1String("<news>") ? out.news : out.updates;
      const char* where = m == QLatin1String("<news>") ? "a news entry" : "an update entry";
      for (;;) {
        NewsEntry e;
        if (!in.next(&e.text)) return truncated(where);
        // Only the first line of an entry is tested for a closing tag. The line after it is taken
        // as the address whatever it holds, so the pairs must stay in step.
        if (closesSection(e.text)) break;
        if (!in.next(&e.address)) return truncated(where);
        list.append(e);
      }
    } else if (m == QLatin1String("<links>")) {
      for (;;) {
        LinkEntry e;
        if (!in.next(&e.text)) return truncated("a link entry");
        if (closesSection(e.text)) break;
        if (!in.next(&e.description) || !in.next(&e.address)) return truncated("a link entry");
        out.links.append(e);
      }
    } else if (m == QLatin1String("<autoupdate>")) {
      VersionAnnouncement a;
      // The four lines are taken by position without looking for a closing tag, so a block must
      // hold all of them, even if some are empty.
      if (!in.next(&a.major) || !in.next(&a.minor) || !in.next(&a.release) || !in.next(&a.url))
        return truncated("the autoupdate block");
      // Appended before the closing line is read: a list that stops right after the url still
      // delivers this announcement, though complete becomes false.
      out.announcements.append(a);
      // The line after the four is dropped (normally the closing marker).
      if (!in.next(&line)) return truncated("the autoupdate block");
    }
    // Closing markers and any other line outside a section: nothing to do.
  }
  return out;
}

BuildList ParseBuildList(QByteArrayView bytes) {
  BuildList out;
  LineReader in(SplitListLines(bytes));
  QString line;
  // Without a marker line the first loop uses up all input and the second never runs, giving an
  // empty list that still counts as complete.
  bool started = false;
  while (!started && in.next(&line)) started = line.contains(QLatin1String("NOOP2"), Qt::CaseInsensitive);
  QSet<QString> names;
  while (started && in.next(&line)) {
    Build b;
    b.name = line;
    QString changes;
    // Builds are groups of three lines with no separator, so any further line, even an empty one,
    // starts a new build and needs two more after it.
    if (!in.next(&b.title) || !in.next(&changes)) {
      out.complete = false;
      out.error = QStringLiteral("The build list ends inside the build \"%1\".").arg(b.name);
      return out;
    }
    // An empty name is no key, so it cannot clash.
    if (!b.name.isEmpty()) {
      // Names are compared exactly, case included. The second build of that name is not added, and
      // reading stops there.
      if (names.contains(b.name)) {
        out.complete = false;
        out.error = QStringLiteral("The build list names the build \"%1\" twice.").arg(b.name);
        return out;
      }
      names.insert(b.name);
    }
    // An empty changes line holds no change; otherwise every field between
    // the "|" counts, the one after the last "|" included.
    if (!changes.isEmpty()) b.changes = changes.split(u'|');
    out.builds.append(b);
  }
  return out;
}

double ReleaseNumber(const QString& release) { return zuv::NumericValue(release); }

bool IsNewerRelease(const VersionAnnouncement& a, const QString& currentRelease) {
  if (a.major.isEmpty() || a.minor.isEmpty() || a.release.isEmpty() || a.url.isEmpty()) return false;
  if (currentRelease.isEmpty()) return false;
  // The comparison is strict, so an announcement of the running release itself is not newer.
  return ReleaseNumber(currentRelease) < ReleaseNumber(a.release);
}

// Seven significant digits keep about hundredths of a second late in the day: 45296.789 is sent as
// 45296.79.
QString NewsListAddress(const QString& newsServer, double secondsSinceMidnight) {
  const QString server = withScheme(newsServer);
  if (server.isEmpty()) return QString();
  // The time stamp only keeps caches from answering; single precision, as
  // the server has always seen it.
  return server + QStringLiteral("/interactive/links.php3?timestamp=") +
         QString::number(float(secondsSinceMidnight), 'g', 7);
}

// Percent-encoding keeps characters such as "&" or "#" in the release from breaking the query: "12
// b" is sent as "12%20b".
QString BuildListAddress(const QString& buildServer, const QString& currentRelease) {
  const QString server = withScheme(buildServer);
  if (server.isEmpty()) return QString();
  return server + QStringLiteral("/interactive/builds.php3?current_build=") +
         QString::fromLatin1(QUrl::toPercentEncoding(trimBlanks(currentRelease)));
}

QUrl OpenableAddress(const QString& address) {
  const QString t = address.trimmed();
  if (t.isEmpty()) return QUrl();
  const QUrl u(t, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  // An address without a scheme, such as "news.example/x", parses as a relative path with no host
  // and is refused here. Callers recognise a refusal by isValid() being false.
  if (!u.isValid() || u.host().isEmpty()) return QUrl();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return u;
}

}  // namespace ZUVNewsClient
