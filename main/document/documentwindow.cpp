#include "documentwindow.h"

#include "documenthost.h"
#include "documentview.h"

#include "zuv/catalog.h"
#include "zuv/core.h"
#include "zuv/documenttable.h"
#include "zuv/lineio.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QTableView>
#include <QVBoxLayout>

namespace zuv {

int ListStyleView(const QString& style) {
  if (style == QLatin1String("List")) return 2;
  if (style == QLatin1String("Small Icons")) return 1;
  if (style == QLatin1String("Large Icons")) return 0;
  return 3;
}

DocumentWindow::DocumentWindow(Core& core, DocumentTable& table, DocumentHost* host, QWidget* parent)
    : QWidget(parent), core_(core), table_(table), host_(host) {
  setObjectName(QStringLiteral("frmDocument"));
  setAttribute(Qt::WA_DeleteOnClose, false);  // the sub-window owns and deletes it
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new DocumentView(core_, this);
  layout->addWidget(view_);
  connect(view_, &DocumentView::selectionStateChanged, this, [this] { selecTionIzer(true, false); });
  connect(view_, &DocumentView::entryActivated, this, [this] {
    if (host_) host_->dispatch(QStringLiteral("entry_execute"));
  });
  connect(view_, &DocumentView::commandRequested, this, [this](const QString& c) {
    if (host_) host_->dispatch(c);
  });
  Form_Load();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::status(const QString& text) {
  if (host_) host_->status(text);
}

void DocumentWindow::plugStart(const QString& eventName) {
  if (host_) host_->PLUGSTART(eventName);
}

void DocumentWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

QString DocumentWindow::caption() const { return windowTitle(); }

QString DocumentWindow::selectedFolderId() const { return view_->selectedFolderId(); }

bool DocumentWindow::subViewing() const { return view_->subViewing(); }

QList<QByteArray> DocumentWindow::selectedEntryLines() const { return view_->selectedEntryLines(); }

int DocumentWindow::listViewMode() const { return view_->listViewMode(); }

void DocumentWindow::setListViewMode(int mode) { view_->setListViewMode(mode); }

int DocumentWindow::folderCount() const { return view_->folderCount(); }

void DocumentWindow::setSubViewing(bool on) { view_->setSubViewing(on); }

void DocumentWindow::Form_Load() {
  status(QStringLiteral("Loading ZUV-Document-Window..."));

  const bool sub = core_.options.DEFAULTSUBVIEWING == QLatin1String("YES");
  view_->setSubViewing(sub);
  const int style = ListStyleView(core_.options.DEFAULTLISTSTYLE);
  view_->setListViewMode(style);
  if (host_) {
    host_->setMenuChecked(QStringLiteral("viewmnu0"), sub);
    static const char* const viewItems[4] = {"viewmnu3", "viewmnu2", "viewmnu4", "viewmnu5"};
    for (int v = 0; v < 4; ++v) host_->setMenuChecked(QString::fromLatin1(viewItems[v]), v == style);
  }

  if (table_.CreatingNewDocument) {
    loadOk_ = createNewWorkingFile();
    table_.CreatingNewDocument = false;
  }
  status(QString());
}

bool DocumentWindow::createNewWorkingFile() {
  const QString name = table_.NewDocumentName;
  status(QStringLiteral("Generating temporary file \"") + name + QStringLiteral("\"..."));
  const QString path = core_.file(name + QStringLiteral(".tmp"));
  status(QStringLiteral("Generating TOC..."));
  core_.ProgressMax = kHeaderSize;
  core_.ProgressValue = kHeaderSize;
  if (host_) host_->eStimaToR();
  // The header of an empty catalog already carries the entry offset 8, so the
  // offset needs no second pass (which would also mark whichever other window
  // is active as changed).
  QString error;
  const bool ok = WriteFileAtomically(path, NewCatalogBytes(), &error);
  core_.ProgressValue = 0;
  if (!ok) return false;
  cfn = path;
  view_->refreshFromFile(cfn);
  selecTionIzer(false, false);
  return true;
}

void DocumentWindow::refresh_Click() {
  table_.ClosedByRefresh = false;
  if (table_.CloseWithoutPrompt) {
    // The window is to go away unseen (a failed load): close it without the
    // save question and tell the caller.
    table_.ClosedByRefresh = true;
    Unload();
    table_.CloseWithoutPrompt = false;
    return;
  }
  status(QStringLiteral("Refreshing Folder View..."));
  view_->refreshFromFile(cfn);
  plugStart(QStringLiteral("ZUVREFRESHF"));
  plugStart(QStringLiteral("ZUVREFRESHL"));
  status(QString());
  selecTionIzer(false, true);
}

void DocumentWindow::ShowEntries() {
  view_->ShowEntries();
  plugStart(QStringLiteral("ZUVREFRESHL"));
  selecTionIzer(true, false);
}

void DocumentWindow::selallmnumnu_Click() {
  view_->selectAll();
  selecTionIzer(true, false);
}

void DocumentWindow::invselmnumnu_Click() {
  view_->invertSelection();
  selecTionIzer(true, false);
}

void DocumentWindow::selecTionIzer(bool quicklist, bool quickfolder) {
  if (!host_ || unloaded_) return;
  QTableView* list = view_->listView();
  QAbstractItemModel* model = list ? list->model() : nullptr;
  host_->summarize(model, list ? list->selectionModel() : nullptr);

  QChar e = u'0', f = u'0';
  auto sw = [this](const char* key, bool on) { host_->setMenuEnabled(QString::fromLatin1(key), on); };
  if (!quicklist && !quickfolder) {
    for (const char* k : {"foldermnuTOP", "pathmnuTOP", "mnuFile2", "mnuFile3", "mnuFile4", "mnuFile5"})
      sw(k, true);
  }
  const int rows = model ? model->rowCount() : 0;
  if (rows > 0) {
    const bool selected = view_->selectedEntryCount() > 0;
    for (const char* k : {"selectmnu0", "selectmnu1", "selectmnu2", "editmnu1"}) sw(k, true);
    for (const char* k : {"editmnu0", "foldermnu7", "copymovemnu0", "copymovemnu1"}) sw(k, selected);
    e = u'e';
  } else {
    for (const char* k : {"selectmnu0", "selectmnu2", "editmnu0", "selectmnu1", "editmnu1", "foldermnu7",
                          "copymovemnu0", "copymovemnu1"})
      sw(k, false);
  }
  if (!quicklist) {
    const bool anyFolder = view_->folderCount() > 0;
    const bool folderSelected = anyFolder && !view_->selectedFolderId().isEmpty();
    sw("expandmnu2", anyFolder);
    sw("expandmnu3", anyFolder);
    for (const char* k : {"pathmnu4", "pathmnu3", "pathmnu1", "expandmnu0", "expandmnu1", "expmnu0", "expmnu1"})
      sw(k, folderSelected);
    if (folderSelected) f = u'f';
  }
  host_->RealSelectionizer(u'd', e, f, u'0', quicklist);
  if (list && list->isEnabled() && list->isVisible()) list->setFocus();
}

void DocumentWindow::Form_Activate() {
  selecTionIzer(false, false);
  plugStart(QStringLiteral("ZUVDOCUMENTFOCUS"));
}

bool DocumentWindow::Unload() {
  if (unloaded_) return true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
  return unloaded_;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
  if (unloaded_ || Form_Unload()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool DocumentWindow::Form_Unload() {
  status(QStringLiteral("Closing ZUV-Document-Window..."));
  if (table_.CloseWithoutPrompt) {
    table_.CloseWithoutPrompt = false;
  } else if (aender) {
    if (core_.prompter().askYesNo(QStringLiteral("ZUV"), docmsg::SaveQuestion(caption()), MsgIcon::None)) {
      // Unsaved work is never thrown away: when the save did not happen
      // (Save As cancelled, the write failed) the window stays open with its
      // working file.
      if (!host_ || !host_->SaveDoc(*this)) {
        status(QString());
        return false;
      }
    }
  }
  if (!cfn.isEmpty()) QFile::remove(cfn);
  plugStart(QStringLiteral("ZUVCLOSE"));
  table_.release(mynumber);
  unloaded_ = true;
  status(QString());
  core_.ProgressValue = 0;
  if (host_) host_->documentClosed(*this);
  return true;
}

}  // namespace zuv
