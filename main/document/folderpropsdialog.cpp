#include "folderpropsdialog.h"

#include "dialogframe.h"
#include "entryicons.h"
#include "flatlook.h"
#include "adding/foldertypes.h"

#include "program/core.h"
#include "settings/options.h"
#include "text/text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zuv {

namespace {

QString NotAllowed(const QString& character, const char* where) {
  return QStringLiteral("The Character \"") + character + QStringLiteral("\" is not allowed in the ") +
         QLatin1String(where) + u'!';
}

}  // namespace

FolderPropsDialog::FolderPropsDialog(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("folderprops"));
  setModal(true);

  Label1 = new QLabel(QStringLiteral("Folder name:"), this);
  Label2 = new QLabel(QStringLiteral("Folder description:"), this);
  Label3 = new QLabel(QStringLiteral("Icon:"), this);
  Text1 = new QLineEdit(QStringLiteral("New Empty Folder"), this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  ImageCombo1 = new QComboBox(this);
  ImageCombo1->setObjectName(QStringLiteral("ImageCombo1"));
  ImageCombo1->setIconSize(QSize(16, 16));
  Label1->setBuddy(Text1);
  Label2->setBuddy(Text2);
  Label3->setBuddy(ImageCombo1);

  Frame3 = new QGroupBox(QStringLiteral("Target-Selection:"), this);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  Option1 = new QRadioButton(QStringLiteral("Sub-Folder of the selected ZUV-folder"), Frame3);
  Option1->setObjectName(QStringLiteral("Option1"));
  Option2 = new QRadioButton(QStringLiteral("Root-Folder"), Frame3);
  Option2->setObjectName(QStringLiteral("Option2"));
  auto* frame = new QVBoxLayout(Frame3);
  frame->addWidget(Option1);
  frame->addWidget(Option2);

  Command1 = new QPushButton(QStringLiteral("Ok"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command1->setDefault(true);
  for (QPushButton* b : {Command1, Command2}) b->setMinimumWidth(73);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Text1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Text2, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(ImageCombo1, 2, 1);
  grid->setColumnMinimumWidth(1, 209);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command2);
  buttons->addWidget(Command1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(Frame3);
  top->addLayout(buttons);
  // A dialog of fixed size that follows the frame being shown or hidden.
  top->setSizeConstraint(QLayout::SetFixedSize);
  UseDialogFrame(this);

  setTabOrder(Text1, Text2);
  setTabOrder(Text2, ImageCombo1);
  setTabOrder(ImageCombo1, Command1);
  setTabOrder(Command1, Command2);
  setTabOrder(Command2, Option2);
  setTabOrder(Option2, Option1);

  connect(Command1, &QPushButton::clicked, this, &FolderPropsDialog::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FolderPropsDialog::Command2_Click);
  connect(Text1, &QLineEdit::textChanged, this, &FolderPropsDialog::Text1_Change);
  listnew();
  // Form_Load: the flat border on the text fields and the icon combo.
  SetControlType(ImageCombo1, QStringLiteral("ImageCombo"));
  Flattener(this, FlatWindow::FolderProperties, core_.options.FLATTENCONTROLS);
}

FolderPropsDialog& FolderPropsDialog::instance(Core& core, QWidget* parent) {
  static QPointer<FolderPropsDialog> dialog;
  if (dialog && &dialog->core_ != &core) delete dialog.data();
  if (!dialog) dialog = new FolderPropsDialog(core, parent);
  return *dialog;
}

void FolderPropsDialog::listnew() {
  ImageCombo1->clear();
  for (const FolderType& t : FolderTypes) ImageCombo1->addItem(FolderTypeIcon(t.image), QString::fromUtf8(t.name), t.image);
  ImageCombo1->setCurrentIndex(-1);
}

void FolderPropsDialog::prepare(bool neu, const QString& foldername, const QString& description, int icon,
                                bool treeHasNodes) {
  firsttime = true;
  FolderPropSubFolder = false;
  listnew();
  Text1->setText(foldername);
  Text2->setText(description);
  if (neu) {
    setWindowTitle(QStringLiteral("Create New Folder..."));
    Frame3->show();
    ImageCombo1->setCurrentIndex(0);
    if (treeHasNodes) {
      Option1->setEnabled(true);
      const IniValue mode = core_.ReadIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), defaults::LASTFOLDERPROPMODE);
      (mode.isNumber() && mode.number() == 1 ? Option1 : Option2)->setChecked(true);
    } else {
      Option2->setChecked(true);
      Option1->setEnabled(false);
    }
  } else {
    firsttime = false;
    setWindowTitle(QStringLiteral("Folder Properties"));
    Frame3->hide();
    ImageCombo1->setCurrentIndex(FolderTypePosition(icon) - 1);
  }
}

FolderProperties FolderPropsDialog::showing(bool neu, const QString& foldername, const QString& description,
                                            int icon, bool multiselect, bool treeHasNodes) {
  (void)multiselect;
  prepare(neu, foldername, description, icon, treeHasNodes);
  exec();
  return answer();
}

void FolderPropsDialog::Command1_Click() {
  const QString name = Text1->text();
  const QString text = Text2->text();
  Prompter& p = core_.prompter();
  const QString error = QStringLiteral("Error");
  if (name.contains(u'\\')) return p.tell(error, NotAllowed(QStringLiteral("\\"), "Folder-name"), MsgIcon::Critical);
  if (name.contains(u'*')) return p.tell(error, NotAllowed(QStringLiteral("*"), "Folder-name"), MsgIcon::Critical);
  if (text.contains(u'*'))
    return p.tell(error, NotAllowed(QStringLiteral("*"), "Folder-Description"), MsgIcon::Critical);
  // A "\" in a folder text is refused like one in a name.
  if (text.contains(u'\\'))
    return p.tell(error, NotAllowed(QStringLiteral("\\"), "Folder-Description"), MsgIcon::Critical);
  if (name.isEmpty())
    return p.tell(QStringLiteral("ZUV"), QStringLiteral("The Folder-name must have at least 1 charater!"), MsgIcon::None);
  if (ImageCombo1->currentIndex() < 0)
    return p.tell(QStringLiteral("ZUV"), QStringLiteral("Please select an Icon!"), MsgIcon::None);

  FolderPropSubFolder = Option1->isChecked();
  // Pasted tabs or line breaks never reach a folder record.
  FolderPropName = ReplaceControlChars(name);
  FolderPropImage = ImageCombo1->currentData().toInt();
  FolderPropText = ReplaceControlChars(text);
  const bool choice = !Frame3->isHidden() && Option1->isEnabled();
  accept();
  if (choice) core_.WriteIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), Option1->isChecked() ? 1 : 0);
}

void FolderPropsDialog::Command2_Click() { reject(); }

void FolderPropsDialog::reject() {
  FolderPropName.clear();
  QDialog::reject();
}

void FolderPropsDialog::Text1_Change() {
  const QString t = Text1->text();
  qsizetype blanks = 0;
  while (blanks < t.size() && t[blanks] == u' ') ++blanks;
  if (blanks > 0) Text1->setText(t.mid(blanks));
}

void FolderPropsDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!firsttime) return;
  // Only a create starts with the default name selected for overtyping.
  Text1->setSelection(0, int(Text1->text().size()));
  Text1->setFocus();
  firsttime = false;
}

}  // namespace zuv
