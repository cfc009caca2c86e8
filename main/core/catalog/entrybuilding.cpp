/*
 * Turns a set of entry values into one catalog line, returned without a line end: the folder ID,
 * then each field behind a separator.
 */
#include "catalog/entrybuilding.h"

#include "catalog/catalog.h"
#include "settings/casemode.h"
#include "text/paths.h"
#include "text/text.h"

namespace zuv {

QByteArray BuildEntry(const EntryValues& v, int renumberingLevel) {
  QString full = v.fullPath;
  if (!full.isEmpty()) full[0] = full[0].toLower();
  const PathParts parts = SplitNativePath(full);
  // The extension belongs to the name field: "C:\Music\a.mp3" gives "a.mp3", with the directory
  // cut from "c:\Music\a.mp3".
  const QString name = parts.HasExtension ? parts.BaseName + u'.' + parts.Extension : parts.BaseName;
  QString track = v.track;
  const QString trackText = FormatTrackNumber(track, renumberingLevel);
  // Position alone identifies a field in the line, so this order is part of the file format.
  const QString fields[kEntryFieldCount] = {name,       v.size,    parts.Directory, v.mediumId, v.readOnly ? QStringLiteral("1") : QStringLiteral("0"),
                                            v.mediumDescription, v.date, v.contentType, v.title, v.artist,
                                            v.album,    v.genre,   v.producer,      v.styles,   trackText,
                                            v.year,     v.comment, v.description,   v.length,   v.bitrate,
                                            v.frequency, v.mode};
  // Control characters are replaced before encoding, so a line break inside a value cannot split
  // the record.
  QByteArray line = EncodeLine(ReplaceControlChars(v.folderId));
  for (const QString& f : fields) {
    line += kFieldSeparator;
    line += EncodeLine(ReplaceControlChars(f));
  }
  return line;
}

}  // namespace zuv
