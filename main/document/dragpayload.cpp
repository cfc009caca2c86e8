/*
 * Turns a drag's source into one string stored as shifted UTF-8 bytes, and reverses those steps at
 * the drop; stars inside the fields are not escaped, so parsing resolves them by matching known
 * values.
 */
#include "dragpayload.h"

#include "text/paths.h"

#include <QMimeData>

namespace zuv {

QString DragPayloadText(QChar marker, const QString& workingFile, const QString& folderPath, const QString& folderTag) {
  return marker + workingFile + u'*' + folderPath + u'*' + folderTag;
}

QMimeData* DragPayloadMimeData(const QString& payloadText) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kDragPayloadMimeType), CharShiftUp(payloadText.toUtf8()));
  return data;
}

// A null text only tests for the format, without decoding.
bool ReadDragPayload(const QMimeData* data, QString* text) {
  if (!data || !data->hasFormat(QString::fromLatin1(kDragPayloadMimeType))) return false;
  if (text) *text = QString::fromUtf8(CharShiftDown(data->data(QString::fromLatin1(kDragPayloadMimeType))));
  return true;
}

DroppedPayload ParseDragPayload(const QString& text, const QString& workingFile,
                                const std::function<bool(const QString& path, const QString& tag)>& isFolder) {
  DroppedPayload p;
  if (text.isEmpty()) return p;
  p.marker = text[0];
  const QString rest = text.mid(1);
  // The working file may hold a "*" itself: it is compared as the start.
  qsizetype after = -1;
  // The star in the match stops a longer file name with the same beginning from passing; an empty
  // working file matches nothing.
  if (!workingFile.isEmpty() && rest.startsWith(workingFile + u'*', Qt::CaseInsensitive)) {
    p.fromThisDocument = true;
    after = workingFile.size() + 1;
  } else {
    const qsizetype star = rest.indexOf(u'*');
    if (star < 0) return p;
    after = star + 1;
  }
  const QString folder = rest.mid(after);
  qsizetype split = folder.indexOf(u'*');
  if (isFolder) {
    // For "X*Y*T1" this tries "X" with "Y*T1", then "X*Y" with "T1"; the first accepted split
    // wins, and if none is, the first star stays.
    for (qsizetype s = split; s >= 0; s = folder.indexOf(u'*', s + 1)) {
      if (isFolder(folder.left(s), folder.mid(s + 1))) {
        split = s;
        break;
      }
    }
  }
  p.folderPath = split < 0 ? folder : folder.left(split);
  p.folderTag = split < 0 ? QString() : folder.mid(split + 1);
  return p;
}

}  // namespace zuv
