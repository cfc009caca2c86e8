/*
 * Collects the choices for adding a device or directory tree and hands them to a TreeAdder run.
 * The constructor creates the controls and lays the stored settings over them; from then on the
 * widgets hold the choices, and runOptions() reads them when a run starts. The device in force is
 * driveRoot_, set through setDriveRoot(); the combo box only displays it, so selectDrive() alone
 * changes nothing else. Accepting and cancelling both end in done(), which saves the settings
 * once.
 */
#include "cdwizard.h"

#include "commandguard.h"
#include "directorytreemodel.h"

#include "activedocument.h"
#include "flatlook.h"
#include "adding/foldertypes.h"

#include "catalog/folderids.h"
#include "program/core.h"
#include "settings/options.h"
#include "program/prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace zuv {

const char* const kAudioFilePattern = "*.mp3;*.wav;*.mpeg3 ;*.au;*.sun;*.voc;*.smp;*.mod;*.s3m;*.vox";

namespace {

const QString kErrorDot = QStringLiteral("Error.");

// A picture for each folder kind: the desktop theme's, else the style's.
QIcon folderTypeIcon(int image) {
  // A row ties an image number to a theme icon and the style picture used when the theme lacks it:
  // image 8 asks for "media-optical-audio" and falls back to SP_DriveDVDIcon.
  struct Pick {
    int image;
    const char* theme;
    QStyle::StandardPixmap fallback;
  };
  static const Pick picks[] = {
      {10, "folder", QStyle::SP_DirIcon},
      {16, "folder-remote", QStyle::SP_DirLinkIcon},
      {1, "media-floppy", QStyle::SP_DriveFDIcon},
      {3, "media-floppy", QStyle::SP_DriveFDIcon},
      {4, "media-optical", QStyle::SP_DriveCDIcon},
      {8, "media-optical-audio", QStyle::SP_DriveDVDIcon},
      {17, "drive-removable-media", QStyle::SP_DriveFDIcon},
      {7, "drive-removable-media", QStyle::SP_DriveFDIcon},
      {12, "drive-harddisk", QStyle::SP_DriveHDIcon},
      {13, "network-server", QStyle::SP_DriveNetIcon},
      {18, "network-workgroup", QStyle::SP_DriveNetIcon},
      {14, "computer", QStyle::SP_ComputerIcon},
      {6, "user-trash", QStyle::SP_TrashIcon},
      {11, "user-desktop", QStyle::SP_DesktopIcon},
      {5, "applications-internet", QStyle::SP_DriveNetIcon},
      {19, "folder-documents", QStyle::SP_FileDialogInfoView},
  };
  for (const Pick& p : picks)
    if (p.image == image) {
      const QIcon themed = QIcon::fromTheme(QLatin1String(p.theme));
      return themed.isNull() ? QApplication::style()->standardIcon(p.fallback) : themed;
    }
  return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
}

QString yesNo(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

// A stored icon position: the numeric value of the setting, the default when
// it names no row.
int iconPosition(const IniValue& v, int def) {
  // Positions count from 1 and callers subtract 1 to get a combo row: a stored 5 selects row 4,
  // while 0 or anything above kFolderTypeCount gives def. The range is tested on the 64-bit value,
  // so a huge number cannot wrap into it when narrowed to int.
  const qint64 p = v.toInt();
  return p >= 1 && p <= kFolderTypeCount ? int(p) : def;
}

}  // namespace

CdWizard::CdWizard(Core& core, QWidget* parent, Environment env) : QDialog(parent), core_(core), env_(std::move(env)) {
  // The environment is completed before build(), which calls env_.drives() to fill the device
  // list; an empty std::function would throw there.
  if (!env_.scanner) env_.scanner = DefaultFileScanner();
  if (!env_.drives) env_.drives = MountedDrives;
  setWindowTitle(QStringLiteral("ZUV-Tree-Adding-Wizard"));
  setObjectName(QStringLiteral("cdwizard"));
  build();
  // Object names, by which tests find the controls.
  const std::pair<QWidget*, const char*> names[] = {
      {tabs, "TabStrip1"},           {generalPage, "Picture1"},           {enhancedPage, "Picture2"},
      {subDirsOnly, "Check1"},       {autoDetag, "Check2"},               {realFolders, "Check3"},
      {saveSettings, "Check4"},      {autoName, "Check5"},                {parentalFolder, "Check6"},
      {patternOnly, "Check7"},       {parentalName, "Text1"},             {patternEdit, "Text2"},
      {descriptionEdit, "Text3"},    {parentalNameLabel, "Label2"},       {audioPatternButton, "FlatBttn1"},
      {subDataOption, "Option1"},    {rootOption, "Option2"},             {ownDescriptionOption, "Option3"},
      {directoryNameOption, "Option4"}, {topIconBox, "ImageCombo1"},      {subIconBox, "ImageCombo2"},
      {driveBox, "Drive1"},          {directoryTree, "Dir1"},             {addButton, "command2"},
      {cancelButton, "command1"}};
  for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));
  SetControlType(driveBox, QStringLiteral("DriveListBox"));
  SetControlType(topIconBox, QStringLiteral("ImageCombo"));
  SetControlType(subIconBox, QStringLiteral("ImageCombo"));
  SetControlType(directoryTree, QStringLiteral("DirListBox"));
  Flattener(this, FlatWindow::AddingWizard, core_.options.FLATTENCONTROLS);

  // Loading the window.
  loading_ = true;
  tabs->setCurrentIndex(0);
  // The first tab is already current after build(), so setCurrentIndex(0) emits no currentChanged
  // and the page has to be shown explicitly.
  ShowTabPage();
  fillIconLists();
  LoadWizardSettings();
  // This follows the loading because the stored choice may have ticked subDataOption. With no
  // folder to add below, the root option wins and the other is greyed.
  if (ActiveFolderCount(core_) <= 0) {
    rootOption->setChecked(true);
    subDataOption->setEnabled(false);
  }
  loading_ = false;
  adjustSize();
}

CdWizard::~CdWizard() = default;

// Creates and connects the controls and fills the device list, but leaves driveRoot_ empty. Most
// controls are created without a parent; the layout or stack that takes them in gives them one,
// and with it an owner.
void CdWizard::build() {
  // Two columns, so that the window stays low enough for a laptop screen:
  // the options and the target at the left, the source with its directory
  // list and the information at the right.
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  top->addLayout(columns, 1);

  tabs = new QTabBar(this);
  tabs->addTab(QStringLiteral("General Options"));
  tabs->addTab(QStringLiteral("Enhanced Options"));
  left->addWidget(tabs);
  pages_ = new QStackedWidget(this);
  left->addWidget(pages_);

  // Page "General Options".
  generalPage = new QWidget;
  {
    auto* v = new QVBoxLayout(generalPage);
    auto* pat = new QGroupBox(QStringLiteral("Search-pattern:"));
    auto* pg = new QGridLayout(pat);
    patternOnly = new QCheckBox(QStringLiteral("Only add files that match this pattern:"));
    patternEdit = new QLineEdit;
    audioPatternButton = new QPushButton(QStringLiteral("Set pattern to audio-files only."));
    MakeFlatButton(audioPatternButton);
    pg->addWidget(patternOnly, 0, 0, 1, 2);
    pg->addWidget(patternEdit, 1, 0);
    pg->addWidget(audioPatternButton, 1, 1);
    v->addWidget(pat);

    auto* gen = new QGroupBox(QStringLiteral("General Options:"));
    auto* gg = new QGridLayout(gen);
    parentalFolder = new QCheckBox(QStringLiteral("Create a new-parental-folder"));
    parentalNameLabel = new QLabel(QStringLiteral("Root-folder name:"));
    parentalName = new QLineEdit;
    autoName = new QCheckBox(QStringLiteral("Auto-retrieve from device/dir"));
    realFolders = new QCheckBox(QStringLiteral("Create real ZUV-folders for each directory scanned"));
    autoDetag = new QCheckBox(QStringLiteral("Auto-detag audio-files"));
    gg->addWidget(parentalFolder, 0, 0, 1, 2);
    gg->addWidget(parentalNameLabel, 1, 0);
    gg->addWidget(parentalName, 1, 1);
    gg->addWidget(autoName, 2, 1);
    gg->addWidget(realFolders, 3, 0, 1, 2);
    gg->addWidget(autoDetag, 4, 0, 1, 2);
    v->addWidget(gen);
    v->addStretch();
  }
  pages_->addWidget(generalPage);

  // Page "Enhanced Options".
  enhancedPage = new QWidget;
  {
    auto* v = new QVBoxLayout(enhancedPage);
    auto* opts = new QGroupBox(QStringLiteral("Options:"));
    auto* og = new QGridLayout(opts);
    ownDescriptionOption = new QRadioButton(QStringLiteral("Set folder-description to the following text:"));
    descriptionEdit = new QLineEdit;
    directoryNameOption = new QRadioButton(QStringLiteral("Set folder-description to real directory-name"));
    og->addWidget(ownDescriptionOption, 0, 0);
    og->addWidget(descriptionEdit, 1, 0);
    og->addWidget(directoryNameOption, 2, 0);
    v->addWidget(opts);

    auto* icons = new QGroupBox(QStringLiteral("Icons:"));
    auto* ig = new QGridLayout(icons);
    topIconBox = new QComboBox;
    subIconBox = new QComboBox;
    ig->addWidget(new QLabel(QStringLiteral("Top-level-icon (for the root-folder):")), 0, 0);
    ig->addWidget(topIconBox, 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("Sub-level-icon (for all sub-folders):")), 1, 0);
    ig->addWidget(subIconBox, 1, 1);
    v->addWidget(icons);
    v->addStretch();
  }
  pages_->addWidget(enhancedPage);

  // The frames below the pages.
  auto* source = new QGroupBox(QStringLiteral("Source-Selection:"));
  {
    auto* sg = new QGridLayout(source);
    driveBox = new QComboBox;
    subDirsOnly = new QCheckBox(QStringLiteral("Add selected sub-directories only:"));
    directoryTree = new QTreeView;
    // The view does not own its model, so the dialog is made its parent. setModel() installs a new
    // selection model, so the currentChanged connection below must come after it.
    dirModel_ = new DirectoryTreeModel(this);
    directoryTree->setModel(dirModel_);
    directoryTree->header()->hide();
    directoryTree->setMinimumHeight(140);
    sg->addWidget(new QLabel(QStringLiteral("Device:")), 0, 0);
    sg->addWidget(driveBox, 0, 1);
    sg->addWidget(subDirsOnly, 1, 0, 1, 2);
    sg->addWidget(directoryTree, 2, 0, 1, 2);
    // The directory list takes the height there is; without it the room
    // stays below the check box.
    sg->setRowStretch(2, 1);
    sg->setColumnStretch(1, 1);
  }
  right->addWidget(source, 1);

  auto* target = new QGroupBox(QStringLiteral("Target-Selection:"));
  {
    auto* tv = new QVBoxLayout(target);
    rootOption = new QRadioButton(QStringLiteral("Add as root-folder"));
    subDataOption = new QRadioButton(QStringLiteral("Add as sub-data of the selected ZUV-folder"));
    tv->addWidget(rootOption);
    tv->addWidget(subDataOption);
  }
  left->addWidget(target);

  auto* info = new QGroupBox(QStringLiteral("Info:"));
  {
    auto* iv = new QVBoxLayout(info);
    for (const QString& t :
         {QStringLiteral("This Wizard allows you to add an entire device or directory-tree to your ZUV. It also uses "
                         "ID3-Detagging and all other File-Scanning methods so that you can index your whole CD-Rom "
                         "with one click."),
          QStringLiteral("Please make sure that all options are correct and click on \"Add to ZUV\" to see the "
                         "magic...")}) {
      auto* l = new QLabel(t);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap(true);
      iv->addWidget(l);
    }
  }
  right->addWidget(info);

  auto* bottom = new QHBoxLayout;
  saveSettings = new QCheckBox(QStringLiteral("Save settings on exit"));
  addButton = new QPushButton(QStringLiteral("Add to ZUV"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"));
  bottom->addWidget(saveSettings);
  bottom->addStretch();
  bottom->addWidget(addButton);
  bottom->addWidget(cancelButton);
  top->addLayout(bottom);

  // The radio pairs are independent of each other.
  for (const auto& pair : {std::pair{subDataOption, rootOption}, std::pair{ownDescriptionOption, directoryNameOption}}) {
    auto* g = new QButtonGroup(this);
    g->addButton(pair.first);
    g->addButton(pair.second);
  }

  // The check boxes and radio buttons are connected through clicked, which fires for the user's
  // actions but not for setChecked(). Code that sets a box itself has to call the matching
  // handler, as LoadWizardSettings() does.
  connect(tabs, &QTabBar::currentChanged, this, [this] { ShowTabPage(); });
  connect(subDirsOnly, &QCheckBox::clicked, this, [this] { onSubDirsOnlyToggled(); });
  connect(autoName, &QCheckBox::clicked, this, [this] { onAutoNameToggled(); });
  connect(parentalFolder, &QCheckBox::clicked, this, [this] { onParentalFolderToggled(); });
  connect(patternOnly, &QCheckBox::clicked, this, [this] { onPatternOnlyToggled(); });
  connect(ownDescriptionOption, &QRadioButton::clicked, this, [this] { onOwnDescriptionChosen(); });
  connect(directoryNameOption, &QRadioButton::clicked, this, [this] { onDirectoryNameChosen(); });
  connect(audioPatternButton, &QPushButton::clicked, this, [this] { setAudioPattern(); });
  // textChanged also fires for setText(), so a name written by the program unticks autoName too.
  // AutoFolderName() and LoadWizardSettings() order their steps around this.
  connect(parentalName, &QLineEdit::textChanged, this, [this] { onParentalNameEdited(); });
  connect(parentalName, &QLineEdit::editingFinished, this, [this] { validateParentalName(); });
  connect(patternEdit, &QLineEdit::editingFinished, this, [this] { ApplyFilePattern(); });
  // activated fires for a choice by the user and not for setCurrentIndex(), so selectDrive() can
  // move the box without running onDriveChosen().
  connect(driveBox, qOverload<int>(&QComboBox::activated), this, [this] { onDriveChosen(); });
  connect(directoryTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AutoFolderName(); });
  connect(addButton, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Add to ZUV\""), [this] { addToCatalog(); }));
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelWizard(); });

  // The drive list.
  drives_ = env_.drives();
  for (const Drive& d : drives_) {
    // The text is for display, for example "/media/cd [MUSIC]"; the bare root goes in as item
    // data, which selectDrive() and onDriveChosen() use. The two-argument arg() fills both markers
    // in one pass, so a "%2" inside the root stays as it is.
    const QString text = d.label.isEmpty() ? d.root : QStringLiteral("%1 [%2]").arg(d.root, d.label);
    driveBox->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon), text, d.root);
  }
  QString current = env_.currentDrive;
  if (current.isEmpty()) current = DriveOfPath(drives_, QDir::currentPath());
  // A root that is not in the list falls back to the first entry. Only the box moves here:
  // driveRoot_ stays empty until LoadWizardSettings() calls onDriveChosen().
  if (!selectDrive(current) && !drives_.isEmpty()) selectDrive(drives_.first().root);
}

// --- settings, names and pattern ---------------------------------------------------

void CdWizard::fillIconLists() {
  // Rows follow the order of FolderTypes, and row plus 1 is the position kept in the settings, so
  // reordering that table changes what stored values mean.
  for (QComboBox* combo : {topIconBox, subIconBox}) {
    combo->clear();
    for (const FolderType& t : FolderTypes) combo->addItem(folderTypeIcon(t.image), QString::fromUtf8(t.name));
  }
}

// Later steps build on earlier ones: the device comes before the directory, because setDirPath()
// refuses paths outside the current device, and both come before the name that may be proposed
// from them.
void CdWizard::LoadWizardSettings() {
  namespace k = keys;
  namespace d = defaults;
  topIconBox->setCurrentIndex(iconPosition(core_.ReadIni(k::DEFAULTTOPLEVELFOLDER, d::DEFAULTTOPLEVELFOLDER), 5) - 1);
  subIconBox->setCurrentIndex(iconPosition(core_.ReadIni(k::DEFAULTLOWLEVELFOLDER, d::DEFAULTLOWLEVELFOLDER), 1) - 1);
  patternEdit->setText(core_.ReadIni(k::ADDWIZTHEADDPATTERN, d::ADDWIZTHEADDPATTERN).toString());
  patternOnly->setChecked(core_.ReadIni(k::ADDWIZONLYADDPATTERN, d::ADDWIZONLYADDPATTERN).isYes());
  onPatternOnlyToggled();
  descriptionEdit->setText(core_.ReadIni(k::ADDWIZTHEOWNDESCRIPTION, d::ADDWIZTHEOWNDESCRIPTION).toString());
  if (core_.ReadIni(k::ADDWIZUSEOWNDESCRIPTION, d::ADDWIZUSEOWNDESCRIPTION).isYes()) {
    ownDescriptionOption->setChecked(true);
    onOwnDescriptionChosen();
  } else {
    directoryNameOption->setChecked(true);
    onDirectoryNameChosen();
  }
  // From here on a stored value that no longer fits is passed over.
  const QString drive = core_.ReadIni(k::ADDWIZLASTDRIVEADDED, driveText()).toString();
  // On the first load driveText() is still empty, so without a stored device selectDrive() finds
  // nothing and the box keeps what build() selected. onDriveChosen() then puts the box's device in
  // force.
  selectDrive(drive);
  onDriveChosen();
  // With nothing stored, the current path is its own default. A directory that has gone or lies on
  // another device makes setDirPath() return false, and the selection stays as it is.
  const QString dir = core_.ReadIni(k::ADDWIZLASTSUBDIR, dirPath()).toString();
  setDirPath(dir);
  AutoFolderName();
  subDirsOnly->setChecked(core_.ReadIni(k::ADDWIZSUBDIRS, d::ADDWIZSUBDIRS).isYes());
  onSubDirsOnlyToggled();
  if (core_.ReadIni(k::ADDWIZADDASSUBDATA, d::ADDWIZADDASSUBDATA).isYes()) subDataOption->setChecked(true);
  else rootOption->setChecked(true);
  // The name is set before autoName, because a change of the text unticks that box. If the box is
  // then ticked, onAutoNameToggled() replaces the stored name with one proposed for the current
  // device or directory.
  parentalName->setText(core_.ReadIni(k::ADDWIZLASTPARENTAL, d::ADDWIZLASTPARENTAL).toString());
  autoName->setChecked(core_.ReadIni(k::ADDWIZAUTOGETNAME, d::ADDWIZAUTOGETNAME).isYes());
  onAutoNameToggled();
  parentalFolder->setChecked(core_.ReadIni(k::ADDWIZMAKEPARENTAL, d::ADDWIZMAKEPARENTAL).isYes());
  onParentalFolderToggled();
  realFolders->setChecked(core_.ReadIni(k::ADDWIZMAKEREALFOLDERS, d::ADDWIZMAKEREALFOLDERS).isYes());
  autoDetag->setChecked(core_.ReadIni(k::ADDWIZAUTODETAG, d::ADDWIZAUTODETAG).isYes());
  saveSettings->setChecked(core_.ReadIni(k::ADDWIZSAVEMYSETTINGS, d::ADDWIZSAVEMYSETTINGS).isYes());
}

void CdWizard::SaveWizardSettings() {
  namespace k = keys;
  QString firstError;
  // Writing goes on after a failure and the first reason is kept, so a failing settings file
  // brings one message instead of one for each key.
  auto write = [&](const char* key, const QString& value) {
    QString why;
    if (!core_.WriteIni(QLatin1String(key), value, &why) && firstError.isEmpty()) firstError = why;
  };
  // With the box unticked, the earlier stored values stay untouched. Icon rows are written from 1,
  // row 4 as 5, to match iconPosition().
  if (saveSettings->isChecked()) {
    write(k::DEFAULTTOPLEVELFOLDER, QString::number(topIconBox->currentIndex() + 1));
    write(k::DEFAULTLOWLEVELFOLDER, QString::number(subIconBox->currentIndex() + 1));
    write(k::ADDWIZONLYADDPATTERN, yesNo(patternOnly->isChecked()));
    write(k::ADDWIZTHEADDPATTERN, patternEdit->text());
    write(k::ADDWIZUSEOWNDESCRIPTION, yesNo(ownDescriptionOption->isChecked()));
    write(k::ADDWIZTHEOWNDESCRIPTION, descriptionEdit->text());
    write(k::ADDWIZLASTDRIVEADDED, driveText());
    write(k::ADDWIZSUBDIRS, yesNo(subDirsOnly->isChecked()));
    write(k::ADDWIZLASTSUBDIR, dirPath());
    write(k::ADDWIZADDASSUBDATA, yesNo(subDataOption->isChecked()));
    write(k::ADDWIZMAKEPARENTAL, yesNo(parentalFolder->isChecked()));
    write(k::ADDWIZLASTPARENTAL, parentalName->text());
    write(k::ADDWIZAUTOGETNAME, yesNo(autoName->isChecked()));
    write(k::ADDWIZMAKEREALFOLDERS, yesNo(realFolders->isChecked()));
    write(k::ADDWIZAUTODETAG, yesNo(autoDetag->isChecked()));
  }
  write(k::ADDWIZSAVEMYSETTINGS, yesNo(saveSettings->isChecked()));
  if (!firstError.isEmpty())
    core_.prompter().tell(kErrorDot, QStringLiteral("The wizard's settings could not be saved: ") + firstError,
                          MsgIcon::Exclamation);
}

void CdWizard::AutoFolderName() {
  Drive drive{driveText(), QString()};
  for (const Drive& d : drives_)
    if (d.root == drive.root) drive = d;
  const QString name = ProposedFolderName(subDirsOnly->isChecked(), dirPath(), drive);
  if (autoName->isChecked()) {
    parentalName->setText(name);  // unticks the box through the name's change handler
    // setChecked() does not emit clicked, so ticking the box again does not call
    // onAutoNameToggled() and loop back here.
    autoName->setChecked(true);
  }
}

void CdWizard::ApplyFilePattern() {
  QString text = patternEdit->text();
  // The zuv:: prefix is needed because the member of the same name hides the free function. The
  // call may replace text, and the box is then rewritten to match.
  pattern_ = zuv::ApplyFilePattern(patternOnly->isChecked(), text, core_.prompter());
  if (text != patternEdit->text()) patternEdit->setText(text);
}

void CdWizard::ShowTabPage() { pages_->setCurrentWidget(tabs->currentIndex() == 0 ? generalPage : enhancedPage); }

// --- drive and directory lists ------------------------------------------------------

QString CdWizard::driveText() const { return driveRoot_; }

QString CdWizard::dirPath() const {
  const QModelIndex i = directoryTree->currentIndex();
  return i.isValid() ? dirModel_->filePath(i) : driveRoot_;
}

ScanPath CdWizard::dirScanPath() const {
  const QModelIndex i = directoryTree->currentIndex();
  return i.isValid() ? dirModel_->scanPath(i) : ScanPath::fromText(driveRoot_);
}

// Selects path in the tree if it is an existing directory on the current device and known to the
// model; otherwise returns false and leaves the selection alone.
bool CdWizard::setDirPath(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
  // The closing slash keeps sibling names apart: with the device /mnt/cd, /mnt/cd/music passes but
  // /mnt/cdrom does not. The root itself has no such slash after cleaning, so it is compared
  // separately.
  const QString root = driveRoot_.endsWith(u'/') ? driveRoot_ : driveRoot_ + u'/';
  const QString clean = QDir::cleanPath(path);
  if (clean != QDir::cleanPath(driveRoot_) && !clean.startsWith(root)) return false;
  const QModelIndex i = dirModel_->index(clean);
  if (!i.isValid()) return false;
  directoryTree->setCurrentIndex(i);
  directoryTree->scrollTo(i);
  return true;
}

void CdWizard::setDriveRoot(const QString& root) {
  // driveRoot_ is assigned first, because clearing the current index can run AutoFolderName(),
  // which reads it. With no current index, dirPath() returns the new root.
  driveRoot_ = root;
  dirModel_->setRootPath(root);
  directoryTree->setRootIndex(QModelIndex());
  directoryTree->setCurrentIndex(QModelIndex());
}

bool CdWizard::selectDrive(const QString& root) {
  const int i = driveBox->findData(root);
  if (i < 0) return false;
  driveBox->setCurrentIndex(i);
  return true;
}

void CdWizard::onDriveChosen() {
  // Both are read before anything changes: setDriveRoot() clears the selection, so the old
  // directory could not be asked for afterwards.
  const QString savedDrive = driveRoot_;
  const QString savedDir = dirPath();
  const QString wanted = driveBox->currentData().toString();
  const QFileInfo fi(wanted);
  if (wanted.isEmpty() || !fi.isDir() || !fi.isReadable() || !QDir(wanted).isReadable()) {
    core_.prompter().tell(kErrorDot, QStringLiteral("Error while accessing device."), MsgIcon::Exclamation);
    // There is a way back only if another device was in force. During the first load savedDrive is
    // empty, and when the current device itself has become unreadable it equals wanted; both cases
    // end after the message.
    if (!savedDrive.isEmpty() && savedDrive != wanted) {
      selectDrive(savedDrive);
      setDriveRoot(savedDrive);
      setDirPath(savedDir);
    }
    return;
  }
  // Choosing the device that is already listed skips this, so the selected directory survives.
  if (wanted != driveRoot_ || dirModel_->rootPath() != wanted) setDriveRoot(wanted);
  AutoFolderName();
}

// --- check boxes, options and buttons -----------------------------------------------

void CdWizard::onSubDirsOnlyToggled() {
  directoryTree->setEnabled(subDirsOnly->isChecked());
  directoryTree->setVisible(subDirsOnly->isChecked());
  AutoFolderName();
}

void CdWizard::onAutoNameToggled() {
  if (autoName->isChecked()) AutoFolderName();
}

void CdWizard::onParentalFolderToggled() {
  // Greying autoName leaves its tick as it is, so AutoFolderName() goes on updating the name while
  // the box is disabled.
  const bool on = parentalFolder->isChecked();
  parentalNameLabel->setEnabled(on);
  parentalName->setEnabled(on);
  autoName->setEnabled(on);
}

void CdWizard::onPatternOnlyToggled() {
  patternEdit->setEnabled(patternOnly->isChecked());
  audioPatternButton->setEnabled(patternOnly->isChecked());
}

void CdWizard::onOwnDescriptionChosen() { descriptionEdit->setEnabled(true); }
void CdWizard::onDirectoryNameChosen() { descriptionEdit->setEnabled(false); }

// setText() does not fire editingFinished, so pattern_ is unchanged until ApplyFilePattern() runs.
// A run takes its pattern from the box, through runOptions().
void CdWizard::setAudioPattern() { patternEdit->setText(QString::fromLatin1(kAudioFilePattern)); }

void CdWizard::onParentalNameEdited() { autoName->setChecked(false); }

void CdWizard::validateParentalName() {
  const QString checked = CheckFolderName(parentalName->text(), core_.prompter());
  if (checked != parentalName->text()) parentalName->setText(checked);
}

TreeAddOptions CdWizard::runOptions() const {
  // Texts are copied even where their option is off, such as the pattern with patternOnly
  // unticked; the flag beside each tells the run whether it is wanted.
  TreeAddOptions o;
  o.makeParental = parentalFolder->isChecked();
  o.parentalName = parentalName->text();
  o.addAsSubData = subDataOption->isChecked();
  o.realFolders = realFolders->isChecked();
  o.autoDetag = autoDetag->isChecked();
  o.useOwnDescription = ownDescriptionOption->isChecked();
  o.ownDescription = descriptionEdit->text();
  o.topLevelImage = FolderTypeImage(topIconBox->currentIndex() + 1);
  o.subLevelImage = FolderTypeImage(subIconBox->currentIndex() + 1);
  o.onlyPattern = patternOnly->isChecked();
  o.pattern = patternEdit->text();
  return o;
}

void CdWizard::addToCatalog() {
  // The name matters only when a parental folder is to be made. CheckParentalName() may alter it,
  // so the box is updated even when the check fails and the wizard stays open.
  if (parentalFolder->isChecked()) {
    QString name = parentalName->text();
    const bool ok = CheckParentalName(name, core_.prompter());
    if (name != parentalName->text()) parentalName->setText(name);
    if (!ok) return;
  }
  // The directory by its bytes: its name need not be valid text.
  ScanPath start = subDirsOnly->isChecked() ? dirScanPath() : ScanPath::fromText(driveText());
  // The path is empty when no device is in force, and then there is nothing to scan.
  if (start.text.isEmpty()) {
    core_.prompter().tell(kErrorDot, QStringLiteral("Error while accessing device."), MsgIcon::Exclamation);
    return;
  }
  // A whole device is passed with a closing slash, /media/cd becoming /media/cd/; a root that
  // already ends in one, such as /, stays as it is.
  if (!subDirsOnly->isChecked() && !start.text.endsWith(u'/')) start = ScanPath::fromText(start.text + u'/');

  // Override cursors form a stack, so this needs its matching restore, made before accept() can
  // bring up a message about the settings.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TreeAdder run(core_, runOptions(), env_.scanner);
  run.refresh = [this] { RefreshActiveDocument(core_); };
  const bool done = run.AddTree(start);
  run.KillTempFiles();
  QApplication::restoreOverrideCursor();
  // An unusable pattern was reported and replaced by the run.
  if (run.options().pattern != patternEdit->text()) patternEdit->setText(run.options().pattern);
  // A run refused before it began leaves the wizard open to change the choice.
  if (done) accept();
}

void CdWizard::cancelWizard() { reject(); }

// QDialog routes accept() and reject() here, and Esc and the close button by way of reject(). The
// boxes are saved as they stand now, which is why addToCatalog() copies a replaced pattern into
// its box before accepting.
void CdWizard::done(int result) {
  if (!saved_) {
    // Set before saving, so that another done() arriving while a failure message is open does not
    // write again.
    saved_ = true;
    SaveWizardSettings();
  }
  QDialog::done(result);
}

}  // namespace zuv
