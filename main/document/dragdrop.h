#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace zuv {

class Core;
class DocumentView;

// Drag and drop of a document window: a folder dragged within its tree is
// moved onto the folder it is dropped on; the selected entries dragged from
// its list and dropped on a folder of its tree are copied or moved there, as
// chosen in the "&Copy / Move" pop-up; files from the desktop dropped on the
// list go to the file-adding list. Drags that start here carry the drag
// payload (dragpayload.h) under a MIME type of our own, so drops between two
// documents are recognised and refused, and plain text from other programs
// is not taken for a payload.
//
// Drops are handled once the drag has ended (not inside the platform's drag
// loop): pop-ups and messages are then ordinary modal windows. A drag that is
// refused or cancelled leaves the tree and the list as they were: nothing is
// rebuilt, and the folder that was selected before the drag is selected
// again.
class DocumentDragDrop : public QObject {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<QString()> workingFile;  // cfn
    std::function<QString()> caption;
    // The pop-up of an entries drop: "copy", "move", or "" when dismissed.
    std::function<QString(const QPoint& globalPos)> chooseCopyOrMove;
    // CopyMove(action, target folder ID).
    std::function<void(const QString& action, const QString& targetId)> copyMove;
    // moveDraggedFolder: the dragged folder's full path (MoveSourcePath), its last
    // level (MoveFolderName) and the target's path with "\" (CopyMoveTarget).
    // Returns MovedFolderPath: "" when the move was refused.
    std::function<QString(const QString& sourcePath, const QString& folderName, const QString& target)> moveFolder;
    // The file-adding list with the dropped files.
    std::function<void(const QStringList& paths)> addFiles;
    // The window takes the focus and becomes the active document.
    std::function<void()> activate;
  };
  DocumentDragDrop(Core& core, DocumentView& view, Hooks hooks, QObject* parent = nullptr);

  // Program-wide values of a folder drag.
  bool FolderDragActive = false;
  QString MovedFolderPath;

  // What a drag from the tree or the list carries (null when it carries
  // nothing: an empty tree or list).
  QMimeData* folderDragData() const;
  QMimeData* entriesDragData() const;

  // The drops, as they run once the drag has ended. targetNode: the folder
  // node dropped on (-1: empty space).
  void treeDrop(const QMimeData* data, int targetNode, const QPoint& globalPos);
  void listDrop(const QMimeData* data);
  // The drop highlight of the tree while something is dragged over it.
  int dropHighlight() const { return highlight_; }
  void dragOverTree(const QPoint& viewportPos);
  void clearHighlight();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startFolderDrag();
  void startEntriesDrag();
  void finishFolderDrag();
  void tell(const QString& title, const QString& text);
  QString payloadOfSelectedFolder(QChar marker) const;

  Core& core_;
  DocumentView& view_;
  Hooks hooks_;
  QWidget* highlightBox_ = nullptr;
  int highlight_ = -1;
  int nodeBeforeDrag_ = -1;  // the folder selected before the press that began a drag
};

}  // namespace zuv
