#include "filedialoghost.h"

#include "flatlook.h"

#include "program/core.h"
#include "text/paths.h"
#include "program/prompter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace zuv {

// --- information panel ------------------------------------------------------

FilePreviewPanel::FilePreviewPanel(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("Fram"));
  setTitle(QStringLiteral("Quarnel-Information Window"));
  auto* layout = new QVBoxLayout(this);
  enabledBox_ = new QCheckBox(QStringLiteral("Enabled"), this);
  enabledBox_->setObjectName(QStringLiteral("Check1"));
  enabledBox_->setChecked(true);
  layout->addWidget(enabledBox_);
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setFixedSize(32, 32);
  layout->addWidget(picture_);
  static const char* const initial[3] = {"<no file selected>", "<none selected>", "<none selected>"};
  for (int i = 0; i < 3; ++i) {
    lines_[i] = new QLabel(QString::fromLatin1(initial[i]), this);
    lines_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    lines_[i]->setTextFormat(Qt::PlainText);  // file names and file contents are outside text
    lines_[i]->setWordWrap(true);
    lines_[i]->setMinimumWidth(200);
    layout->addWidget(lines_[i]);
  }
  lines_[2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch(1);
  connect(enabledBox_, &QCheckBox::toggled, this, &FilePreviewPanel::enabledChanged);
}

QString FilePreviewPanel::line(int n) const { return n >= 1 && n <= 3 ? lines_[n - 1]->text() : QString(); }

void FilePreviewPanel::show(const FilePreview& p) {
  lines_[0]->setText(p.line1);
  lines_[1]->setText(p.line2);
  // A text file's first lines keep their line breaks and columns.
  lines_[2]->setFont(p.textLayout ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
  QString third = p.line3;
  third.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines_[2]->setText(third);
  if (p.picture < 0) {
    picture_->hide();
    return;
  }
  QStyle::StandardPixmap sp = QStyle::SP_FileIcon;
  if (p.picture == kPreviewPictureFolder) sp = QStyle::SP_DirIcon;
  else if (p.picture == kPreviewPictureNoInfo) sp = QStyle::SP_MessageBoxWarning;
  else if (p.picture == kPreviewPictureMultiple) sp = QStyle::SP_FileDialogDetailedView;
  picture_->setPixmap(style()->standardIcon(sp).pixmap(32, 32));
  picture_->show();
}

// --- host -------------------------------------------------------------------

FileDialogHost::FileDialogHost(Core& core, QWidget* owner, QString* lastLoadFolder, QString* lastSaveFolder,
                               QString* lastAddFolder)
    : core_(core), owner_(owner), lastLoad_(lastLoadFolder), lastSave_(lastSaveFolder), lastAdd_(lastAddFolder) {
  show = [this](const FileDialogRequest& r) {
    FileDialogRequest request = r;
    request.flattenControls = core_.options.FLATTENCONTROLS;
    return ShowQtDialog(owner_, request);
  };
}

QString* FileDialogHost::lastFolder(FileDialogMode::LastFolder which) {
  switch (which) {
    case FileDialogMode::LastFolder::Load: return lastLoad_;
    case FileDialogMode::LastFolder::Save: return lastSave_;
    case FileDialogMode::LastFolder::Add: return lastAdd_;
  }
  return nullptr;
}

QString FileDialogHost::expshowing(const QString& mode) { return run(Dialog::Main, mode, true, nullptr); }

QString FileDialogHost::expshowingControls(const QString& mode, bool* failed) {
  return run(Dialog::Controls, mode, false, failed);
}

bool FileDialogHost::confirmReplace(const QString& path, const QString& title) {
  if (!QFileInfo::exists(path)) return true;
  return core_.prompter().askYesNo(
      title, path + QStringLiteral(" already exists.\rDo you want to replace it?"), MsgIcon::Exclamation);
}

QString ChosenFolder(const FileDialogAnswer& answer) {
  if (answer.files.isEmpty()) return answer.folder;
  const QFileInfo first(answer.files.first());
  return first.isRelative() && !answer.folder.isEmpty() ? QFileInfo(QDir(answer.folder), answer.files.first()).absolutePath()
                                                        : first.absolutePath();
}

QString FileDialogHost::run(Dialog d, const QString& mode, bool retry, bool* failed) {
  if (failed) *failed = false;
  const auto m = FileDialogModeFor(mode);
  if (!m) return QString();
  DialogState& st = state(d);
  using SF = FileDialogMode::StartFolder;
  if (m->startFolder == SF::LastLoad && lastLoad_) st.folder = *lastLoad_;
  if (m->startFolder == SF::LastSave && lastSave_) st.folder = *lastSave_;
  if (m->startFolder == SF::LastAdd && lastAdd_) st.folder = *lastAdd_;

  // Never among the program's own files before a folder was chosen.
  const bool catalogs = m->lastFolder != FileDialogMode::LastFolder::Add;
  const QString startIn =
      DialogStartFolder(st.folder, core_.programFolder(), catalogs && newestCatalog ? newestCatalog() : QString());

  // A proposed name serves the one showing it was proposed for: the next
  // dialog, perhaps in another mode, starts with an empty name box.
  QString proposed = std::exchange(st.fileName, QString());

  // A dialog that cannot be shown is tried again a few times on the main
  // window; Save As reports it to its caller.
  constexpr int kMaxAttempts = 3;
  for (int attempt = 0;;) {
    const FileDialogAnswer a = show ? show({*m, startIn, proposed}) : FileDialogAnswer{false, {}, {}, false};
    if (!a.shown) {
      if (retry && ++attempt < kMaxAttempts) continue;
      if (failed) *failed = true;
      return QString();
    }
    if (m->mode == QLatin1String("load")) readOnly_ = a.readOnly;
    if (a.files.isEmpty()) return QString();
    // The folder of what was chosen: a path typed into the name box may lie
    // elsewhere than the folder the dialog was showing.
    if (QString* last = lastFolder(m->lastFolder)) *last = ChosenFolder(a);
    const QString result = ComposeDialogResult(*m, a.folder, a.files);
    // Save As and the exporter add the extension first and ask themselves
    // (the question must name the file really written); other replacing
    // modes ask here and show the dialog again on No.
    const bool callerAsks = m->mode == QLatin1String("save") || m->mode == QLatin1String("export");
    if (m->overwritePrompt && !callerAsks && !confirmReplace(result, m->title)) {
      proposed.clear();
      continue;
    }
    return result;
  }
}

// --- the real dialog --------------------------------------------------------

namespace {

QAbstractItemView* FileList(QFileDialog* dlg) { return dlg->findChild<QAbstractItemView*>(QStringLiteral("listView")); }

// The files selected in the dialog's list as the name box writes several
// names ("a" "b"), or "" for fewer than two.
QString SeveralSelectedNames(QFileDialog* dlg) {
  QAbstractItemView* list = FileList(dlg);
  if (!list || !list->selectionModel()) return QString();
  const QModelIndexList rows = list->selectionModel()->selectedRows();
  if (rows.size() < 2) return QString();
  QStringList names;
  for (const QModelIndex& i : rows) names << QLatin1Char('"') + i.data().toString() + QLatin1Char('"');
  return names.join(QLatin1Char(' '));
}

void UpdatePanel(QFileDialog* dlg, FilePreviewPanel* panel, const QString& current) {
  if (!panel->enabledBox()->isChecked()) {
    panel->show(DisabledPreview());
    return;
  }
  const QString folder = dlg->directory().absolutePath();
  QString text;
  if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) text = edit->text();
  // Several files selected in the list: all of them, whatever the name box
  // shows yet (it follows the list only once the list has the focus).
  if (const QString several = SeveralSelectedNames(dlg); !several.isEmpty()) text = several;
  // The name box holds quoted names for a multiple selection, or what the
  // user typed (a file or a folder); otherwise the file under the cursor is
  // the one to describe.
  else if (!text.contains(QLatin1Char('"')) && !current.isEmpty()) text = current;
  panel->show(ComputeFilePreview(folder, text));
}

// The dialog changes its name box, its selection and its folder in several
// steps; the panel is brought up to date once they are all done.
void UpdatePanelSoon(QFileDialog* dlg, FilePreviewPanel* panel) {
  if (panel->property("updatePending").toBool()) return;
  panel->setProperty("updatePending", true);
  QTimer::singleShot(0, panel, [dlg, panel] {
    panel->setProperty("updatePending", false);
    UpdatePanel(dlg, panel, QString());
  });
}

}  // namespace

FileDialogAnswer FileDialogHost::ShowQtDialog(QWidget* owner, const FileDialogRequest& r) {
  FileDialogAnswer answer;
  QFileDialog dlg(owner);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked after the choice, see run()
  dlg.setWindowTitle(r.mode.title);
  dlg.setLabelText(QFileDialog::Accept, r.mode.okCaption);
  dlg.setLabelText(QFileDialog::Reject, r.mode.cancelCaption);
  const QStringList filters = QtNameFilters(r.mode.filter);
  dlg.setNameFilters(filters);
  if (r.mode.preselectedFilter >= 1 && r.mode.preselectedFilter <= filters.size())
    dlg.selectNameFilter(filters[r.mode.preselectedFilter - 1]);
  if (r.mode.saveDialog) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(r.mode.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!r.folder.isEmpty()) dlg.setDirectory(r.folder);
  if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);

  auto* panel = new FilePreviewPanel(&dlg);
  QCheckBox* readOnly = nullptr;
  if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    if (!r.mode.hideReadOnly) {
      readOnly = new QCheckBox(QStringLiteral("Open as &read-only"), &dlg);
      readOnly->setObjectName(QStringLiteral("readOnlyBox"));
      grid->addWidget(readOnly, grid->rowCount(), 0, 1, 2);
    }
  }
  QObject::connect(&dlg, &QFileDialog::currentChanged, panel,
                   [&dlg, panel](const QString& path) { UpdatePanel(&dlg, panel, path); });
  // The name box follows the selection only after currentChanged: with
  // several files selected the panel must describe all of them, and a
  // folder path typed there is described as that folder.
  if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(edit, &QLineEdit::textChanged, panel, [&dlg, panel] { UpdatePanelSoon(&dlg, panel); });
  }
  if (QAbstractItemView* list = FileList(&dlg); list && list->selectionModel()) {
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, panel,
                     [&dlg, panel] { UpdatePanelSoon(&dlg, panel); });
  }
  // A new folder: the proposed name no longer applies; the panel describes
  // the folder.
  QObject::connect(&dlg, &QFileDialog::directoryEntered, panel, [&dlg, panel](const QString&) {
    if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
    UpdatePanel(&dlg, panel, QString());
  });
  // A folder typed into the name box and confirmed: the dialog goes there
  // without saying so through directoryEntered.
  QObject::connect(&dlg, &QFileDialog::directoryUrlEntered, panel, [&dlg, panel](const QUrl&) {
    UpdatePanelSoon(&dlg, panel);
  });
  QObject::connect(panel, &FilePreviewPanel::enabledChanged, panel,
                   [&dlg, panel] { UpdatePanel(&dlg, panel, QString()); });
  UpdatePanel(&dlg, panel, QString());
  Flattener(&dlg, FlatWindow::FileDialogHost, r.flattenControls);
  // Beside the panel, Qt's default size leaves the places and the list too
  // narrow for a name and its size: wider, as far as the screen allows.
  if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    dlg.resize(QSize(880, 540).boundedTo(screen->availableGeometry().size() - QSize(40, 60)));
    if (auto* split = dlg.findChild<QSplitter*>(QStringLiteral("splitter")); split && split->count() == 2) {
      const int places = 150;
      split->setSizes({places, std::max(places, split->width() - places)});
    }
  }

  if (dlg.exec() != QDialog::Accepted) return answer;
  answer.files = dlg.selectedFiles();
  answer.folder = dlg.directory().absolutePath();
  answer.folder = ChosenFolder(answer);
  answer.readOnly = readOnly && readOnly->isChecked();
  return answer;
}

}  // namespace zuv
