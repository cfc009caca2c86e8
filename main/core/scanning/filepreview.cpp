/*
 * Builds the texts and picture that the file dialog's panel shows for a selection.
 * ComputeFilePreview() tells a single name from a quoted list: one path goes to Describe(), which
 * classifies it by extension and takes line3 from FileInfoText(), while a list is only counted and
 * summed. FileInfoText() opens the file itself, for the tag of an "mp3" or the first lines of a
 * "txt". No state is kept, so each call looks at the disk anew.
 */
#include "scanning/filepreview.h"

#include "catalog/contenttypes.h"
#include "files/linesplitter.h"
#include "scanning/id3v1.h"
#include "scanning/posixfile.h"
#include "text/numeric.h"
#include "text/text.h"
#include "text/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuv {

namespace {

FilePreview NothingSelected() {
  FilePreview p;
  p.line1 = p.line2 = QStringLiteral("<no file(s) selected!>");
  return p;
}

FilePreview NoInformation() {
  FilePreview p;
  p.picture = kPreviewPictureNoInfo;
  p.line1 = p.line2 = QStringLiteral("<no information available>");
  return p;
}

// An absolute name overrides the folder. With an empty folder a relative name stays relative, and
// so refers to the working directory.
QString JoinPath(const QString& folder, const QString& name) {
  if (name.startsWith(QLatin1Char('/')) || folder.isEmpty()) return name;
  return QDir(folder).filePath(name);
}

FilePreview Describe(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists()) return NoInformation();
  FilePreview p;
  if (fi.isDir()) {
    p.line1 = QStringLiteral("Folder: ") + path;
    p.line2 = QStringLiteral("Type: Folder");
    p.picture = kPreviewPictureFolder;
    return p;
  }
  // Pipes and devices must be turned away before the open below, which could block on a pipe that
  // nobody writes to.
  if (!fi.isFile()) return NoInformation();
  QFile f(path);
  // The open only tests that the file can be read; FileInfoText() opens it again for its content.
  if (!f.open(QIODevice::ReadOnly)) return NoInformation();
  f.close();
  p.line1 = path + QStringLiteral(" (") + QString::number(fi.size()) + QStringLiteral(" bytes)");
  QString extension = SplitNativePath(path).Extension;
  const ContentClass c = ContentTypeOf(extension);
  p.line2 = QStringLiteral("ZUV-Content-Type: ") + c.contentType;
  p.textLayout = c.fileKind == QLatin1String("txt");
  p.line3 = FileInfoText(path, c.fileKind);
  // The picture of a file with no stored type: the one its extension gives.
  p.picture = ContentTypeIconNumber(c.contentType);
  return p;
}

}  // namespace

FilePreview DisabledPreview() {
  FilePreview p;
  p.line1 = QStringLiteral("<INFORMATION-DISPLAY IS CURRENTLY DISABLED>");
  return p;
}

FilePreview ComputeFilePreview(const QString& folder, const QString& nameText) {
  const QString names = CutAtNul(nameText).trimmed();
  if (!names.contains(QLatin1Char('"'))) {
    const QString path = names.isEmpty() ? folder.trimmed() : JoinPath(folder, names);
    if (path.isEmpty()) return NothingSelected();
    return Describe(path);
  }
  // Several names, each in double quotes.
  const QStringList pieces = names.split(QLatin1Char('"'));
  qint64 total = 0;
  qint64 count = 0;
  for (const QString& piece : pieces) {
    // The text "a.txt" "b.txt", split at its quotes, gives an empty piece, a.txt, a blank, b.txt
    // and an empty piece. Trimming empties the blank between the names, so only real names go on.
    const QString name = piece.trimmed();
    if (name.isEmpty()) continue;
    const QString path = JoinPath(folder, name);
    // Names without an existing file are left out of both count and total; if none is left, the
    // panel says that nothing is selected.
    if (!FileExists(path)) continue;
    total += QFileInfo(path).size();
    ++count;
  }
  if (count == 0) return NothingSelected();
  FilePreview p;
  p.line1 = QString::number(count) + QStringLiteral(" files selected. (") + QString::number(total) +
            QStringLiteral(" bytes)");
  p.line2 = QStringLiteral("<multiple files selected>");
  p.line3 = QStringLiteral("Path: ") + folder;
  p.picture = kPreviewPictureMultiple;
  return p;
}

namespace {

// A preview shows a handful of lines; a huge file without line breaks must
// not be read whole for it.
constexpr qint64 kPreviewBytes = 64 * 1024;
constexpr int kPreviewLines = 5;

// Appends to text, so the caller must pass it in empty.
bool textPreview(const QString& path, QString& text) {
  detail::PosixFile f(path);
  if (!f.isOpen()) return false;
  const qint64 size = f.size();
  QByteArray data;
  // A small file is asked for just its own size, a larger one for its first 65536 bytes, so a line
  // running past that limit is shown cut.
  if (size < 0 || !f.readAt(0, qMin(size, kPreviewBytes), data)) return false;
  int lines = 0;
  ForEachLine(data, 0, [&](QByteArrayView line, qsizetype) {
    const QString l = DecodeLine(line);
    if (text.isEmpty()) text = l;
    else text += u'\r' + l;
    // True for the first four lines and false at the fifth, which ends the walk.
    return ++lines < kPreviewLines;
  });
  return true;
}

}  // namespace

QString FileInfoText(const QString& path, const QString& fileKind) {
  const QString failed = QStringLiteral("Error while retrieving ZUV-Content information for: ") + path +
                         QStringLiteral(" (") + fileKind.toLower() + u')';
  if (fileKind == QLatin1String("mp3")) {
    Id3v1Tag tag;
    if (!ReadId3v1Tag(path, tag)) return failed;
    // A missing tag is a normal answer, kept apart from the failure text for a file that cannot be
    // read.
    if (!tag.present) return QStringLiteral("Tagged: no\r<Other track information is unknown>");
    const QString notSet = QStringLiteral("<not set>");
    // The genre is not in this list because GenreText() brings its own "<unknown>".
    for (QString* f : {&tag.title, &tag.album, &tag.artist, &tag.comment})
      if (f->isEmpty()) *f = notSet;
    // The tag holds its genre as text, while GenreText() takes a number.
    const int genre = int(RoundHalfEven(NumericValue(tag.genreNumber)));
    return QStringLiteral("Tagged: yes\rTrack: ") + tag.title + QStringLiteral("\rArtist: ") + tag.artist +
           QStringLiteral("\rAlbum: ") + tag.album + QStringLiteral("\rGenre: ") + GenreText(genre) +
           QStringLiteral("\rComment: ") + tag.comment;
  }
  if (fileKind == QLatin1String("txt")) {
    QString text;
    return textPreview(path, text) ? text : failed;
  }
  return QString();
}

QString FileInfoText(const QString& path) { return FileInfoText(path, ClassifyPath(path).fileKind); }

}  // namespace zuv
