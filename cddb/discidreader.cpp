/*
 * Turns the table of contents from a TocReader into a track table, and that into the CDDB disc ID
 * and query command. Init does the reading, checking and copying; the accessors afterwards only
 * report what it stored. A failed read that got past the header can still leave a partial table,
 * so hasTable and ErrorCode must be looked at together.
 */
#include "discidreader.h"

namespace tunefetch {
namespace {

// 215 gives 2 + 1 + 5 = 8; zero gives 0.
qint64 digitSum(qint64 s) {
  qint64 n = 0;
  while (s > 0) {
    n += s % 10;
    s /= 10;
  }
  return n;
}

QString hexPadded(qint64 value, int width) {
  return QString::number(value, 16).toUpper().rightJustified(width, u'0');
}

qint64 seconds(const TrackPosition& p) { return qint64(p.Minutes) * 60 + p.Seconds; }

}  // namespace

// Starts at 0:02 and 3:20 with the lead-out at 6:40 are 2, 200 and 400 seconds. The digit sums 2 +
// 2 give "04", the length 400 - 2 = 398 gives "018e" and two tracks give "02": "04018e02". The
// table must be longer than trackCount, because the lead-out is read at that index.
QString DiscIdOf(const QList<TrackPosition>& table, int trackCount) {
  if (trackCount <= 0 || table.size() <= trackCount) return QStringLiteral("(unavailable)");
  qint64 n = 0;
  for (int i = 0; i < trackCount; ++i) n += digitSum(seconds(table.at(i)));
  const qint64 t = seconds(table.at(trackCount)) - seconds(table.at(0));
  if (t < 0) return QStringLiteral("(unavailable)");
  return (hexPadded(n % 255, 2) + hexPadded(t, 4) + hexPadded(trackCount, 2)).toLower();
}

QString QueryStringOf(const QString& discId, const QList<TrackPosition>& table, int trackCount) {
  QString q = QStringLiteral("cddb query ") + discId + u' ' + QString::number(trackCount);
  for (int i = 0; i < trackCount && i < table.size(); ++i) q += u' ' + QString::number(table.at(i).Offset);
  // This is the lead-out's absolute time, not the length inside the disc ID: 400 rather than 398
  // in the example above.
  const qint64 length = trackCount < table.size() ? seconds(table.at(trackCount)) : 0;
  q += u' ' + QString::number(length);
  return q;
}

CdError CheckTableOfContents(const TableOfContents& toc) {
  if (toc.trackCount <= 0 || toc.starts.isEmpty()) return CdError::NoTracks;
  if (toc.trackCount > 99 || toc.starts.size() > 99) return CdError::TooManyTracks;
  // A count that differs from the starts present means that reading stopped early, not that the
  // disc is bad.
  if (toc.starts.size() != toc.trackCount || !toc.complete) return CdError::ReadFailed;
  auto inRange = [](const Msf& m) {
    return m.minutes >= 0 && m.minutes < 256 && m.seconds >= 0 && m.seconds < 60 && m.frames >= 0 && m.frames < 75;
  };
  // Starting at -1 lets the first track begin at frame 0; after that, two equal starts are already
  // an error.
  qint64 previous = -1;
  for (const Msf& m : toc.starts) {
    if (!inRange(m) || m.toFrames() <= previous) return CdError::BadToc;
    previous = m.toFrames();
  }
  if (!inRange(toc.leadOut) || toc.leadOut.toFrames() <= previous) return CdError::BadToc;
  return CdError::None;
}

DiscIdReader::DiscIdReader(std::shared_ptr<TocReader> reader) : reader_(reader ? std::move(reader) : MakeDefaultTocReader()) {}

DiscIdReader::~DiscIdReader() = default;

// Meant to run once per object: it resets the error, detail and drive, but not an earlier table or
// disc ID.
void DiscIdReader::Init(const QString& device) {
  errorCode_ = 0;
  detail_.clear();
  drive_ = device;
  const TocReadResult r = reader_->read(device);
  detail_ = r.detail;
  const TableOfContents& toc = r.toc;

  CdError error = r.error;
  if (r.headerRead && error == CdError::None) {
    error = CheckTableOfContents(toc);
  } else if (r.headerRead && (toc.trackCount <= 0 || toc.trackCount > 99)) {
    // An impossible track count replaces whatever error the reader gave, since it explains the
    // failure better.
    error = toc.trackCount <= 0 ? CdError::NoTracks : CdError::TooManyTracks;
  }
  // Without the track count there is no table; a table that cannot belong to
  // an audio CD is not kept either.
  const bool partial = r.headerRead && error == CdError::ReadFailed && !toc.complete && toc.trackCount > 0 &&
                       toc.trackCount <= 99;
  if (error != CdError::None && !partial) {
    errorCode_ = qint32(error);
    return;
  }

  trackCount_ = qint16(toc.trackCount);
  // Records start as zeros, so tracks that a partial read did not reach, and its lead-out, stay 0.
  table_ = QList<TrackPosition>(trackCount_ + 2);
  hasTable_ = true;
  for (int i = 0; i < trackCount_ && i < toc.starts.size(); ++i) {
    const Msf& m = toc.starts.at(i);
    TrackPosition& p = table_[i];
    p.Minutes = m.minutes;
    p.Seconds = m.seconds;
    p.Frames = m.frames;
    p.Offset = qint32(m.toFrames());
  }
  if (partial) {
    // What was read stays; the disc ID cannot be computed.
    errorCode_ = qint32(error);
    return;
  }
  // The Linux table gives the lead-out itself, as an absolute position like
  // the track starts: no length of the last track to add up.
  TrackPosition& lead = table_[trackCount_];
  lead.Minutes = toc.leadOut.minutes;
  lead.Seconds = toc.leadOut.seconds;
  lead.Frames = toc.leadOut.frames;
  discSeconds_ = qint32(seconds(lead) - seconds(table_.at(0)));
  discId_ = DiscIdOf(table_, trackCount_);
}

std::optional<QString> DiscIdReader::QueryString() const {
  if (!hasTable_) return std::nullopt;
  return QueryStringOf(discId_, table_, trackCount_);
}

QString DiscIdReader::ErrorText() const {
  if (errorCode_ == 0) return QString();
  QString text = CdErrorText(CdError(errorCode_));
  // The drive's name appears only together with the system's text, as in "... (/dev/sr0:
  // Input/output error)".
  if (!detail_.isEmpty()) text += QStringLiteral(" (") + drive_ + QStringLiteral(": ") + detail_ + u')';
  return text;
}

}  // namespace tunefetch
