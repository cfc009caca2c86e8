// Disc IDs and query lines against libdiscid, and how DiscIdReader treats the tables
// of contents that drives hand it.
#include "discidreader.h"
#include "cdtoc.h"

#include <QTemporaryFile>

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <memory>

using namespace tunefetch;

namespace {

struct Toc {
  const char* name;
  QList<qint64> starts;  // absolute frames, lead-in included
  qint64 leadOut;
};

QList<qint64> evenly(int n, qint64 first, qint64 step) {
  QList<qint64> out;
  for (int i = 0; i < n; ++i) out << first + i * step;
  return out;
}

// libdiscid's FreeDB ID and the query line built from what it reports.
struct Reference {
  QString id;
  QString query;
};
Reference libdiscid(const Toc& t) {
  std::unique_ptr<DiscId, void (*)(DiscId*)> d(discid_new(), discid_free);
  // Slot 0 is the lead-out and slots 1 to 99 are the track starts, so a Toc passed in here may
  // hold at most 99 tracks.
  int offsets[100] = {};
  offsets[0] = int(t.leadOut);
  for (int i = 0; i < t.starts.size(); ++i) offsets[i + 1] = int(t.starts[i]);
  if (!discid_put(d.get(), 1, int(t.starts.size()), offsets)) {
    // The function returns a value, so an ASSERT macro cannot be used; the failure is noted and an
    // empty result goes back to the caller.
    ADD_FAILURE() << "libdiscid refused " << t.name << ": " << discid_get_error_msg(d.get());
    return {};
  }
  Reference r;
  r.id = QString::fromLatin1(discid_get_freedb_id(d.get()));
  const int last = discid_get_last_track_num(d.get());
  r.query = QStringLiteral("cddb query %1 %2").arg(r.id).arg(last);
  for (int i = 1; i <= last; ++i) r.query += u' ' + QString::number(discid_get_track_offset(d.get(), i));
  // Whole seconds, rounded down: the long disc's lead-out of 359999 frames gives 4799, not 4800.
  r.query += u' ' + QString::number(discid_get_sectors(d.get()) / 75);
  return r;
}

// Init does the reading, so the object comes back with its ID, query line and error already set.
DiscIdReader read(const TocReadResult& result) {
  DiscIdReader cd(std::make_shared<FakeTocReader>(result));
  cd.Init(QStringLiteral("/dev/sr0"));
  return cd;
}

TEST(DiscId, MatchesLibdiscidForMadeUpDiscs) {
  QList<Toc> tocs = {
      {"three tracks", {150, 18000, 40000}, 60000},
      {"one track", {150}, 150 + 75 * 60 * 3},
      {"first track after a hidden gap", {2400, 20321, 39999, 61234}, 99999},
      {"nine tracks, 2748 seconds", evenly(9, 150, 20000), 150 + 2748 * 75},
      {"ninety-nine tracks", evenly(99, 150, 2000), 150 + 99 * 2000 + 1000},
      {"a long disc", {150, 100000, 200000, 300000}, 79 * 4500 + 59 * 75 + 74},
      {"starts on odd frames", {183, 15074, 29999, 44926, 60001}, 75000},
  };
  // A checksum that is a multiple of 255 (a disc of up to 80 minutes).
  for (int n = 25; n <= 40 && tocs.last().name != std::string("checksum a multiple of 255"); ++n) {
    // Tries layouts until one has the wanted checksum. The bound of 80 * 4500 = 360000 frames is
    // 80 minutes, and steps of 37 frames shift the seconds the tracks start on.
    for (qint64 step = 1000; step * n < 80 * 4500; step += 37) {
      const QList<qint64> s = evenly(n, 150, step);
      DiscIdReader cd = read(FakeTocReader::AudioDisc(s, s.last() + 9000));
      // The first two digits are the checksum modulo 255. A sum of 255 gives 00 there, while
      // modulo 256 would give ff, so this disc tells the two apart.
      if (cd.DiscID().startsWith(QLatin1String("00"))) {
        tocs.append({"checksum a multiple of 255", s, s.last() + 9000});
        break;
      }
    }
  }
  // The search may find nothing, and the list would then lack this disc without a sign.
  // std::string makes the comparison go by text, not by pointer.
  ASSERT_EQ(tocs.last().name, std::string("checksum a multiple of 255"));

  for (const Toc& t : tocs) {
    SCOPED_TRACE(t.name);
    const Reference ref = libdiscid(t);
    const DiscIdReader cd = read(FakeTocReader::AudioDisc(t.starts, t.leadOut));
    EXPECT_EQ(cd.ErrorCode(), 0);
    EXPECT_EQ(cd.DiscID().toStdString(), ref.id.toStdString());
    ASSERT_TRUE(cd.QueryString().has_value());
    EXPECT_EQ(cd.QueryString()->toStdString(), ref.query.toStdString());
  }
}

TEST(DiscId, ArithmeticOfTheParts) {
  // First track at 0:02:00 is offset 150; start seconds 2 and 230 add 2 and 5.
  DiscIdReader two = read(FakeTocReader::AudioDisc({150, 230 * 75}, 300 * 75));
  // 2 + 5 = 07; 300 - 2 = 298 seconds = 012a; two tracks = 02.
  EXPECT_EQ(two.DiscID(), "07012a02");
  // The last field is the whole lead-out, 22500 / 75 = 300 seconds, while the ID counts from the
  // first track and holds 298. The second start is 230 * 75 = 17250.
  EXPECT_EQ(two.QueryString().value(), "cddb query 07012a02 2 150 17250 300");
  // 2748 seconds is 0abc; nine tracks end in 09.
  DiscIdReader nine = read(FakeTocReader::AudioDisc(evenly(9, 150, 20000), 150 + 2748 * 75));
  // The lead-out lies at 2750 seconds and the first track at 2; the difference, 2748, is abc in
  // hex, padded to four digits.
  EXPECT_EQ(nine.DiscID().mid(2, 4), "0abc");
  EXPECT_TRUE(nine.DiscID().endsWith(QLatin1String("09")));
  EXPECT_EQ(nine.DiscID(), nine.DiscID().toLower());
}

TEST(DiscId, FailedReadsKeepTheIdUnavailable) {
  struct Case {
    const char* name;
    TocReadResult result;
    CdError error;
  };
  TocReadResult noTracks;
  // The header was read but names no track, which is a different error from a failed read.
  noTracks.headerRead = true;
  // The starts rise and the lead-out follows the last of them, so the count of 100 is the only
  // thing wrong.
  TocReadResult tooMany = FakeTocReader::AudioDisc(evenly(100, 150, 1000), 150 + 100 * 1000 + 500);
  TocReadResult backwards = FakeTocReader::AudioDisc({150, 9000, 8000}, 20000);
  TocReadResult leadOutEarly = FakeTocReader::AudioDisc({150, 9000}, 9000);
  TocReadResult badSeconds = FakeTocReader::AudioDisc({150, 9000}, 20000);
  badSeconds.toc.starts[1].seconds = 60;
  TocReadResult data = FakeTocReader::AudioDisc({150, 9000}, 20000);
  // The starts are in order, so the reader's own error alone has to keep the ID unavailable.
  data.error = CdError::DataDisc;
  const Case cases[] = {
      {"no device", FakeTocReader::Failure(CdError::NoDevice), CdError::NoDevice},
      {"no disc", FakeTocReader::Failure(CdError::NoDisc), CdError::NoDisc},
      {"not a CD drive", FakeTocReader::Failure(CdError::NotACdDrive), CdError::NotACdDrive},
      {"zero tracks", noTracks, CdError::NoTracks},
      {"a hundred tracks", tooMany, CdError::TooManyTracks},
      {"starts going backwards", backwards, CdError::BadToc},
      {"lead-out on the last start", leadOutEarly, CdError::BadToc},
      {"sixty seconds", badSeconds, CdError::BadToc},
      {"a data disc", data, CdError::DataDisc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscIdReader cd = read(c.result);
    EXPECT_EQ(cd.ErrorCode(), qint32(c.error));
    EXPECT_EQ(cd.DiscID(), "(unavailable)");
    EXPECT_FALSE(cd.QueryString().has_value());
    EXPECT_FALSE(cd.ErrorText().isEmpty());
  }
}

TEST(DiscId, TableReadInPartKeepsWhatWasRead) {
  TocReadResult r = FakeTocReader::AudioDisc({150, 18000}, 0);
  r.toc.trackCount = 3;
  r.toc.complete = false;
  r.error = CdError::ReadFailed;
  const DiscIdReader cd = read(r);
  EXPECT_EQ(cd.ErrorCode(), qint32(CdError::ReadFailed));
  EXPECT_EQ(cd.DiscID(), "(unavailable)");
  // Unlike the failures above, there is a query line, with 0 for what is missing: 3 is the track
  // count, 150 and 18000 were read, and the zeros stand for the third start and the length.
  EXPECT_EQ(cd.QueryString().value(), "cddb query (unavailable) 3 150 18000 0 0");
}

TEST(DiscId, LinuxReaderOnDevicesThatAreNoCdDrives) {
  LinuxCdromReader reader;
  QTemporaryFile plain;
  ASSERT_TRUE(plain.open());
  plain.write("not a disc");
  plain.flush();
  struct Case {
    QString device;
    CdError error;
  } cases[] = {
      {QString(), CdError::NoDevice},
      {QStringLiteral("/nonexistent/sr9"), CdError::NoDevice},
      {plain.fileName(), CdError::NotACdDrive},
      {QStringLiteral("/dev/null"), CdError::NotACdDrive},
      {QStringLiteral("/tmp"), CdError::NotACdDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.toStdString());
    const TocReadResult r = reader.read(c.device);
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(r.headerRead);
    // The same device goes through DiscIdReader as well, to see that the reader's error leads to
    // no ID and no query line.
    DiscIdReader cd(std::make_shared<LinuxCdromReader>());
    cd.Init(c.device);
    EXPECT_EQ(cd.DiscID(), "(unavailable)");
    EXPECT_FALSE(cd.QueryString().has_value());
  }
}

}  // namespace
