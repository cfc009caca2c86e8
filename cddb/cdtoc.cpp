/*
 * Reads a disc's table of contents through the Linux CD-ROM ioctls and reports it, or the reason
 * it failed, in one TocReadResult. The Linux reader goes from open to drive status, table header,
 * track entries and lead-out, and stops at the first step that fails. The result keeps what was
 * read up to then, so a caller can still use a partial table. A process-wide factory decides which
 * reader MakeDefaultTocReader hands out, and the fake reader returns prepared results in the same
 * form.
 */
#include "cdtoc.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tunefetch {

// Splits by 75 frames to a second and 4500 to a minute: 10000 frames give 2 minutes, 13 seconds,
// 25 frames, which toFrames turns back into 10000. Negative input becomes position zero; minutes
// have no upper limit here.
Msf Msf::fromFrames(qint64 frames) {
  Msf m;
  if (frames < 0) frames = 0;
  m.frames = int(frames % 75);
  m.seconds = int((frames / 75) % 60);
  m.minutes = int(frames / 4500);
  return m;
}

QString CdErrorText(CdError error) {
  switch (error) {
    case CdError::None: return QString();
    case CdError::NoDevice: return QStringLiteral("There is no such drive.");
    case CdError::AccessDenied: return QStringLiteral("The drive cannot be opened for reading.");
    case CdError::NotACdDrive: return QStringLiteral("The device is not a CD drive.");
    case CdError::NoDisc: return QStringLiteral("There is no disc in the drive.");
    case CdError::TrayOpen: return QStringLiteral("The drive's tray is open.");
    case CdError::NotReady: return QStringLiteral("The drive is not ready yet; try again in a moment.");
    case CdError::DataDisc: return QStringLiteral("The disc in the drive is not an audio CD.");
    case CdError::NoTracks: return QStringLiteral("The disc's table of contents lists no track.");
    case CdError::TooManyTracks: return QStringLiteral("The disc's table of contents lists more than 99 tracks.");
    case CdError::BadToc: return QStringLiteral("The disc's table of contents is damaged.");
    case CdError::ReadFailed: return QStringLiteral("The drive failed while reading the disc's table of contents.");
  }
  // Reached when an integer cast to CdError matches no enumerator.
  return QStringLiteral("The disc cannot be read.");
}

TocReader::~TocReader() = default;

namespace {

// Closes the descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    // Descriptor 0 is valid, so only negative values mean that nothing was opened.
    if (fd >= 0) ::close(fd);
  }
};

CdError openError(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return CdError::NoDevice;
    case EACCES:
    case EPERM:
    case EROFS: return CdError::AccessDenied;
    case ENOMEDIUM: return CdError::NoDisc;
    default: return CdError::ReadFailed;
  }
}

// Maps errors of requests on an open descriptor. ENOTTY and EINVAL mean that the driver behind the
// node does not understand the CD request, so the device is taken for something other than a CD
// drive.
CdError ioctlError(int err) {
  switch (err) {
    case ENOTTY:
    case EINVAL: return CdError::NotACdDrive;
    case ENOMEDIUM: return CdError::NoDisc;
    case EBUSY:
    case EAGAIN: return CdError::NotReady;
    default: return CdError::ReadFailed;
  }
}

// Builds a result with headerRead false, which tells DiscIdReader that there is no table to keep.
// Pass 0 for err when no system call failed; detail then stays empty.
TocReadResult fail(CdError e, int err) {
  TocReadResult r;
  r.error = e;
  if (err) r.detail = QString::fromLocal8Bit(std::strerror(err));
  return r;
}

}  // namespace

TocReadResult LinuxCdromReader::read(const QString& device) {
  const QByteArray path = device.toLocal8Bit();
  if (path.isEmpty()) return fail(CdError::NoDevice, 0);
  Fd fd;
  // Without O_NONBLOCK an empty drive refuses the open itself, and the
  // drive status below could not tell "no disc" from "tray open".
  fd.fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd.fd < 0) {
    // errno is copied at once, since later library calls may overwrite it.
    const int err = errno;
    return fail(openError(err), err);
  }
  struct stat st {};
  // Opening also succeeds for ordinary files and directories, so the node type is checked before
  // any CD request is sent.
  if (::fstat(fd.fd, &st) != 0 || !S_ISBLK(st.st_mode)) return fail(CdError::NotACdDrive, 0);

  const int status = ::ioctl(fd.fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  if (status < 0) {
    const int err = errno;
    // Block devices that are no CD drives do not know the request.
    return fail(ioctlError(err), err);
  }
  switch (status) {
    case CDS_NO_DISC: return fail(CdError::NoDisc, 0);
    case CDS_TRAY_OPEN: return fail(CdError::TrayOpen, 0);
    case CDS_DRIVE_NOT_READY: return fail(CdError::NotReady, 0);
    default: break;  // CDS_DISC_OK, or a drive that cannot tell
  }

  cdrom_tochdr hdr {};
  if (::ioctl(fd.fd, CDROMREADTOCHDR, &hdr) != 0) {
    const int err = errno;
    return fail(err == ENOTTY || err == EINVAL ? CdError::NotACdDrive : ioctlError(err), err);
  }
  TocReadResult r;
  // Set before the count is judged, so the caller can tell a bad count from a header that could
  // not be read.
  r.headerRead = true;
  r.toc.firstTrack = hdr.cdth_trk0;
  // The header holds the first and last track numbers: 1 and 12 give 12 tracks, 3 and 5 give 3. A
  // last number below the first gives 0 and ends as NoTracks.
  r.toc.trackCount = hdr.cdth_trk1 >= hdr.cdth_trk0 ? hdr.cdth_trk1 - hdr.cdth_trk0 + 1 : 0;
  if (r.toc.trackCount <= 0) {
    r.error = CdError::NoTracks;
    return r;
  }
  if (r.toc.trackCount > 99) {
    r.error = CdError::TooManyTracks;
    return r;
  }

  // Fetches one entry and returns 0 or the errno value; out and data are written only on success.
  // CDROM_MSF asks the driver for minutes, seconds and frames instead of a block number. The track
  // number fits the byte, as it never exceeds the header's last track or is the lead-out's special
  // number.
  auto entry = [&](int track, Msf& out, bool& data) {
    cdrom_tocentry e {};
    e.cdte_track = quint8(track);
    e.cdte_format = CDROM_MSF;
    if (::ioctl(fd.fd, CDROMREADTOCENTRY, &e) != 0) return errno;
    out.minutes = e.cdte_addr.msf.minute;
    out.seconds = e.cdte_addr.msf.second;
    out.frames = e.cdte_addr.msf.frame;
    data = (e.cdte_ctrl & CDROM_DATA_TRACK) != 0;
    return 0;
  };
  for (int i = 0; i < r.toc.trackCount; ++i) {
    Msf m;
    bool data = false;
    // Tracks are numbered from the header's first track, not from 1. A failure here returns the
    // starts read so far with complete still false, which DiscIdReader accepts as a partial table.
    if (const int err = entry(r.toc.firstTrack + i, m, data)) {
      r.error = CdError::ReadFailed;
      r.detail = QString::fromLocal8Bit(std::strerror(err));
      return r;
    }
    // Both lists grow together, so one index serves a start and its data flag.
    r.toc.starts.append(m);
    r.toc.dataTracks.append(data);
  }
  bool leadOutData = false;
  if (const int err = entry(CDROM_LEADOUT, r.toc.leadOut, leadOutData)) {
    r.error = CdError::ReadFailed;
    r.detail = QString::fromLocal8Bit(std::strerror(err));
    return r;
  }
  r.toc.complete = true;
  // One audio track is enough to pass, so a mixed disc is accepted. A pure data disc is reported
  // as an error although its table is complete.
  if (!r.toc.dataTracks.contains(false)) r.error = CdError::DataDisc;
  return r;
}

// The positions are not checked for order or range, so a test can also build a table that
// CheckTableOfContents rejects.
TocReadResult FakeTocReader::AudioDisc(const QList<qint64>& startFrames, qint64 leadOutFrames) {
  TocReadResult r;
  r.headerRead = true;
  r.toc.trackCount = int(startFrames.size());
  for (qint64 f : startFrames) {
    r.toc.starts.append(Msf::fromFrames(f));
    r.toc.dataTracks.append(false);
  }
  r.toc.leadOut = Msf::fromFrames(leadOutFrames);
  r.toc.complete = true;
  if (startFrames.isEmpty()) r.error = CdError::NoTracks;
  return r;
}

TocReadResult FakeTocReader::Failure(CdError error) {
  TocReadResult r;
  r.error = error;
  return r;
}

TocReadResult FakeTocReader::read(const QString& device) {
  devicesRead.append(device);
  return result;
}

namespace {
// A static inside the function is created on first use, so it does not depend on the order in
// which other files' globals are set up.
TocReaderFactory& factory() {
  static TocReaderFactory f;
  return f;
}
}  // namespace

std::unique_ptr<TocReader> MakeDefaultTocReader() {
  if (factory()) {
    // A factory may return null to decline; the Linux reader is used then.
    if (auto r = factory()()) return r;
  }
  return std::make_unique<LinuxCdromReader>();
}

TocReaderFactory SetTocReaderFactory(TocReaderFactory f) {
  // A moved-from function has an unspecified value, so the slot is assigned again straight away.
  // Passing the returned factory back in later restores the earlier state.
  TocReaderFactory old = std::move(factory());
  factory() = std::move(f);
  return old;
}

}  // namespace tunefetch
