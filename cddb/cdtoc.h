#pragma once
#include "tunefetch_export.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tunefetch {

// A position on an audio CD in minutes, seconds and frames (75 frames to a
// second), counted from the start of the disc including the 2-second lead-in,
// as the drive reports track starts.
struct TUNEFETCH_EXPORT Msf {
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
  // The position in frames.
  qint64 toFrames() const { return qint64(minutes) * 4500 + qint64(seconds) * 75 + frames; }
  // Whole seconds (what the disc ID sums and the query's disc length use).
  qint64 toSeconds() const { return qint64(minutes) * 60 + seconds; }
  static Msf fromFrames(qint64 frames);
  bool operator==(const Msf& o) const {
    return minutes == o.minutes && seconds == o.seconds && frames == o.frames;
  }
};

// What went wrong reading a disc. The values are the error codes that
// DiscIdReader reports.
enum class CdError : int {
  None = 0,
  NoDevice = 1,        // no such device
  AccessDenied = 2,    // the device cannot be opened for reading
  NotACdDrive = 3,     // the path is no CD drive
  NoDisc = 4,          // the drive holds no disc
  TrayOpen = 5,
  NotReady = 6,        // the drive is still busy with the disc
  DataDisc = 7,        // the disc has no audio track
  NoTracks = 8,        // the table of contents lists no track
  TooManyTracks = 9,   // more than 99 tracks
  BadToc = 10,         // positions that cannot belong to a disc
  ReadFailed = 11,     // the drive failed while the table was read
};
// A sentence for a message box.
TUNEFETCH_EXPORT QString CdErrorText(CdError error);

// A table of contents as a drive gives it.
struct TUNEFETCH_EXPORT TableOfContents {
  int firstTrack = 1;
  int trackCount = 0;           // from the table's header
  QList<Msf> starts;            // the starts read so far (all of them when complete)
  QList<bool> dataTracks;       // per start: a data track rather than audio
  Msf leadOut;                  // valid when complete
  bool complete = false;        // every start and the lead-out were read
};

struct TUNEFETCH_EXPORT TocReadResult {
  CdError error = CdError::None;
  QString detail;               // the system's own words, for the message
  bool headerRead = false;      // the track count is known
  TableOfContents toc;
};

// Reads the table of contents of the disc in a drive. The program uses the
// Linux CD-ROM driver; tests give tables of their own.
class TUNEFETCH_EXPORT TocReader {
 public:
  virtual ~TocReader();
  virtual TocReadResult read(const QString& device) = 0;
};

// CDROMREADTOCHDR and CDROMREADTOCENTRY on the device node ("/dev/sr0").
class TUNEFETCH_EXPORT LinuxCdromReader : public TocReader {
 public:
  TocReadResult read(const QString& device) override;
};

// Hands out a prepared result for any device, and remembers what was asked.
class TUNEFETCH_EXPORT FakeTocReader : public TocReader {
 public:
  FakeTocReader() = default;
  explicit FakeTocReader(TocReadResult result) : result(std::move(result)) {}
  // A complete audio table: the track starts in frames and the lead-out.
  static TocReadResult AudioDisc(const QList<qint64>& startFrames, qint64 leadOutFrames);
  static TocReadResult Failure(CdError error);
  TocReadResult read(const QString& device) override;

  TocReadResult result;
  QStringList devicesRead;
};

// The reader DiscIdReader uses when it is given none: the Linux reader
// unless a test or another host has put a factory in place.
TUNEFETCH_EXPORT std::unique_ptr<TocReader> MakeDefaultTocReader();
using TocReaderFactory = std::function<std::unique_ptr<TocReader>()>;
// Returns the factory that was in place (empty: the Linux reader).
TUNEFETCH_EXPORT TocReaderFactory SetTocReaderFactory(TocReaderFactory factory);

}  // namespace tunefetch
