#pragma once
// The drag payload of a document window: what a drag that starts in the
// folder tree ("#", a folder) or in the entry list ("/", the selected entries)
// carries, under a MIME type of its own. The text is the marker, the source
// window's working file, "*", the full path of the folder selected in its
// tree, "*", and that folder's tag (its text and its 8-digit ID). It is put
// on the data object shifted with CharShiftUp and read back with
// CharShiftDown.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <functional>

class QMimeData;

namespace zuv {

inline constexpr char kDragPayloadMimeType[] = "application/x-zuv-drag-payload";
inline constexpr QChar kFolderMarker = u'#';
inline constexpr QChar kEntriesMarker = u'/';

QString DragPayloadText(QChar marker, const QString& workingFile, const QString& folderPath, const QString& folderTag);
// A data object carrying the payload.
QMimeData* DragPayloadMimeData(const QString& payloadText);
// The payload text of a data object; false when it carries none (text of
// other programs, files from the desktop).
bool ReadDragPayload(const QMimeData* data, QString* text);

// The payload as the window it is dropped on reads it.
struct DroppedPayload {
  QChar marker;
  bool fromThisDocument = false;  // it names this window's working file (letter case aside)
  QString folderPath;             // the source folder's full path (MoveSourcePath)
  QString folderTag;
};
// The text after the working file is the folder's path and tag, each of
// which may hold a "*" itself; isFolder(path, tag) tells which split names a
// folder of the window's tree. Without one, the first "*" splits them.
DroppedPayload ParseDragPayload(const QString& text, const QString& workingFile,
                                const std::function<bool(const QString& path, const QString& tag)>& isFolder = {});

}  // namespace zuv
