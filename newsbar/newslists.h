#pragma once
// The two lists the news bar downloads, read in memory: the news list (news,
// links, update notices and the newest version) and the build list (the
// builds since the running one, for the update window). No widgets here.
#include "zuvnews_global.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ZUVNewsClient {

struct NewsEntry {
  QString text;
  QString address;
  bool operator==(const NewsEntry& o) const { return text == o.text && address == o.address; }
};

struct LinkEntry {
  QString text;
  QString description;
  QString address;
  bool operator==(const LinkEntry& o) const {
    return text == o.text && description == o.description && address == o.address;
  }
};

// One <autoupdate> block: the newest version and where to get it.
struct VersionAnnouncement {
  QString major, minor, release, url;
  bool operator==(const VersionAnnouncement& o) const {
    return major == o.major && minor == o.minor && release == o.release && url == o.url;
  }
};

struct NewsList {
  QList<NewsEntry> news;
  QList<NewsEntry> updates;
  QList<LinkEntry> links;
  // Every <autoupdate> block in the order read; the last one counts.
  QList<VersionAnnouncement> announcements;
  // False when the list ended inside an entry or an <autoupdate> block; what
  // was read before that point is kept above.
  bool complete = true;
  QString error;
};

struct Build {
  QString name;
  QString title;
  QStringList changes;
  bool operator==(const Build& o) const { return name == o.name && title == o.title && changes == o.changes; }
};

struct BuildList {
  QList<Build> builds;
  // False when the list ended inside a build or named a build twice; the
  // builds before that point are kept.
  bool complete = true;
  QString error;
};

// The lines of a downloaded list. CR LF, LF and CR all end a line; a line end
// at the very end adds no empty line. Each line is read as UTF-8, or as
// Latin-1 when it is not valid UTF-8.
ZUVNEWS_EXPORT QStringList SplitListLines(QByteArrayView bytes);

// Reads a news list (NewsListFile).
ZUVNEWS_EXPORT NewsList ParseNewsList(QByteArrayView bytes);
// Reads a build list (BuildListFile): everything up to and including the
// first line holding "NOOP2" is skipped, then groups of name, title and
// changes ("|" between the single changes).
ZUVNEWS_EXPORT BuildList ParseBuildList(QByteArrayView bytes);

// The number a release text begins with (0 when it begins with none).
ZUVNEWS_EXPORT double ReleaseNumber(const QString& release);
// The version check: true when the announcement is complete, the running
// release is known and the announced release is numerically higher. Major
// and minor numbers take no part.
ZUVNEWS_EXPORT bool IsNewerRelease(const VersionAnnouncement& announced, const QString& currentRelease);

// The request addresses; empty when the server setting is empty. A server
// given without a scheme is reached over http.
ZUVNEWS_EXPORT QString NewsListAddress(const QString& newsServer, double secondsSinceMidnight);
ZUVNEWS_EXPORT QString BuildListAddress(const QString& buildServer, const QString& currentRelease);

// An address from a list as something to open: only http and https
// addresses with a host; anything else gives an invalid URL.
ZUVNEWS_EXPORT QUrl OpenableAddress(const QString& address);

}  // namespace ZUVNewsClient
