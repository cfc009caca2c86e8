#include "dragdrop.h"

#include "documentview.h"
#include "dragpayload.h"
#include "entrylistview.h"
#include "foldertreemodel.h"

#include "program/core.h"
#include "program/prompter.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QTableView>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace zuv {

namespace {

// The tree's drop highlight: a frame over the row of the folder that a drop
// would go to. It takes no mouse input.
class HighlightBox : public QWidget {
 public:
  explicit HighlightBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(70);
    p.fillRect(rect(), fill);
    p.setPen(palette().color(QPalette::Highlight));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// What a drop hands on once the drag has ended: the payload and the files.
std::shared_ptr<QMimeData> keepForLater(const QMimeData* in) {
  auto out = std::make_shared<QMimeData>();
  const QString type = QString::fromLatin1(kDragPayloadMimeType);
  if (in->hasFormat(type)) out->setData(type, in->data(type));
  if (in->hasUrls()) out->setUrls(in->urls());
  return out;
}

QStringList localFiles(const QMimeData* data) {
  QStringList out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) out << u.toLocalFile();
  return out;
}

}  // namespace

DocumentDragDrop::DocumentDragDrop(Core& core, DocumentView& view, Hooks hooks, QObject* parent)
    : QObject(parent), core_(core), view_(view), hooks_(std::move(hooks)) {
  view_.setTreeDragStarter([this] { startFolderDrag(); });
  view_.listView()->dragStarter = [this] { startEntriesDrag(); };
  QWidget* tree = view_.treeView()->viewport();
  tree->setAcceptDrops(true);
  tree->installEventFilter(this);
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(view_.listView()->reportView()),
                               static_cast<QAbstractItemView*>(view_.listView()->iconView())}) {
    v->viewport()->setAcceptDrops(true);
    v->viewport()->installEventFilter(this);
  }
  highlightBox_ = new HighlightBox(tree);
}

void DocumentDragDrop::tell(const QString& title, const QString& text) {
  core_.prompter().tell(title, text, MsgIcon::Critical);
}

QString DocumentDragDrop::payloadOfSelectedFolder(QChar marker) const {
  const int node = view_.selectedFolderNode();
  if (node < 0) return QString();
  const FolderTreeModel* m = view_.folderModel();
  return DragPayloadText(marker, hooks_.workingFile ? hooks_.workingFile() : QString(), m->fullPath(node),
                         m->node(node).tag());
}

QMimeData* DocumentDragDrop::folderDragData() const {
  if (view_.folderCount() == 0) return nullptr;
  const QString text = payloadOfSelectedFolder(kFolderMarker);
  return text.isEmpty() ? nullptr : DragPayloadMimeData(text);
}

QMimeData* DocumentDragDrop::entriesDragData() const {
  if (view_.listView()->rowCount() == 0) return nullptr;
  // The payload names the source document and folder, not the entries: the
  // drop takes the rows selected in this window.
  const QString text = payloadOfSelectedFolder(kEntriesMarker);
  return text.isEmpty() ? nullptr : DragPayloadMimeData(text);
}

// --- drags that start here ----------------------------------------------------

void DocumentDragDrop::startFolderDrag() {
  MovedFolderPath.clear();
  QMimeData* data = folderDragData();
  if (!data) return;
  FolderDragActive = true;
  view_.updateFolderLabel();  // the pressed folder is the selected one
  auto* drag = new QDrag(view_.treeView()->viewport());
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction, Qt::MoveAction);
  // After whatever the drop does (it runs once the drag loop is left).
  QMetaObject::invokeMethod(this, [this] { finishFolderDrag(); }, Qt::QueuedConnection);
}

void DocumentDragDrop::startEntriesDrag() {
  QMimeData* data = entriesDragData();
  if (!data) return;
  auto* drag = new QDrag(view_.listView());
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void DocumentDragDrop::finishFolderDrag() {
  if (!FolderDragActive) return;
  FolderDragActive = false;
  // A folder moved by the drop: the move has rebuilt the tree, selected the
  // target and listed its entries.
  if (!MovedFolderPath.isEmpty()) return;
  // Refused or cancelled: the folder selected before the drag is selected
  // again; the tree keeps its open folders and the list its rows.
  if (nodeBeforeDrag_ >= 0 && nodeBeforeDrag_ < view_.folderCount() && view_.selectedFolderNode() != nodeBeforeDrag_)
    view_.selectFolderNode(nodeBeforeDrag_);
  view_.updateFolderLabel();
}

// --- drops --------------------------------------------------------------------

void DocumentDragDrop::clearHighlight() {
  highlight_ = -1;
  highlightBox_->hide();
}

void DocumentDragDrop::dragOverTree(const QPoint& pos) {
  QTreeView* tree = view_.treeView();
  const QModelIndex at = tree->indexAt(pos);
  highlight_ = view_.folderModel()->nodeOf(at);
  if (highlight_ < 0) {
    highlightBox_->hide();
    return;
  }
  // The rows next to the highlight come into view, so the tree scrolls when
  // the pointer reaches its first or last visible row. Nothing is expanded.
  for (const QModelIndex& next : {tree->indexAbove(at), tree->indexBelow(at)})
    if (next.isValid()) tree->scrollTo(next, QAbstractItemView::EnsureVisible);
  const QRect r = tree->visualRect(at);
  highlightBox_->setGeometry(0, r.y(), tree->viewport()->width(), r.height());
  highlightBox_->show();
  highlightBox_->raise();
}

void DocumentDragDrop::treeDrop(const QMimeData* data, int targetNode, const QPoint& globalPos) {
  clearHighlight();
  QString text;
  if (!ReadDragPayload(data, &text)) return;
  FolderTreeModel* m = view_.folderModel();
  if (targetNode < 0 || targetNode >= m->nodeCount()) return;  // dropped on empty space
  const QString targetId = m->node(targetNode).folderId();
  const QString targetPath = m->fullPath(targetNode);
  const QString cfn = hooks_.workingFile ? hooks_.workingFile() : QString();
  const DroppedPayload p = ParseDragPayload(text, cfn, [m](const QString& path, const QString& tag) {
    for (int n = 0; n < m->nodeCount(); ++n)
      if (m->fullPath(n) == path && m->node(n).tag() == tag) return true;
    return false;
  });
  if (!p.fromThisDocument) {
    tell(QStringLiteral("Error!"), QStringLiteral("You cannot Drag And Drop out of another ZUV-Document!"));
    return;
  }
  if (p.marker == kFolderMarker) {
    const QString name = p.folderPath.mid(p.folderPath.lastIndexOf(u'\\') + 1);
    if (hooks_.moveFolder) MovedFolderPath = hooks_.moveFolder(p.folderPath, name, targetPath + u'\\');
  } else if (p.marker == kEntriesMarker) {
    // The menu's items follow the selection, also one made with the mouse.
    view_.updateSelectionState(true, false);
    const QString choice = hooks_.chooseCopyOrMove ? hooks_.chooseCopyOrMove(globalPos) : QString();
    if ((choice == QLatin1String("copy") || choice == QLatin1String("move")) && hooks_.copyMove)
      hooks_.copyMove(choice, targetId);
  } else {
    tell(QStringLiteral("Error!"), QStringLiteral("Unknown Drag And Drop Format!"));
  }
}

void DocumentDragDrop::listDrop(const QMimeData* data) {
  QString text;
  if (ReadDragPayload(data, &text)) {
    const QChar marker = text.isEmpty() ? QChar() : text[0];
    if (marker == kFolderMarker) {
      tell(QStringLiteral("Error!"), QStringLiteral("A Folder cannot been copied into an Entry List!"));
    } else if (marker == kEntriesMarker) {
      const QString cfn = hooks_.workingFile ? hooks_.workingFile() : QString();
      if (ParseDragPayload(text, cfn).fromThisDocument) {
        tell(QStringLiteral("Error"),
             QStringLiteral("Yo cannot copy / move entries if source and target are the same objects!"));
        return;
      }
      // Entries of another document: nothing happens to them here.
    } else {
      tell(QStringLiteral("Error"), QStringLiteral("There was an error during an incoming Drag and Drop event!"));
      return;
    }
  }
  const QStringList files = localFiles(data);
  if (files.isEmpty()) return;
  if (hooks_.activate) hooks_.activate();
  // The file-adding list opens in any case; it takes the files only when
  // there is a folder to add them to.
  if (hooks_.caption && !hooks_.caption().isEmpty() && hooks_.addFiles)
    hooks_.addFiles(view_.folderCount() > 0 ? files : QStringList());
}

bool DocumentDragDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  QWidget* treeViewport = view_.treeView()->viewport();
  const bool onTree = watched == treeViewport;
  if (onTree && type == QEvent::MouseButtonPress) {
    // The press selects the folder it is on; a drag that follows and comes
    // to nothing selects this one again.
    nodeBeforeDrag_ = view_.selectedFolderNode();
    return false;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  if (type == QEvent::DragLeave) {
    if (onTree) clearHighlight();
    return true;
  }
  auto* e = static_cast<QDropEvent*>(event);
  const QMimeData* data = e->mimeData();
  const bool payload = ReadDragPayload(data, nullptr);
  // The tree takes payloads only; the list also takes files from the desktop.
  const bool wanted = payload || (!onTree && !localFiles(data).isEmpty());
  if (!wanted) {
    e->ignore();
    if (onTree) clearHighlight();
    return true;
  }
  const QPoint pos = e->position().toPoint();
  if (type != QEvent::Drop) {
    e->acceptProposedAction();
    if (onTree) dragOverTree(pos);
    return true;
  }
  e->acceptProposedAction();
  const std::shared_ptr<QMimeData> kept = keepForLater(data);
  if (onTree) {
    const int node = view_.folderModel()->nodeOf(view_.treeView()->indexAt(pos));
    const QPoint global = treeViewport->mapToGlobal(pos);
    clearHighlight();
    QMetaObject::invokeMethod(this, [this, kept, node, global] { treeDrop(kept.get(), node, global); },
                              Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(this, [this, kept] { listDrop(kept.get()); }, Qt::QueuedConnection);
  }
  return true;
}

}  // namespace zuv
