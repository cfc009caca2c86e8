/*
 * Lets the user pick a filter and runs an import or export with it. The shared base builds the
 * list, the information labels and an empty options frame; each derived constructor fills that
 * frame and then calls finishLoad(). "Open filter" passes the selected row to the virtual run(),
 * which wraps the host's callbacks in hooks and calls RunImport() or RunExport(). rows_ and the
 * visible list share their order, so a list row number is also an index into rows_. An export also
 * depends on the backup its constructor takes, without which run() refuses.
 */
#include "filterdialogs.h"

#include "childwindow.h"
#include "commandguard.h"
#include "flatlook.h"

#include "program/core.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zuv {

namespace {

// The download link: a label that reacts to a left click.
class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, std::function<void()> clicked, QWidget* parent)
      : QLabel(text, parent), clicked_(std::move(clicked)) {}

 protected:
  // Acts on release and only inside the label, so a press can be abandoned by dragging the pointer
  // away. An empty callback is allowed and does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_)
      clicked_();
    QLabel::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> clicked_;
};

// Plain text format keeps characters such as "<" in a filter's texts from being read as markup.
// The parent owns the label.
QLabel* PlainLabel(const QString& text, QWidget* parent, const QString& name) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

}  // namespace

// --- shared part ----------------------------------------------------------------

FilterDialog::FilterDialog(Core& core, FilterKind kind, ExchangeHost host, QWidget* parent)
    : QDialog(parent), core_(core), kind_(kind), host_(std::move(host)) {
  const FilterDialogTexts& t = FilterTexts(kind);
  const bool import = kind == FilterKind::Import;
  setObjectName(import ? QStringLiteral("import") : QStringLiteral("export"));
  setWindowTitle(QLatin1String(t.caption));
  setModal(true);

  auto* listFrame = new QGroupBox(import ? QStringLiteral("Import-filter:") : QStringLiteral("Export-filter:"), this);
  listFrame->setObjectName(QStringLiteral("Frame1"));
  filterList_ = new QListWidget(listFrame);
  filterList_->setObjectName(QStringLiteral("List1"));
  filterList_->setSelectionMode(QAbstractItemView::SingleSelection);
  (new QVBoxLayout(listFrame))->addWidget(filterList_);

  auto* infoFrame = new QGroupBox(QStringLiteral("Filter information:"), this);
  infoFrame->setObjectName(QStringLiteral("Frame2"));
  auto* info = new QVBoxLayout(infoFrame);
  // A default-constructed FilterInformation supplies the texts shown until a filter's declaration
  // has been read.
  const FilterInformation start;
  // The order of these four texts is repeated in showFilterInformation() and is what
  // informationText() numbers from 1, so the three places must change together.
  const QString startTexts[4] = {start.fileTypes, start.description, start.copyright, start.version};
  for (int i = 0; i < 4; ++i) {
    infoLabels_[i] = PlainLabel(startTexts[i], infoFrame, QStringLiteral("Label%1").arg(i + 1));
    info->addWidget(infoLabels_[i]);
  }
  info->addStretch();

  // Left without a layout here; the derived constructor installs one through optionsFrame().
  options_ = new QGroupBox(import ? QStringLiteral("ZUV-import-options:") : QStringLiteral("ZUV-export-options:"), this);
  options_->setObjectName(QStringLiteral("Frame3"));

  downloadLink_ = new ClickLabel(QLatin1String(t.downloadCaption), [this] { openDownloadPage(); }, this);
  downloadLink_->setObjectName(QStringLiteral("Label6"));
  downloadLink_->setTextFormat(Qt::PlainText);
  // The link is live only with both a valid page and a host that can open it. openDownloadPage()
  // tests the same two conditions again, since it is public and can be called without the link.
  const QUrl page = FilterDownloadPage(core_, kind_);
  if (page.isValid() && host_.openAddress) {
    downloadLink_->setCursor(Qt::PointingHandCursor);
    downloadLink_->setToolTip(page.toString());
    downloadLink_->setStyleSheet(QStringLiteral("QLabel { color: palette(link); text-decoration: underline; }"));
  } else {
    // No download server is set: the link has nowhere to go.
    downloadLink_->setEnabled(false);
  }

  openButton_ = new QPushButton(QStringLiteral("Open filter"), this);
  openButton_->setObjectName(QStringLiteral("Command1"));
  // Stays off until showFilterInformation() runs for a selected row.
  openButton_->setEnabled(false);
  // A push button in a dialog is auto-default otherwise, and Enter could then start a filter run.
  openButton_->setAutoDefault(false);
  connect(openButton_, &QPushButton::clicked, this, [this] { openFilter(); });
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setObjectName(QStringLiteral("CloseButton"));
  close_->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // A row chosen by mouse or keyboard; not the current row the list sets by
  // itself when it takes the focus, which leaves "Open filter" off.
  connect(filterList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (selectedRow()) showFilterInformation();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(listFrame, 1);
  top->addWidget(infoFrame, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(downloadLink_);
  bottom->addStretch();
  bottom->addWidget(openButton_);
  bottom->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(options_);
  layout->addLayout(bottom);
  resize(560, 400);

  // Has to come after the labels and the button are created, because showing a row's information
  // writes to both. The derived class's options do not exist yet at this point, so nothing called
  // from here may use them or run().
  loadFilterList();
  if (selectedRow()) showFilterInformation();
}

// The window arrives as an int because the header does not declare FlatWindow; callers pass one of
// its values cast to int.
void FilterDialog::finishLoad(int flatWindow) {
  Flattener(this, static_cast<FlatWindow>(flatWindow), core_.options.FLATTENCONTROLS);
}

// Reports declarations that are too new or unreadable one message at a time, then lists the usable
// rows. Meant for a single call: a second one would replace rows_ but append to the visible list,
// and the row numbers would no longer match.
void FilterDialog::loadFilterList() {
  const FilterListLoad load = LoadFilterList(core_.pluginsFolder(), kind_, Core::ExtensionInterfaceVersion);
  for (const QString& file : load.tooNew)
    core_.prompter().tell(QLatin1String(kFilterVersionTitle), FilterVersionMessage(file), MsgIcon::Critical);
  for (const QString& problem : load.unreadable)
    core_.prompter().tell(QLatin1String(kFilterInfoErrorTitle),
                          QStringLiteral("A filter declaration cannot be read: ") + problem, MsgIcon::Exclamation);
  rows_ = load.rows;
  for (const FilterRow& r : rows_) filterList_->addItem(r.name);
  // The first filter (the built-in one) is chosen: its information shows and
  // it can be run at once.
  if (!rows_.isEmpty()) {
    // With the signal let through, the information would be read here and again by the
    // constructor, and a read error would be reported twice.
    const QSignalBlocker quiet(filterList_);
    filterList_->setCurrentRow(0);
  }
}

// Returns null unless the current row is also selected, because the list can make a row current on
// focus without selecting it. The pointer refers into rows_ and holds only as long as that list is
// unchanged.
const FilterRow* FilterDialog::selectedRow() const {
  const int row = filterList_->currentRow();
  if (row < 0 || row >= rows_.size() || !filterList_->item(row)->isSelected()) return nullptr;
  return &rows_[row];
}

// Blocks the list's signal and shows the information itself. This gives exactly one refresh, also
// when the row was already selected and the list would have sent no signal.
void FilterDialog::chooseRow(int row) {
  {
    const QSignalBlocker quiet(filterList_);
    filterList_->setCurrentRow(row);
  }
  if (selectedRow()) showFilterInformation();
}

// Labels count from 1, so label 1 reads infoLabels_[0]; a number outside 1 to 4 gives an empty
// string.
QString FilterDialog::informationText(int label) const {
  return label >= 1 && label <= 4 ? infoLabels_[label - 1]->text() : QString();
}

void FilterDialog::showFilterInformation() {
  openButton_->setEnabled(true);
  const int row = filterList_->currentRow();
  if (row < 0 || row >= rows_.size()) return;
  FilterInformation info;
  QString why;
  // The labels are filled whatever the result, and a failure is told afterwards. The button stays
  // enabled, so a filter whose information cannot be read can still be started.
  const bool read = ReadFilterInformation(core_.pluginsFolder(), kind_, rows_[row], &info, &why);
  const QString texts[4] = {info.fileTypes, info.description, info.copyright, info.version};
  for (int i = 0; i < 4; ++i) infoLabels_[i]->setText(texts[i]);
  if (!read)
    core_.prompter().tell(QLatin1String(kFilterInfoErrorTitle), QLatin1String(kFilterInfoErrorText), MsgIcon::Critical);
}

// The row is null when nothing is selected, and the run() overrides pass it on as it is.
void FilterDialog::openFilter() { run(selectedRow()); }

void FilterDialog::openDownloadPage() {
  const QUrl page = FilterDownloadPage(core_, kind_);
  if (page.isValid() && host_.openAddress) host_.openAddress(page);
}

// --- import ------------------------------------------------------------------------

ImportDialog::ImportDialog(Core& core, ExchangeHost host, QWidget* parent)
    : FilterDialog(core, FilterKind::Import, std::move(host), parent) {
  auto* layout = new QVBoxLayout(optionsFrame());
  layout->addWidget(PlainLabel(QStringLiteral("Where would you like to place the imported data?"), optionsFrame(),
                               QStringLiteral("Label5")));
  subDataOption_ = new QRadioButton(QStringLiteral("As sub-data of the selected folder"), optionsFrame());
  subDataOption_->setObjectName(QStringLiteral("Option1"));
  rootOption_ = new QRadioButton(QStringLiteral("As root"), optionsFrame());
  rootOption_->setObjectName(QStringLiteral("Option2"));
  // Radio buttons with the same parent exclude each other, so run() needs to ask only this one;
  // unchecked means root.
  subDataOption_->setChecked(true);
  layout->addWidget(subDataOption_);
  layout->addWidget(rootOption_);
  finishLoad(int(FlatWindow::Import));
}

void ImportDialog::run(const FilterRow* row) {
  ChildWindow* doc = host_.activeWindow ? host_.activeWindow() : nullptr;
  // A search window is not a document that can receive data, so it counts as no active document.
  if (doc && doc->isSearchWindow()) doc = nullptr;
  ImportHooks hooks;
  // The hooks capture this dialog and the document pointer, so they must not be kept beyond the
  // RunImport() call below.
  hooks.chooseFile = [this] { return host_.fileDialog ? host_.fileDialog(QStringLiteral("import"), QString()) : QString(); };
  hooks.startFilter = host_.startFilter;
  hooks.workingFile = [doc] { return doc ? doc->workingFile() : QString(); };
  // The node number is checked against the list fetched in the same call. No document, no
  // selection (-1) or a number past the end gives an empty path.
  hooks.selectedFolderPath = [doc]() -> QString {
    if (!doc) return QString();
    const int node = doc->selectedFolderNode();
    const std::vector<FolderNodeText> nodes = doc->folderNodes();
    return node >= 0 && size_t(node) < nodes.size() ? nodes[size_t(node)].fullPath : QString();
  };
  hooks.refresh = [doc] {
    if (doc) doc->refreshView();
  };
  hooks.flushEdits = host_.flushEdits;
  // Only a completed merge closes the dialog; after another result it stays open with its choices,
  // ready for another try.
  if (RunImport(core_, row, subDataOption_->isChecked(), hooks) == ImportResult::Merged) {
    hide();
    accept();
  }
}

// --- export ------------------------------------------------------------------------

ExportDialog::ExportDialog(Core& core, ExchangeHost host, QWidget* parent)
    : FilterDialog(core, FilterKind::Export, std::move(host), parent), dateText(ExportDateText()) {
  auto* layout = new QVBoxLayout(optionsFrame());
  layout->addWidget(PlainLabel(QStringLiteral("How would you like to set the TOC of the exported data?"),
                               optionsFrame(), QStringLiteral("Label5")));
  // tocMode() relies on this order: 0 keeps all folders, 1 optimizes, 2 creates a new table.
  // Changing the captions' order means changing it there as well.
  const char* captions[3] = {
      "Keep the entire folder-structure (also if no entries are included)",
      "Optimize the old folder-structure (so that only needed sub-trees will be exported)",
      "Create a totally new TOC with only one folder, that will contain all entries.",
  };
  for (int i = 0; i < 3; ++i) {
    option_[i] = new QRadioButton(QLatin1String(captions[i]), optionsFrame());
    option_[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
    layout->addWidget(option_[i]);
  }
  option_[1]->setChecked(true);
  finishLoad(int(FlatWindow::Export));

  // Every run starts from the part as the caller prepared it.
  QString why;
  // Taken once per dialog, so several runs with different options all begin with the same data. If
  // it fails, backedUp_ stays false for the life of the dialog.
  backedUp_ = TakeExportBackup(core_, &why);
  if (!backedUp_) {
    // An older backup must not stand in for the missing part.
    QFile::remove(ExportBackupPath(core_));
    core_.prompter().tell(QStringLiteral("Error"), why, MsgIcon::Critical);
  }
}

// The options exclude each other and one is checked from the start, so the third needs no test.
TocMode ExportDialog::tocMode() const {
  if (option_[0]->isChecked()) return TocMode::All;
  if (option_[1]->isChecked()) return TocMode::Optimize;
  return TocMode::New;
}

// Returns before any file is chosen when there is no backup, and repeats the message on each
// attempt.
void ExportDialog::run(const FilterRow* row) {
  if (!backedUp_) {
    core_.prompter().tell(QStringLiteral("Error"), QStringLiteral("There is no prepared part to export."),
                          MsgIcon::Critical);
    return;
  }
  ExportHooks hooks;
  // Without a file dialog the empty string is returned, which is also what a cancelled dialog
  // gives.
  hooks.chooseTarget = [this](const QString& proposal) {
    return host_.fileDialog ? host_.fileDialog(QStringLiteral("export"), proposal) : QString();
  };
  hooks.confirmReplace = [this](const QString& path) {
    return host_.confirmReplace ? host_.confirmReplace(path, QStringLiteral("ZUV-Explorer - Export ZUV...")) : true;
  };
  hooks.startFilter = host_.startFilter;
  // A written catalog ends the task: the dialog closes once that was said.
  // What preparing the part throws (memory) is said, and the dialog stays.
  bool exported = false;
  // exported changes only if RunExport() returns, so an exception caught by RunCommand() leaves it
  // false and the dialog open. The capture by reference works because the command has finished
  // when the next line reads the flag.
  RunCommand(core_, QStringLiteral("the export"), [&] { exported = RunExport(core_, row, tocMode(), hooks, dateText); });
  if (exported) accept();
}

// --- commands ----------------------------------------------------------------------

void ShowImportDialog(Core& core, const ExchangeHost& host) {
  // The dialog keeps its own copy of the host's callbacks and lives until exec() returns.
  ImportDialog dlg(core, host, host.owner);
  dlg.exec();
}

void ShowExportDialog(Core& core, const ExchangeHost& host) {
  // The constructor already takes the backup, so the part to export must have been written before
  // this line.
  ExportDialog dlg(core, host, host.owner);
  dlg.exec();
}

}  // namespace zuv
