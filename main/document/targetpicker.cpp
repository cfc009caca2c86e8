#include "targetpicker.h"

#include "dialogframe.h"
#include "foldertreemodel.h"

#include "catalog/folderops.h"
#include "program/core.h"
#include "settings/options.h"
#include "text/text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zuv {

TargetPicker::TargetPicker(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("moving"));
  setWindowTitle(QStringLiteral("Select Target Location"));
  setModal(true);

  Frame3 = new QGroupBox(QStringLiteral("Target-Selection:"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Option2 = new QRadioButton(QStringLiteral("Root-Folder"), Frame3);
  Option2->setObjectName(QStringLiteral("Option2"));
  Option1 = new QRadioButton(QStringLiteral("Sub-Folder of a selected ZUV-folder:"), Frame3);
  Option1->setObjectName(QStringLiteral("Option1"));
  auto* frame = new QVBoxLayout(Frame3);
  frame->addWidget(Option2);
  frame->addWidget(Option1);

  Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  model_ = new FolderTreeModel(this);
  List2 = new QTreeView(Picture1);
  List2->setObjectName(QStringLiteral("List2"));
  List2->setHeaderHidden(true);
  List2->setUniformRowHeights(true);
  List2->setSelectionMode(QAbstractItemView::SingleSelection);
  List2->setModel(model_);
  List2->setMinimumSize(353, 270);
  Label1 = new QLabel(QStringLiteral("Status: n/a"), Picture1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setMaximumWidth(353);
  Command1 = new QPushButton(QStringLiteral("Ok"), Picture1);
  Command1->setObjectName(QStringLiteral("Command1"));
  command2 = new QPushButton(QStringLiteral("Cancel"), Picture1);
  command2->setObjectName(QStringLiteral("command2"));
  Command1->setDefault(true);
  for (QPushButton* b : {Command1, command2}) b->setMinimumWidth(73);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command2);
  buttons->addWidget(Command1);
  auto* panel = new QVBoxLayout(Picture1);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(List2);
  panel->addWidget(Label1);
  panel->addLayout(buttons);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Frame3);
  top->addWidget(Picture1);
  top->setSizeConstraint(QLayout::SetFixedSize);
  UseDialogFrame(this);

  setTabOrder(Option2, Option1);
  setTabOrder(Option1, List2);
  setTabOrder(List2, Command1);
  setTabOrder(Command1, command2);

  connect(Command1, &QPushButton::clicked, this, &TargetPicker::Command1_Click);
  connect(command2, &QPushButton::clicked, this, &TargetPicker::command2_Click);
  connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Option1_Click();
  });
  connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Option2_Click();
  });
  connect(List2, &QTreeView::clicked, this, [this] { folderstats(); });
  connect(List2->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { folderstats(); });
  // Form_Load.
  CopyMoveTarget.clear();
}

QString TargetPicker::pick(Core& core, QWidget* parent, const QString& filename, const QString& faction,
                           int selectedNode, const std::function<void(const QString&)>& plugStart) {
  TargetPicker dialog(core, parent);
  dialog.plugStart = plugStart;
  return dialog.showing(filename, faction, selectedNode);
}

QString TargetPicker::showing(const QString& filename, const QString& faction, int selectedNode) {
  prepare(filename, faction, selectedNode);
  exec();
  return CopyMoveTarget;
}

void TargetPicker::prepare(const QString& filename, const QString& faction, int selectedNode) {
  core_.status(QStringLiteral("Building Tree-View..."));
  CopyMoveTarget.clear();
  unloaded_ = false;
  model_->clear();
  RefreshFolderView(filename);
  if (selectedNode >= 0 && selectedNode < model_->nodeCount()) selectNode(selectedNode);
  folderstats();
  folderMode_ = faction == QLatin1String("folder");
  Frame3->setVisible(folderMode_);
  if (folderMode_) {
    const IniValue last = core_.ReadIni(QString::fromLatin1(keys::LASTCMTARGET), defaults::LASTCMTARGET);
    (last.isNumber() && last.number() == 1 ? Option1 : Option2)->setChecked(true);
    // The folder being moved stays choosable, nothing below it.
    if (const int n = this->selectedNode(); n >= 0) model_->pruneChildren(n);
  }
  core_.status(QString());
}

void TargetPicker::RefreshFolderView(const QString& filename) {
  if (plugStart) plugStart(QStringLiteral("ZUVREFRESHF"));
  core_.status(QStringLiteral("Refreshing Folder View..."));
  List2->hide();
  core_.ProgressValue = 0;
  // Only the folder section is read: the picker needs no entry.
  CatalogHead head;
  QString why;
  if (head.open(filename, &why)) {
    core_.ProgressMax = qint64(head.records().size()) + 1;
    model_->rebuild(head.folderRecords(), head.bytes());
  } else {
    model_->clear();
    core_.prompter().tell(QStringLiteral("ZUV-Error"), QStringLiteral("Unable to read \"%1\": %2").arg(filename, why),
                          MsgIcon::Critical);
  }
  if (model_->nodeCount() > 0) selectNode(0);
  List2->show();
  core_.ProgressValue = 0;
  folderstats();
  core_.status(QString());
}

int TargetPicker::selectedNode() const {
  const QModelIndexList sel = List2->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? -1 : model_->nodeOf(sel.first());
}

void TargetPicker::selectNode(int n) {
  const QModelIndex i = model_->indexOfNode(n);
  List2->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  List2->scrollTo(i);
}

void TargetPicker::status2(const QString& status) { Label1->setText(QStringLiteral("Folder: ") + status); }

void TargetPicker::folderstats() {
  const int n = selectedNode();
  if (model_->nodeCount() == 0 || n < 0) {
    status2(QStringLiteral("None"));
    return;
  }
  const QString tag = model_->node(n).tag();
  QString text = model_->fullPath(n);
  if (tag.size() > 8) text += QStringLiteral(" (") + tag.left(tag.size() - 8) + u')';
  status2(text);
}

void TargetPicker::Option1_Click() {
  List2->setEnabled(true);
  Label1->setEnabled(true);
}

void TargetPicker::Option2_Click() {
  List2->setEnabled(false);
  Label1->setEnabled(false);
}

void TargetPicker::Command1_Click() {
  const int n = selectedNode();
  if (folderMode_ && Option2->isChecked()) {
    CopyMoveTarget = QStringLiteral("\\");
  } else if (n < 0) {
    // No folder to choose (a catalog without folders): as a cancel.
    CopyMoveTarget.clear();
  } else if (!folderMode_) {
    CopyMoveTarget = model_->node(n).tag().right(8);
  } else {
    // The record's own path: for a folder whose parent has no record it
    // differs from the path the tree shows, and only it names the folder.
    CopyMoveTarget = DecodeLine(model_->node(n).pathLine);
  }
  if (!CopyMoveTarget.isEmpty() && !CopyMoveTarget.endsWith(u'\\')) CopyMoveTarget += u'\\';
  accept();
}

void TargetPicker::command2_Click() {
  CopyMoveTarget.clear();
  reject();
}

void TargetPicker::done(int result) {
  if (result != QDialog::Accepted) CopyMoveTarget.clear();
  if (!unloaded_ && folderMode_)
    core_.WriteIni(QString::fromLatin1(keys::LASTCMTARGET), Option1->isChecked() ? 1 : 0);
  unloaded_ = true;
  QDialog::done(result);
}

}  // namespace zuv
