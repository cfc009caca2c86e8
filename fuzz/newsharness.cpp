/*
 * Feeds raw bytes to the list parsers and tests what comes out against rules that hold for
 * whatever bytes come in. Each run counts the input's lines, parses it, checks the parsed entries,
 * then writes them back in the list's own layout and parses that text a second time. The second
 * result must be complete and equal to the first. The first rule that fails ends the run and is
 * returned as text; an empty string means they held.
 */
#include "newsharness.h"

#include "newslists.h"

#include <QSet>

namespace zuvfuzz {
namespace {

using namespace ZUVNewsClient;

// Strips the blank character alone, where QString::trimmed would also take tabs and other white
// space. "  a b " gives b = 2 and e = 5, so "a b" remains; a string of blanks ends with b equal to
// e and gives an empty one.
QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

QByteArray line(const QString& s) { return s.toUtf8() + "\r\n"; }

// The list as a server would write it for what was read.
QByteArray writeNewsList(const NewsList& list) {
  QByteArray out = "<news>\r\n";
  for (const NewsEntry& e : list.news) out += line(e.text) + line(e.address);
  out += "</news>\r\n<updates>\r\n";
  for (const NewsEntry& e : list.updates) out += line(e.text) + line(e.address);
  out += "</updates>\r\n<links>\r\n";
  for (const LinkEntry& e : list.links) out += line(e.text) + line(e.description) + line(e.address);
  out += "</links>\r\n";
  for (const VersionAnnouncement& a : list.announcements)
    out += "<autoupdate>\r\n" + line(a.major) + line(a.minor) + line(a.release) + line(a.url) + "</autoupdate>\r\n";
  return out;
}

QByteArray writeBuildList(const BuildList& list) {
  QByteArray out = "builds\r\nNOOP2\r\n";
  // The changes share one line, so a build takes three lines whatever their number. Joining with
  // "|" can be undone only while no change holds that character, which RunBuildListInput checks
  // before it writes.
  for (const Build& b : list.builds) out += line(b.name) + line(b.title) + line(b.changes.join(u'|'));
  return out;
}

}  // namespace

QString RunNewsListInput(const QByteArray& data) {
  const qsizetype lines = SplitListLines(data).size();
  const NewsList list = ParseNewsList(data);
  if (list.complete != list.error.isEmpty()) return QStringLiteral("an incomplete list without a reason, or the reverse");
  // A lower bound, since tag lines are not counted: one news entry, one link and one announcement
  // need at least 2 + 3 + 4 = 9 lines. A higher sum than the input has would mean a line was used
  // twice or made up.
  const qsizetype used = 2 * (list.news.size() + list.updates.size()) + 3 * list.links.size() +
                         4 * list.announcements.size();
  if (used > lines) return QStringLiteral("more entries than lines");
  for (const NewsEntry& e : list.news + list.updates) {
    if (hasLineBreak(e.text) || hasLineBreak(e.address)) return QStringLiteral("a line break inside an entry");
    if (trimBlanks(e.text).startsWith(QLatin1String("</"))) return QStringLiteral("a closing tag taken as a text");
  }
  for (const LinkEntry& e : list.links)
    if (hasLineBreak(e.text) || hasLineBreak(e.description) || hasLineBreak(e.address))
      return QStringLiteral("a line break inside a link");
  // No release may count as newer than itself. The two calls whose results are dropped just have
  // to return, whatever text they are given.
  for (const VersionAnnouncement& a : list.announcements) {
    if (IsNewerRelease(a, a.release)) return QStringLiteral("a release is newer than itself");
    (void)IsNewerRelease(a, QString::fromLatin1(data.left(8)));
    (void)OpenableAddress(a.url);
  }

  // Completeness is demanded here even when the input was cut short, because writeNewsList closes
  // its sections itself.
  const NewsList again = ParseNewsList(writeNewsList(list));
  if (!again.complete) return QStringLiteral("what was read does not read back completely");
  if (again.news != list.news || again.updates != list.updates || again.links != list.links ||
      again.announcements != list.announcements)
    return QStringLiteral("what was read reads back differently");
  return QString();
}

QString RunBuildListInput(const QByteArray& data) {
  const qsizetype lines = SplitListLines(data).size();
  const BuildList list = ParseBuildList(data);
  if (list.complete != list.error.isEmpty()) return QStringLiteral("an incomplete list without a reason, or the reverse");
  if (3 * list.builds.size() > lines) return QStringLiteral("more builds than lines");
  QSet<QString> names;
  for (const Build& b : list.builds) {
    if (hasLineBreak(b.name) || hasLineBreak(b.title)) return QStringLiteral("a line break inside a build");
    for (const QString& c : b.changes)
      if (hasLineBreak(c) || c.contains(u'|')) return QStringLiteral("a change holds a line break or a \"|\"");
    // Builds without a name may repeat; the duplicate test is for named ones.
    if (b.name.isEmpty()) continue;
    if (names.contains(b.name)) return QStringLiteral("a build name read twice");
    names.insert(b.name);
  }

  const BuildList again = ParseBuildList(writeBuildList(list));
  if (!again.complete) return QStringLiteral("what was read does not read back completely");
  if (again.builds != list.builds) return QStringLiteral("what was read reads back differently");
  return QString();
}

}  // namespace zuvfuzz
