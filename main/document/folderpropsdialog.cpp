/*
 * Asks for a folder's name, text and icon and, on a create, for its target, and leaves the answer
 * in public fields. prepare must run before each use: it fills the controls and sets firsttime,
 * which the first paintEvent uses up. confirm checks the input and stores the answer before it
 * closes the dialog; Cancel, Escape and the close box go through reject, which empties the name.
 * An empty name therefore tells the caller of showing that nothing was confirmed.
 */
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

// For "*" and "Folder-name" the text reads: The Character "*" is not allowed in the Folder-name!
QString NotAllowed(const QString& character, const char* where) {
  return QStringLiteral("The Character \"") + character + QStringLiteral("\" is not allowed in the ") +
         QLatin1String(where) + u'!';
}

}  // namespace

FolderPropsDialog::FolderPropsDialog(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("folderprops"));
  setModal(true);

  nameLabel = new QLabel(QStringLiteral("Folder name:"), this);
  descriptionLabel = new QLabel(QStringLiteral("Folder description:"), this);
  iconLabel = new QLabel(QStringLiteral("Icon:"), this);
  nameLabel->setObjectName(QStringLiteral("Label1"));
  descriptionLabel->setObjectName(QStringLiteral("Label2"));
  iconLabel->setObjectName(QStringLiteral("Label3"));
  nameEdit = new QLineEdit(QStringLiteral("New Empty Folder"), this);
  nameEdit->setObjectName(QStringLiteral("Text1"));
  descriptionEdit = new QLineEdit(this);
  descriptionEdit->setObjectName(QStringLiteral("Text2"));
  iconBox = new QComboBox(this);
  iconBox->setObjectName(QStringLiteral("ImageCombo1"));
  iconBox->setIconSize(QSize(16, 16));
  nameLabel->setBuddy(nameEdit);
  descriptionLabel->setBuddy(descriptionEdit);
  iconLabel->setBuddy(iconBox);

  targetFrame = new QGroupBox(QStringLiteral("Target-Selection:"), this);
  targetFrame->setObjectName(QStringLiteral("Frame3"));
  subFolderOption = new QRadioButton(QStringLiteral("Sub-Folder of the selected ZUV-folder"), targetFrame);
  subFolderOption->setObjectName(QStringLiteral("Option1"));
  rootOption = new QRadioButton(QStringLiteral("Root-Folder"), targetFrame);
  rootOption->setObjectName(QStringLiteral("Option2"));
  auto* frame = new QVBoxLayout(targetFrame);
  frame->addWidget(subFolderOption);
  frame->addWidget(rootOption);

  okButton = new QPushButton(QStringLiteral("Ok"), this);
  okButton->setObjectName(QStringLiteral("Command1"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("Command2"));
  okButton->setDefault(true);
  for (QPushButton* b : {okButton, cancelButton}) b->setMinimumWidth(73);

  auto* grid = new QGridLayout;
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(nameEdit, 0, 1);
  grid->addWidget(descriptionLabel, 1, 0);
  grid->addWidget(descriptionEdit, 1, 1);
  grid->addWidget(iconLabel, 2, 0);
  grid->addWidget(iconBox, 2, 1);
  grid->setColumnMinimumWidth(1, 209);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton);
  buttons->addWidget(okButton);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(targetFrame);
  top->addLayout(buttons);
  // A dialog of fixed size that follows the frame being shown or hidden.
  top->setSizeConstraint(QLayout::SetFixedSize);
  UseFixedDialogFrame(this);

  // Set by hand because Qt would otherwise follow the order in which the controls were made: here
  // Tab reaches Ok and Cancel before the two target options.
  setTabOrder(nameEdit, descriptionEdit);
  setTabOrder(descriptionEdit, iconBox);
  setTabOrder(iconBox, okButton);
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, rootOption);
  setTabOrder(rootOption, subFolderOption);

  connect(okButton, &QPushButton::clicked, this, &FolderPropsDialog::confirm);
  connect(cancelButton, &QPushButton::clicked, this, &FolderPropsDialog::cancel);
  connect(nameEdit, &QLineEdit::textChanged, this, &FolderPropsDialog::dropLeadingBlanks);
  listnew();
  // The flat border on the text fields and the icon combo.
  SetControlType(iconBox, QStringLiteral("ImageCombo"));
  Flattener(this, FlatWindow::FolderProperties, core_.options.FLATTENCONTROLS);
}

// The QPointer turns null when the parent destroys the dialog, so the next call makes a new one
// instead of using a dead pointer. The parent counts only when a dialog is made.
FolderPropsDialog& FolderPropsDialog::instance(Core& core, QWidget* parent) {
  static QPointer<FolderPropsDialog> dialog;
  // core_ is a reference and cannot be changed to another Core, so the dialog is replaced;
  // deleting it clears the QPointer, which the next line relies on.
  if (dialog && &dialog->core_ != &core) delete dialog.data();
  if (!dialog) dialog = new FolderPropsDialog(core, parent);
  return *dialog;
}

void FolderPropsDialog::listnew() {
  iconBox->clear();
  // Each item carries its image number as data, because the position in the box need not equal
  // that number; confirm reads the data.
  for (const FolderType& t : FolderTypes) iconBox->addItem(FolderTypeIcon(t.image), QString::fromUtf8(t.name), t.image);
  // Adding to an empty combo box selects its first item, which is undone here.
  iconBox->setCurrentIndex(-1);
}

// neu tells a create from a change of an existing folder. Only a create shows the target choice
// and has the name selected by paintEvent.
void FolderPropsDialog::prepare(bool neu, const QString& foldername, const QString& description, int icon,
                                bool treeHasNodes) {
  firsttime = true;
  FolderPropSubFolder = false;
  listnew();
  nameEdit->setText(foldername);
  descriptionEdit->setText(description);
  if (neu) {
    setWindowTitle(QStringLiteral("Create New Folder..."));
    targetFrame->show();
    iconBox->setCurrentIndex(0);
    if (treeHasNodes) {
      subFolderOption->setEnabled(true);
      // The stored number 1 selects the sub-folder; another number, or a value that is not a
      // number, selects the root.
      const IniValue mode = core_.ReadIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), defaults::LASTFOLDERPROPMODE);
      (mode.isNumber() && mode.number() == 1 ? subFolderOption : rootOption)->setChecked(true);
    } else {
      rootOption->setChecked(true);
      subFolderOption->setEnabled(false);
    }
  } else {
    firsttime = false;
    setWindowTitle(QStringLiteral("Folder Properties"));
    targetFrame->hide();
    // The position counts from 1 and the box from 0, so position 3 selects index 2. A position of
    // 0 selects nothing, and confirm then asks for an icon.
    iconBox->setCurrentIndex(FolderTypePosition(icon) - 1);
  }
}

// Blocks until the dialog closes. After a cancel only the name is emptied, so the caller has to
// test it before using the text or the image.
FolderProperties FolderPropsDialog::showing(bool neu, const QString& foldername, const QString& description,
                                            int icon, bool multiselect, bool treeHasNodes) {
  (void)multiselect;
  prepare(neu, foldername, description, icon, treeHasNodes);
  exec();
  return answer();
}

// Each failed check tells its message and returns with the dialog still open; no answer field is
// touched until all checks have passed.
void FolderPropsDialog::confirm() {
  const QString name = nameEdit->text();
  const QString text = descriptionEdit->text();
  Prompter& p = core_.prompter();
  const QString error = QStringLiteral("Error");
  // The backslash separates the levels of a folder path, so a name containing one would read as
  // several folders.
  if (name.contains(u'\\')) return p.tell(error, NotAllowed(QStringLiteral("\\"), "Folder-name"), MsgIcon::Critical);
  if (name.contains(u'*')) return p.tell(error, NotAllowed(QStringLiteral("*"), "Folder-name"), MsgIcon::Critical);
  if (text.contains(u'*'))
    return p.tell(error, NotAllowed(QStringLiteral("*"), "Folder-Description"), MsgIcon::Critical);
  // A "\" in a folder text is refused like one in a name.
  if (text.contains(u'\\'))
    return p.tell(error, NotAllowed(QStringLiteral("\\"), "Folder-Description"), MsgIcon::Critical);
  // A name typed as spaces alone also ends here, since dropLeadingBlanks has already emptied the
  // field.
  if (name.isEmpty())
    return p.tell(QStringLiteral("ZUV"), QStringLiteral("The Folder-name must have at least 1 charater!"), MsgIcon::None);
  if (iconBox->currentIndex() < 0)
    return p.tell(QStringLiteral("ZUV"), QStringLiteral("Please select an Icon!"), MsgIcon::None);

  // Means something after a create only: in properties mode the hidden option still has its
  // earlier state.
  FolderPropSubFolder = subFolderOption->isChecked();
  // Pasted tabs or line breaks never reach a folder record.
  FolderPropName = ReplaceControlChars(name);
  FolderPropImage = iconBox->currentData().toInt();
  FolderPropText = ReplaceControlChars(text);
  // True only if the user really had a choice, so neither properties mode nor an empty tree
  // overwrites the remembered target. isHidden reflects the frame's own hide() in prepare and does
  // not depend on the dialog being on screen, as isVisible would.
  const bool choice = !targetFrame->isHidden() && subFolderOption->isEnabled();
  accept();
  if (choice) core_.WriteIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), subFolderOption->isChecked() ? 1 : 0);
}

void FolderPropsDialog::cancel() { reject(); }

// The text, image and sub-folder fields keep their values; the empty name alone marks the cancel.
void FolderPropsDialog::reject() {
  FolderPropName.clear();
  QDialog::reject();
}

void FolderPropsDialog::dropLeadingBlanks() {
  const QString t = nameEdit->text();
  qsizetype blanks = 0;
  while (blanks < t.size() && t[blanks] == u' ') ++blanks;
  // setText emits textChanged and so calls this method again; that call finds no blanks and ends
  // the chain. Two spaces before "ab" give blanks = 2 and leave "ab".
  if (blanks > 0) nameEdit->setText(t.mid(blanks));
}

// The selection waits for the first paint after prepare, when the dialog is on screen, and works
// the same for callers that show the dialog themselves.
void FolderPropsDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!firsttime) return;
  // Only a create starts with the default name selected for overtyping.
  nameEdit->setSelection(0, int(nameEdit->text().size()));
  nameEdit->setFocus();
  // Later paints must leave the user's cursor and selection alone.
  firsttime = false;
}

}  // namespace zuv
