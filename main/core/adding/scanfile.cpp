#include "adding/scanfile.h"

#include "catalog/addentry.h"
#include "catalog/entrybuilding.h"
#include "catalog/contenttypes.h"
#include "program/core.h"
#include "text/numeric.h"
#include "text/paths.h"
#include "text/text.h"
#include "scanning/volumelabel.h"

#include "scanning/scanreaders.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace zuv {
namespace {

struct KnownError {
  const char* message;
  const char* hint;
};
// The nine errors the question names, in the order of their old numbers.
const KnownError kFileNotFound{"<The selected file was not found!>",
                               "Maybe you changed the device, renamed or deleted the file..."};
const KnownError kAlreadyOpen{"<The file was already opened!>", "Maybe another Application is reading this file..."};
const KnownError kReadError{"<Error while reading the file!>", "Maybe your device is defect or your CD is ScRaTcHeD..."};
const KnownError kDeviceFull{"<The device is full!>", "One of your deviced seems to be overfulled..."};
const KnownError kUnavailable{"<The device is not avaible!>", "One of your devices seems to be very busy..."};
const KnownError kAccessDenied{"<Access Denied!>", "One of your deviced doesn't want to read his data..."};
const KnownError kNotReady{"<The device is not ready!>", "Maybe the device needs a while for getting uploaded..."};
const KnownError kDirectoryError{"<Error while accessing a directory!>", "Maybe the folder structure is corrupted..."};
const KnownError kPathNotFound{"<Path / directory not found!>", "Maybe the given directory doesn't exist anymore..."};

bool directoryExists(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return true;  // relative to the current folder, which exists
  const QByteArray dir = slash == 0 ? QByteArray("/") : path.left(slash);
  struct stat st;
  return ::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

const KnownError* classify(int errnum, const QByteArray& path) {
  switch (errnum) {
    case ENOENT:
      return directoryExists(path) ? &kFileNotFound : &kPathNotFound;
    case ETXTBSY:
    case EAGAIN:  // a lock held by another program
      return &kAlreadyOpen;
    case EIO:
      return &kReadError;
    case ENOSPC:
    case EDQUOT:
      return &kDeviceFull;
    case ENODEV:
    case ENXIO:
    case EBUSY:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
      return &kUnavailable;
    case EACCES:
    case EPERM:
      return &kAccessDenied;
    case ENOMEDIUM:  // the disc was taken out
    case ENOTCONN:   // a network or user-space file system went away
    case ESTALE:
      return &kNotReady;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EISDIR:
      return &kDirectoryError;
    default:
      return nullptr;
  }
}

// "mm-dd-yyyy" in local time.
QString formatDate(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm)) return QString();
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return QString::fromLatin1(buf, n);
}

}  // namespace

FileErrorDescription DescribeFileError(int errnum, const QString& path) {
  return DescribeFileError(errnum, QFile::encodeName(path));
}

FileErrorDescription DescribeFileError(int errnum, const QByteArray& path) {
  FileErrorDescription d;
  if (const KnownError* k = classify(errnum, path)) {
    d.message = QString::fromLatin1(k->message);
    d.hint = QString::fromLatin1(k->hint);
    d.known = true;
  } else {
    d.message = QStringLiteral("<Unexpected Error (") + QString::number(errnum) + QStringLiteral(") !>");
    d.hint = QStringLiteral("What the h... have you done???");
  }
  return d;
}

QString FileErrorText(const FileErrorDescription& d, const QString& path) {
  // Control characters of a name would break the question's lines.
  const QString file = path.isEmpty() ? QString() : ReplaceControlChars(path) + u'\r';
  return QStringLiteral("The following error occured during the File-Operation:\r") + d.message + u'\r' + file +
         d.hint + QStringLiteral("\rHow do you want to proceed?");
}

FileErrorAnswer AskFileError(Core& core, int errnum, const QString& path) {
  return AskFileError(core, DescribeFileError(errnum, path), path);
}

FileErrorAnswer AskFileError(Core& core, const FileErrorDescription& d, const QString& path) {
  FileErrorAnswer a = core.prompter().askScanError(kFileErrorTitle, FileErrorText(d, path), d.known);
  // Retry and Cancel are all an unnamed error offers.
  if (!d.known && a == FileErrorAnswer::Ignore) a = FileErrorAnswer::Abort;
  core.AbortAdding = false;
  if (a == FileErrorAnswer::Abort) core.ProgressValue = 0;
  return a;
}

void FillFromScheme(ScanFields& f) {
  const SchemeFields& s = f.scheme;
  if (f.artist.isEmpty() && !s.artist.isEmpty()) f.artist = s.artist;
  if (f.album.isEmpty() && !s.album.isEmpty()) f.album = s.album;
  if (f.title.isEmpty() && !s.title.isEmpty()) f.title = s.title;
  if (!s.producer.isEmpty()) f.producer = s.producer;
  if (!s.track.isEmpty() && f.track < 1) {
    const qint64 t = RoundHalfEven(NumericValue(s.track));
    f.track = int(qBound(qint64(0), t, qint64(9999)));
  }
}

ScanResult ScanFile(Core& core, const ScanPath& file, const QString& folderId, bool readTags, bool checkDuplicates,
                    AddingRun* run) {
  ActiveWindow* window = core.activeChild();
  const QString target = window ? window->workingFile() : QString();
  if (target.isEmpty()) return ScanResult::NotAdded;  // the search window takes no entries
  const QString& path = file.text;

  // Within a run the file is looked up by its name in its directory: the
  // whole path would be walked again for every file. After a failure the
  // path is looked up afresh (the medium may have been changed meanwhile).
  int dirFd = AT_FDCWD;
  const char* name = file.native.constData();
  auto locate = [&] {
    dirFd = AT_FDCWD;
    name = file.native.constData();
    if (!run) return;
    const qsizetype slash = file.native.lastIndexOf('/');
    if (slash <= 0) return;
    const int fd = run->directoryHandle(QByteArrayView(file.native).first(slash));
    if (fd < 0) return;
    dirFd = fd;
    name += slash + 1;
  };
  locate();

  // A failed step asks the user: nullopt means "try the step again".
  auto failed = [&](int errnum) -> std::optional<ScanResult> {
    core.AbortAdding = false;
    if (run) run->forgetDirectory();
    switch (run ? run->fileError(errnum, file) : AskFileError(core, errnum, path)) {
      case FileErrorAnswer::Retry:
        locate();
        return std::nullopt;
      case FileErrorAnswer::Ignore:
        core.status(QString());
        return ScanResult::NotAdded;
      case FileErrorAnswer::Abort:
      default:
        core.status(QString());
        core.AbortAdding = true;
        return ScanResult::Aborted;
    }
  };

  ScanFields f;

  // Attributes, size and date in one look at the file.
  struct stat st;
  for (;;) {
    int err = 0;
    if (::fstatat(dirFd, name, &st, 0) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    if (!err) break;
    if (auto r = failed(err)) return *r;
  }

  const PathParts parts = SplitNativePath(path);
  QString extension = parts.Extension;
  const ContentClass cls = ContentTypeOf(extension);
  QString contentType = cls.contentType;
  if (contentType == QLatin1String(kUnknownContentTypeMarker)) contentType = QStringLiteral("unknown");
  else if (contentType == QLatin1String("Audio: unknown")) contentType = core.options.DEFAULTAUDIOTYPE;
  const bool mp3 = cls.fileKind == QLatin1String("mp3");
  f.soundFile = cls.fileKind == QLatin1String("sound");

  // Sizes are 64-bit: a file past 2 GiB is an ordinary file.
  const qint64 size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
  if (core.options.IGNORENULLSIZEDFILES && size == 0) return ScanResult::NotAdded;

  // The file is read under its own name; the normalised extension above is
  // only for classifying (names are case-sensitive here). One opening serves
  // the header and the tag.
  if (mp3) {
    const bool wantTag = readTags && core.options.ALLOWDETAGGING;
    Mp3Info info;
    Id3v1Tag tag;
    for (;;) {
      detail::PosixFile pf(dirFd, name);
      const qint64 fileSize = pf.isOpen() ? pf.size() : -1;
      if (fileSize >= 0 && detail::ReadMp3Start(pf, fileSize, info) &&
          (!wantTag || detail::ReadId3v1Tail(pf, fileSize, tag)))
        break;
      if (auto r = failed(pf.error())) return *r;
    }
    f.length = info.length;
    f.bitrate = info.bitrate;
    f.frequency = info.frequency;
    f.mode = info.mode;
    if (wantTag) {
      f.tagPresent = tag.present;
      f.title = tag.title;
      f.artist = tag.artist;
      f.album = tag.album;
      f.comment = tag.comment;
      f.genreNumber = tag.genreNumber;
      f.track = tag.track;
      f.year = tag.year;
      f.producer.clear();
    }
  }

  if (readTags && mp3) {
    if (core.options.ALLOWFILESCAN) {
      f.scheme = ParseNameByScheme(path, core.options);
      FillFromScheme(f);
    }
  } else if (readTags && f.soundFile && core.options.ALLOWNONMP3DETAGGING && core.options.ALLOWFILESCAN) {
    f.scheme = ParseNameByScheme(path, core.options);
    FillFromScheme(f);
  }

  const VolumeInfo volume = VolumeOf(file.native, quint64(st.st_dev));
  // No write permission for anyone, or a medium mounted read-only (a CD),
  // stands for the read-only attribute.
  const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || volume.readOnly;

  EntryValues v;
  v.folderId = folderId;
  v.fullPath = path;
  v.date = formatDate(st.st_mtime);
  v.artist = f.artist;
  v.title = f.title;
  v.album = f.album;
  v.genre = GenreName(f.genreNumber);
  v.comment = core.options.DEFAULTCOMMENT.isEmpty() ? f.comment : core.options.DEFAULTCOMMENT;
  v.size = QString::number(size);
  v.track = QString::number(f.track);
  v.year = QString::number(f.year);
  v.contentType = contentType;
  v.readOnly = readOnly;
  v.producer = f.producer;
  v.mediumId = volume.label;
  v.mediumDescription = volume.label;
  v.length = f.length;
  v.bitrate = f.bitrate;
  v.frequency = f.frequency;
  v.mode = f.mode;

  if (run && run->sink()) {
    QString why;
    switch (run->sink()->put(core, std::move(v), checkDuplicates, &why)) {
      case AddResult::Written: return ScanResult::Added;
      case AddResult::Dropped: return ScanResult::NotAdded;
      case AddResult::Failed: break;
    }
    if (!run->storeFailed(QStringLiteral("The entry of \"%1\" could not be stored: %2.\n\nStop adding?")
                              .arg(ReplaceControlChars(path), why),
                          why))
      return ScanResult::NotAdded;
    core.AbortAdding = true;
    return ScanResult::Aborted;
  }
  QString skip = checkDuplicates ? QStringLiteral("no") : QStringLiteral("yes");
  if (!run) return AddEntry(core, target, std::move(v), skip) == AddResult::Written ? ScanResult::Added : ScanResult::NotAdded;
  // Within a run a failed append is asked about once per cause, not told
  // once per file.
  QString why;
  switch (AddEntry(core, target, std::move(v), skip, &why)) {
    case AddResult::Written: return ScanResult::Added;
    case AddResult::Dropped: return ScanResult::NotAdded;
    case AddResult::Failed: break;
  }
  if (!run->storeFailed(QStringLiteral("An entry could not be added to \"%1\": %2.\n\nStop adding?").arg(target, why),
                        why))
    return ScanResult::NotAdded;
  core.AbortAdding = true;
  return ScanResult::Aborted;
}

}  // namespace zuv
