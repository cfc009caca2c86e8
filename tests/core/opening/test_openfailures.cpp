// Opening files and addresses: what is refused, what the desktop could not
// take, and the one message a run of openings gives.
#include "opening/openfailures.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zuv;

// GoogleTest looks for this by argument type, in the namespace of QString. It therefore stands
// outside the zuv namespace; without it a failed comparison would not show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(OpenFailures, WebAddressesAreOpenedOrRefusedWithAReason) {
  struct Case {
    const char* address;
    bool handedOn;
    bool desktopTakesIt;
    const char* message;  // "" when nothing is to be said
  } cases[] = {
      {"https://zuv.example.org/", true, true, ""},
      {" http://zuv.example.org/a b ", false, true,
       "The address \"http://zuv.example.org/a b\" could not be opened: only http and https addresses are opened."},
      {"http://zuv.example.org/", true, false,
       "The address \"http://zuv.example.org/\" could not be opened: no program of the desktop could be started for "
       "it."},
      {"file:///etc/passwd", false, true,
       "The address \"file:///etc/passwd\" could not be opened: only http and https addresses are opened."},
      {"javascript:alert(1)", false, true,
       "The address \"javascript:alert(1)\" could not be opened: only http and https addresses are opened."},
      {"/usr/bin/xterm", false, true,
       "The address \"/usr/bin/xterm\" could not be opened: only http and https addresses are opened."},
      {"http:///nohost", false, true, "The address \"http:///nohost\" could not be opened: it names no server."},
      {"", false, true, "The address \"\" could not be opened: no address is set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    QList<QUrl> handed;
    // The opener stands in for the desktop and notes what it is given, so a refused address is
    // shown to have been stopped before the desktop saw it. Its answer decides between the empty
    // message and "no program".
    const QString message = OpenWebAddressAttempt(QString::fromUtf8(c.address), [&](const QUrl& u) {
      handed << u;
      return c.desktopTakesIt;
    });
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(handed.size(), c.handedOn ? 1 : 0);
  }
  // No opener at all: the desktop could not take it.
  EXPECT_TRUE(OpenWebAddressAttempt(QStringLiteral("https://a.example/"), {}).contains(QLatin1String("no program")));
}

TEST(OpenFailures, WhyALocalFileWasNotOpened) {
  QTemporaryDir dir;
  const QString there = dir.filePath(QStringLiteral("song.mp3"));
  zuvtest::WriteFile(there, "x");
  // The file exists and can be read, so the desktop is the only cause left to name.
  EXPECT_EQ(LocalFileFailure(there), QStringLiteral("no program of the desktop could be started for it"));
  EXPECT_EQ(LocalFileFailure(dir.filePath(QStringLiteral("gone.mp3"))),
            QStringLiteral("it is no longer there; its medium may have been removed"));
  // Root may read files whatever their permissions, so this check would fail there.
  if (::geteuid() != 0) {
    QFile::setPermissions(there, QFileDevice::WriteOwner);
    EXPECT_EQ(LocalFileFailure(there), QStringLiteral("you are not allowed to read it"));
  }
}

TEST(OpenFailures, ARunOfOpeningsGivesOneMessage) {
  OpenFailureList none;
  EXPECT_TRUE(none.message().isEmpty());

  OpenFailureList one;
  // Reasons are handed in without a full stop; the message adds it.
  one.add(QStringLiteral("/m/a.mp3"), QStringLiteral("why"));
  EXPECT_EQ(one.message(), QStringLiteral("The file \"/m/a.mp3\" could not be opened: why."));

  OpenFailureList many;
  // Thirteen is above the limit of ten named files, so the message has to cut the list: files 1 to
  // 10 are named in the order they were added and 13 - 10 = 3 are only counted.
  for (int i = 1; i <= 13; ++i) many.add(QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("why %1").arg(i));
  // Lines are parted by a carriage return alone, so splitting at a newline would give one piece.
  const QStringList lines = many.message().split(u'\r');
  // One headline, ten named files and the closing count make 12 lines.
  ASSERT_EQ(lines.size(), 1 + OpenFailureList::kNamedLimit + 1);
  EXPECT_EQ(lines.first(), QStringLiteral("13 files could not be opened:"));
  EXPECT_EQ(lines.at(1), QStringLiteral("\"/m/1.mp3\": why 1."));
  EXPECT_EQ(lines.at(10), QStringLiteral("\"/m/10.mp3\": why 10."));
  EXPECT_EQ(lines.last(), QStringLiteral("... and 3 more."));
}
