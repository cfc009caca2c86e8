#include "cdwizard.h"

#include "directorytreemodel.h"

#include "activedocument.h"
#include "flatlook.h"
#include "adding/foldertypes.h"

#include "catalog/catalog.h"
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
  const qint64 p = v.toInt();
  return p >= 1 && p <= kFolderTypeCount ? int(p) : def;
}

}  // namespace

CdWizard::CdWizard(Core& core, QWidget* parent, Environment env) : QDialog(parent), core_(core), env_(std::move(env)) {
  if (!env_.scanner) env_.scanner = DefaultFileScanner();
  if (!env_.drives) env_.drives = MountedDrives;
  setWindowTitle(QStringLiteral("ZUV-Tree-Adding-Wizard"));
  setObjectName(QStringLiteral("cdwizard"));
  build();
  SetControlType(Drive1, QStringLiteral("DriveListBox"));
  SetControlType(ImageCombo1, QStringLiteral("ImageCombo"));
  SetControlType(ImageCombo2, QStringLiteral("ImageCombo"));
  SetControlType(Dir1, QStringLiteral("DirListBox"));
  Flattener(this, FlatWindow::AddingWizard, core_.options.FLATTENCONTROLS);

  // Loading the window.
  loading_ = true;
  TabStrip1->setCurrentIndex(0);
  ShowTabPage();
  iconloading();
  LoadWizardSettings();
  if (ActiveFolderCount(core_) <= 0) {
    Option2->setChecked(true);
    Option1->setEnabled(false);
  }
  loading_ = false;
  adjustSize();
}

CdWizard::~CdWizard() = default;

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

  TabStrip1 = new QTabBar(this);
  TabStrip1->addTab(QStringLiteral("General Options"));
  TabStrip1->addTab(QStringLiteral("Enhanced Options"));
  left->addWidget(TabStrip1);
  pages_ = new QStackedWidget(this);
  left->addWidget(pages_);

  // Page "General Options".
  Picture1 = new QWidget;
  {
    auto* v = new QVBoxLayout(Picture1);
    auto* pat = new QGroupBox(QStringLiteral("Search-pattern:"));
    auto* pg = new QGridLayout(pat);
    Check7 = new QCheckBox(QStringLiteral("Only add files that match this pattern:"));
    Text2 = new QLineEdit;
    FlatBttn1 = new QPushButton(QStringLiteral("Set pattern to audio-files only."));
    MakeFlatButton(FlatBttn1);
    pg->addWidget(Check7, 0, 0, 1, 2);
    pg->addWidget(Text2, 1, 0);
    pg->addWidget(FlatBttn1, 1, 1);
    v->addWidget(pat);

    auto* gen = new QGroupBox(QStringLiteral("General Options:"));
    auto* gg = new QGridLayout(gen);
    Check6 = new QCheckBox(QStringLiteral("Create a new-parental-folder"));
    Label2 = new QLabel(QStringLiteral("Root-folder name:"));
    Text1 = new QLineEdit;
    Check5 = new QCheckBox(QStringLiteral("Auto-retrieve from device/dir"));
    Check3 = new QCheckBox(QStringLiteral("Create real ZUV-folders for each directory scanned"));
    Check2 = new QCheckBox(QStringLiteral("Auto-detag audio-files"));
    gg->addWidget(Check6, 0, 0, 1, 2);
    gg->addWidget(Label2, 1, 0);
    gg->addWidget(Text1, 1, 1);
    gg->addWidget(Check5, 2, 1);
    gg->addWidget(Check3, 3, 0, 1, 2);
    gg->addWidget(Check2, 4, 0, 1, 2);
    v->addWidget(gen);
    v->addStretch();
  }
  pages_->addWidget(Picture1);

  // Page "Enhanced Options".
  Picture2 = new QWidget;
  {
    auto* v = new QVBoxLayout(Picture2);
    auto* opts = new QGroupBox(QStringLiteral("Options:"));
    auto* og = new QGridLayout(opts);
    Option3 = new QRadioButton(QStringLiteral("Set folder-description to the following text:"));
    Text3 = new QLineEdit;
    Option4 = new QRadioButton(QStringLiteral("Set folder-description to real directory-name"));
    og->addWidget(Option3, 0, 0);
    og->addWidget(Text3, 1, 0);
    og->addWidget(Option4, 2, 0);
    v->addWidget(opts);

    auto* icons = new QGroupBox(QStringLiteral("Icons:"));
    auto* ig = new QGridLayout(icons);
    ImageCombo1 = new QComboBox;
    ImageCombo2 = new QComboBox;
    ig->addWidget(new QLabel(QStringLiteral("Top-level-icon (for the root-folder):")), 0, 0);
    ig->addWidget(ImageCombo1, 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("Sub-level-icon (for all sub-folders):")), 1, 0);
    ig->addWidget(ImageCombo2, 1, 1);
    v->addWidget(icons);
    v->addStretch();
  }
  pages_->addWidget(Picture2);

  // The frames below the pages.
  auto* source = new QGroupBox(QStringLiteral("Source-Selection:"));
  {
    auto* sg = new QGridLayout(source);
    Drive1 = new QComboBox;
    Check1 = new QCheckBox(QStringLiteral("Add selected sub-directories only:"));
    Dir1 = new QTreeView;
    dirModel_ = new DirectoryTreeModel(this);
    Dir1->setModel(dirModel_);
    Dir1->header()->hide();
    Dir1->setMinimumHeight(140);
    sg->addWidget(new QLabel(QStringLiteral("Device:")), 0, 0);
    sg->addWidget(Drive1, 0, 1);
    sg->addWidget(Check1, 1, 0, 1, 2);
    sg->addWidget(Dir1, 2, 0, 1, 2);
    // The directory list takes the height there is; without it the room
    // stays below the check box.
    sg->setRowStretch(2, 1);
    sg->setColumnStretch(1, 1);
  }
  right->addWidget(source, 1);

  auto* target = new QGroupBox(QStringLiteral("Target-Selection:"));
  {
    auto* tv = new QVBoxLayout(target);
    Option2 = new QRadioButton(QStringLiteral("Add as root-folder"));
    Option1 = new QRadioButton(QStringLiteral("Add as sub-data of the selected ZUV-folder"));
    tv->addWidget(Option2);
    tv->addWidget(Option1);
  }
  left->addWidget(target);

  auto* info = new QGroupBox(QStringLiteral("Info:"));
  {
    auto* iv = new QVBoxLayout(info);
    for (const QString& t :
         {QStringLiteral("This Wizard allows you to add an entire device or directory-tree to your ZUV. It also uses "
                         "ID3-Detagging and all other File-Scanning methods so that you can index your whole CD-Rom "
                         "with one click."),
          QStringLiteral("Please make sure that all options are correct and click on \"Add Device\" to see the "
                         "magic...")}) {
      auto* l = new QLabel(t);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap(true);
      iv->addWidget(l);
    }
  }
  right->addWidget(info);

  auto* bottom = new QHBoxLayout;
  Check4 = new QCheckBox(QStringLiteral("Save settings on exit"));
  command2 = new QPushButton(QStringLiteral("Add to ZUV"));
  command1 = new QPushButton(QStringLiteral("Cancel"));
  bottom->addWidget(Check4);
  bottom->addStretch();
  bottom->addWidget(command2);
  bottom->addWidget(command1);
  top->addLayout(bottom);

  // The radio pairs are independent of each other.
  for (const auto& pair : {std::pair{Option1, Option2}, std::pair{Option3, Option4}}) {
    auto* g = new QButtonGroup(this);
    g->addButton(pair.first);
    g->addButton(pair.second);
  }

  connect(TabStrip1, &QTabBar::currentChanged, this, [this] { ShowTabPage(); });
  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  connect(Check5, &QCheckBox::clicked, this, [this] { Check5_Click(); });
  connect(Check6, &QCheckBox::clicked, this, [this] { Check6_Click(); });
  connect(Check7, &QCheckBox::clicked, this, [this] { Check7_Click(); });
  connect(Option3, &QRadioButton::clicked, this, [this] { Option3_Click(); });
  connect(Option4, &QRadioButton::clicked, this, [this] { Option4_Click(); });
  connect(FlatBttn1, &QPushButton::clicked, this, [this] { FlatBttn1_Click(); });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Text1, &QLineEdit::editingFinished, this, [this] { Text1_LostFocus(); });
  connect(Text2, &QLineEdit::editingFinished, this, [this] { Text2_LostFocus(); });
  connect(Drive1, qOverload<int>(&QComboBox::activated), this, [this] { Drive1_Change(); });
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Dir1_Change(); });
  connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
  connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });

  // The drive list.
  drives_ = env_.drives();
  for (const Drive& d : drives_) {
    const QString text = d.label.isEmpty() ? d.root : QStringLiteral("%1 [%2]").arg(d.root, d.label);
    Drive1->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon), text, d.root);
  }
  QString current = env_.currentDrive;
  if (current.isEmpty()) current = DriveOfPath(drives_, QDir::currentPath());
  if (!selectDrive(current) && !drives_.isEmpty()) selectDrive(drives_.first().root);
}

// --- public procedures ---------------------------------------------------------

void CdWizard::iconloading() {
  for (QComboBox* combo : {ImageCombo1, ImageCombo2}) {
    combo->clear();
    for (const FolderType& t : FolderTypes) combo->addItem(folderTypeIcon(t.image), QString::fromUtf8(t.name));
  }
}

void CdWizard::LoadWizardSettings() {
  namespace k = keys;
  namespace d = defaults;
  ImageCombo1->setCurrentIndex(iconPosition(core_.ReadIni(k::DEFAULTTOPLEVELFOLDER, d::DEFAULTTOPLEVELFOLDER), 5) - 1);
  ImageCombo2->setCurrentIndex(iconPosition(core_.ReadIni(k::DEFAULTLOWLEVELFOLDER, d::DEFAULTLOWLEVELFOLDER), 1) - 1);
  Text2->setText(core_.ReadIni(k::ADDWIZTHEADDPATTERN, d::ADDWIZTHEADDPATTERN).toString());
  Check7->setChecked(core_.ReadIni(k::ADDWIZONLYADDPATTERN, d::ADDWIZONLYADDPATTERN).isYes());
  Check7_Click();
  Text3->setText(core_.ReadIni(k::ADDWIZTHEOWNDESCRIPTION, d::ADDWIZTHEOWNDESCRIPTION).toString());
  if (core_.ReadIni(k::ADDWIZUSEOWNDESCRIPTION, d::ADDWIZUSEOWNDESCRIPTION).isYes()) {
    Option3->setChecked(true);
    Option3_Click();
  } else {
    Option4->setChecked(true);
    Option4_Click();
  }
  // From here on a stored value that no longer fits is passed over.
  const QString drive = core_.ReadIni(k::ADDWIZLASTDRIVEADDED, driveText()).toString();
  selectDrive(drive);
  Drive1_Change();
  const QString dir = core_.ReadIni(k::ADDWIZLASTSUBDIR, dirPath()).toString();
  setDirPath(dir);
  Dir1_Change();
  Check1->setChecked(core_.ReadIni(k::ADDWIZSUBDIRS, d::ADDWIZSUBDIRS).isYes());
  Check1_Click();
  if (core_.ReadIni(k::ADDWIZADDASSUBDATA, d::ADDWIZADDASSUBDATA).isYes()) Option1->setChecked(true);
  else Option2->setChecked(true);
  Text1->setText(core_.ReadIni(k::ADDWIZLASTPARENTAL, d::ADDWIZLASTPARENTAL).toString());
  Check5->setChecked(core_.ReadIni(k::ADDWIZAUTOGETNAME, d::ADDWIZAUTOGETNAME).isYes());
  Check5_Click();
  Check6->setChecked(core_.ReadIni(k::ADDWIZMAKEPARENTAL, d::ADDWIZMAKEPARENTAL).isYes());
  Check6_Click();
  Check3->setChecked(core_.ReadIni(k::ADDWIZMAKEREALFOLDERS, d::ADDWIZMAKEREALFOLDERS).isYes());
  Check2->setChecked(core_.ReadIni(k::ADDWIZAUTODETAG, d::ADDWIZAUTODETAG).isYes());
  Check4->setChecked(core_.ReadIni(k::ADDWIZSAVEMYSETTINGS, d::ADDWIZSAVEMYSETTINGS).isYes());
}

void CdWizard::SaveWizardSettings() {
  namespace k = keys;
  QString firstError;
  auto write = [&](const char* key, const QString& value) {
    QString why;
    if (!core_.WriteIni(QLatin1String(key), value, &why) && firstError.isEmpty()) firstError = why;
  };
  if (Check4->isChecked()) {
    write(k::DEFAULTTOPLEVELFOLDER, QString::number(ImageCombo1->currentIndex() + 1));
    write(k::DEFAULTLOWLEVELFOLDER, QString::number(ImageCombo2->currentIndex() + 1));
    write(k::ADDWIZONLYADDPATTERN, yesNo(Check7->isChecked()));
    write(k::ADDWIZTHEADDPATTERN, Text2->text());
    write(k::ADDWIZUSEOWNDESCRIPTION, yesNo(Option3->isChecked()));
    write(k::ADDWIZTHEOWNDESCRIPTION, Text3->text());
    write(k::ADDWIZLASTDRIVEADDED, driveText());
    write(k::ADDWIZSUBDIRS, yesNo(Check1->isChecked()));
    write(k::ADDWIZLASTSUBDIR, dirPath());
    write(k::ADDWIZADDASSUBDATA, yesNo(Option1->isChecked()));
    write(k::ADDWIZMAKEPARENTAL, yesNo(Check6->isChecked()));
    write(k::ADDWIZLASTPARENTAL, Text1->text());
    write(k::ADDWIZAUTOGETNAME, yesNo(Check5->isChecked()));
    write(k::ADDWIZMAKEREALFOLDERS, yesNo(Check3->isChecked()));
    write(k::ADDWIZAUTODETAG, yesNo(Check2->isChecked()));
  }
  write(k::ADDWIZSAVEMYSETTINGS, yesNo(Check4->isChecked()));
  if (!firstError.isEmpty())
    core_.prompter().tell(kErrorDot, QStringLiteral("The wizard's settings could not be saved: ") + firstError,
                          MsgIcon::Exclamation);
}

void CdWizard::AutoFolderName() {
  Drive drive{driveText(), QString()};
  for (const Drive& d : drives_)
    if (d.root == drive.root) drive = d;
  const QString name = ProposedFolderName(Check1->isChecked(), dirPath(), drive);
  if (Check5->isChecked()) {
    Text1->setText(name);  // unticks the box through the name's change handler
    Check5->setChecked(true);
  }
}

void CdWizard::ApplyFilePattern() {
  QString text = Text2->text();
  pattern_ = zuv::ApplyFilePattern(Check7->isChecked(), text, core_.prompter());
  if (text != Text2->text()) Text2->setText(text);
}

void CdWizard::ShowTabPage() { pages_->setCurrentWidget(TabStrip1->currentIndex() == 0 ? Picture1 : Picture2); }

// --- drive and directory lists ------------------------------------------------------

QString CdWizard::driveText() const { return driveRoot_; }

QString CdWizard::dirPath() const {
  const QModelIndex i = Dir1->currentIndex();
  return i.isValid() ? dirModel_->filePath(i) : driveRoot_;
}

ScanPath CdWizard::dirScanPath() const {
  const QModelIndex i = Dir1->currentIndex();
  return i.isValid() ? dirModel_->scanPath(i) : ScanPath::fromText(driveRoot_);
}

bool CdWizard::setDirPath(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
  const QString root = driveRoot_.endsWith(u'/') ? driveRoot_ : driveRoot_ + u'/';
  const QString clean = QDir::cleanPath(path);
  if (clean != QDir::cleanPath(driveRoot_) && !clean.startsWith(root)) return false;
  const QModelIndex i = dirModel_->index(clean);
  if (!i.isValid()) return false;
  Dir1->setCurrentIndex(i);
  Dir1->scrollTo(i);
  return true;
}

void CdWizard::setDriveRoot(const QString& root) {
  driveRoot_ = root;
  dirModel_->setRootPath(root);
  Dir1->setRootIndex(QModelIndex());
  Dir1->setCurrentIndex(QModelIndex());
}

bool CdWizard::selectDrive(const QString& root) {
  const int i = Drive1->findData(root);
  if (i < 0) return false;
  Drive1->setCurrentIndex(i);
  return true;
}

void CdWizard::Drive1_Change() {
  const QString savedDrive = driveRoot_;
  const QString savedDir = dirPath();
  const QString wanted = Drive1->currentData().toString();
  const QFileInfo fi(wanted);
  if (wanted.isEmpty() || !fi.isDir() || !fi.isReadable() || !QDir(wanted).isReadable()) {
    core_.prompter().tell(kErrorDot, QStringLiteral("Error while accessing device."), MsgIcon::Exclamation);
    if (!savedDrive.isEmpty() && savedDrive != wanted) {
      selectDrive(savedDrive);
      setDriveRoot(savedDrive);
      setDirPath(savedDir);
    }
    return;
  }
  if (wanted != driveRoot_ || dirModel_->rootPath() != wanted) setDriveRoot(wanted);
  AutoFolderName();
}

void CdWizard::Dir1_Change() { AutoFolderName(); }

// --- check boxes, options and buttons -----------------------------------------------

void CdWizard::Check1_Click() {
  Dir1->setEnabled(Check1->isChecked());
  Dir1->setVisible(Check1->isChecked());
  AutoFolderName();
}

void CdWizard::Check5_Click() {
  if (Check5->isChecked()) AutoFolderName();
}

void CdWizard::Check6_Click() {
  const bool on = Check6->isChecked();
  Label2->setEnabled(on);
  Text1->setEnabled(on);
  Check5->setEnabled(on);
}

void CdWizard::Check7_Click() {
  Text2->setEnabled(Check7->isChecked());
  FlatBttn1->setEnabled(Check7->isChecked());
}

void CdWizard::Option3_Click() { Text3->setEnabled(true); }
void CdWizard::Option4_Click() { Text3->setEnabled(false); }

void CdWizard::FlatBttn1_Click() { Text2->setText(QString::fromLatin1(kAudioFilePattern)); }

void CdWizard::Text1_Change() { Check5->setChecked(false); }

void CdWizard::Text1_LostFocus() {
  const QString checked = CheckFolderName(Text1->text(), core_.prompter());
  if (checked != Text1->text()) Text1->setText(checked);
}

void CdWizard::Text2_LostFocus() { ApplyFilePattern(); }

TreeAddOptions CdWizard::runOptions() const {
  TreeAddOptions o;
  o.makeParental = Check6->isChecked();
  o.parentalName = Text1->text();
  o.addAsSubData = Option1->isChecked();
  o.realFolders = Check3->isChecked();
  o.autoDetag = Check2->isChecked();
  o.useOwnDescription = Option3->isChecked();
  o.ownDescription = Text3->text();
  o.topLevelImage = FolderTypeImage(ImageCombo1->currentIndex() + 1);
  o.subLevelImage = FolderTypeImage(ImageCombo2->currentIndex() + 1);
  o.onlyPattern = Check7->isChecked();
  o.pattern = Text2->text();
  return o;
}

void CdWizard::command2_Click() {
  if (Check6->isChecked()) {
    QString name = Text1->text();
    const bool ok = CheckParentalName(name, core_.prompter());
    if (name != Text1->text()) Text1->setText(name);
    if (!ok) return;
  }
  // The directory by its bytes: its name need not be valid text.
  ScanPath start = Check1->isChecked() ? dirScanPath() : ScanPath::fromText(driveText());
  if (start.text.isEmpty()) {
    core_.prompter().tell(kErrorDot, QStringLiteral("Error while accessing device."), MsgIcon::Exclamation);
    return;
  }
  if (!Check1->isChecked() && !start.text.endsWith(u'/')) start = ScanPath::fromText(start.text + u'/');

  QApplication::setOverrideCursor(Qt::WaitCursor);
  TreeAdder run(core_, runOptions(), env_.scanner);
  run.refresh = [this] { RefreshActiveDocument(core_); };
  const bool done = run.AddTree(start);
  run.KillTempFiles();
  QApplication::restoreOverrideCursor();
  // An unusable pattern was reported and replaced by the run.
  if (run.options().pattern != Text2->text()) Text2->setText(run.options().pattern);
  // A run refused before it began leaves the wizard open to change the choice.
  if (done) accept();
}

void CdWizard::command1_Click() { reject(); }

void CdWizard::done(int result) {
  if (!saved_) {
    saved_ = true;
    SaveWizardSettings();
  }
  QDialog::done(result);
}

}  // namespace zuv
