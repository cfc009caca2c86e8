#pragma once
#include "cdtoc.h"
#include "tunefetch_export.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tunefetch {

// One record of the track table: a track start, or the lead-out behind the
// last track. Offset is the position in frames (left 0 for the lead-out).
struct TUNEFETCH_EXPORT TrackPosition {
  qint32 Minutes = 0;
  qint32 Seconds = 0;
  qint32 Frames = 0;
  qint32 Offset = 0;
};

// The CDDB disc ID of a track table: the digit sums of the tracks' start
// seconds (mod 255), the disc length in seconds and the track count, as hex
// padded to 2, 4 and 2 digits (a longer number is never cut), lower case.
// The table holds N track records and the lead-out as record N.
TUNEFETCH_EXPORT QString DiscIdOf(const QList<TrackPosition>& table, int trackCount);
// "cddb query <id> <N> <offset>... <disc seconds>", without line end.
TUNEFETCH_EXPORT QString QueryStringOf(const QString& discId, const QList<TrackPosition>& table, int trackCount);
// Checks a complete table of contents: 1 to 99 tracks, minutes/seconds/frames
// in range, starts rising, the lead-out behind the last start.
TUNEFETCH_EXPORT CdError CheckTableOfContents(const TableOfContents& toc);

// Reads the table of contents of the audio CD in one drive and computes its
// CDDB disc ID and query command. One object serves one LoadDisk.
class TUNEFETCH_EXPORT DiscIdReader {
 public:
  explicit DiscIdReader(std::shared_ptr<TocReader> reader = nullptr);
  ~DiscIdReader();

  // Reads the disc in the drive (a device node such as "/dev/sr0") and
  // computes the disc ID. Failures are kept in ErrorCode, never thrown.
  void Init(const QString& device);
  // Eight lower-case hex digits, or "(unavailable)".
  QString DiscID() const { return discId_; }
  // The query command; nothing when no track table could be read.
  std::optional<QString> QueryString() const;
  // 0, or the CdError of the last Init.
  qint32 ErrorCode() const { return errorCode_; }
  // What ErrorCode means, with the system's words where there are some.
  QString ErrorText() const;
  // The table as read: N track records, the lead-out, and one spare record.
  const QList<TrackPosition>& table() const { return table_; }
  int trackCount() const { return trackCount_; }
  bool hasTable() const { return hasTable_; }

 private:
  std::shared_ptr<TocReader> reader_;
  qint32 errorCode_ = 0;
  QString detail_;
  QString discId_ = QStringLiteral("(unavailable)");
  QString drive_;
  qint16 trackCount_ = 0;
  qint32 discSeconds_ = 0;
  QList<TrackPosition> table_;
  bool hasTable_ = false;
};

}  // namespace tunefetch
