#include "audiocdwizard.h"

#include "activedocument.h"
#include "flatlook.h"

#include "cddb.h"
#include "program/core.h"
#include "program/prompter.h"
#include "settings/options.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace zuv {
namespace {

constexpr int kTagRole = Qt::UserRole + 1;
// Track file names have two digits: a disc has at most 99 tracks.
constexpr int kMaxRows = 99;

QString sysfsModel(const QString& name) {
  QFile f(QStringLiteral("/sys/block/%1/device/model").arg(name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLocal8Bit(f.read(256)).simplified();
}

bool isBlockDevice(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

}  // namespace

QList<CdDevice> CdDevices() {
  QList<CdDevice> out;
  QDir dev(QStringLiteral("/dev"));
  QStringList names = dev.entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  // sr2 before sr10.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const QString& n : names) {
    const QString path = dev.filePath(n);
    if (!isBlockDevice(path)) continue;
    const QString model = sysfsModel(n);
    out.append({path, model.isEmpty() ? path : path + QStringLiteral(" [") + model + u']'});
  }
  return out;
}

AudioCdWizard::AudioCdWizard(Core& core, QWidget* parent, Environment env)
    : QDialog(parent), core_(core), env_(std::move(env)) {
  if (!env_.devices) env_.devices = CdDevices;
  setObjectName(QStringLiteral("addaudio"));
  setWindowTitle(QStringLiteral("CDDB Audio-CD-Adding-Wizard"));
  build();

  // Form_Load: an empty catalog can only take the CD as a new top-level folder.
  if (ActiveFolderCount(core_) <= 0) {
    Check1->setChecked(true);
    Check1->setEnabled(false);
    Option2->setChecked(true);
    Option1->setEnabled(false);
  }
  SetControlType(Drive1, QStringLiteral("DriveListBox"));
  Flattener(this, FlatWindow::AudioCd);
  LoadDefaultDrive();
}

AudioCdWizard::~AudioCdWizard() { idlePointer(); }

void AudioCdWizard::build() {
  auto* top = new QVBoxLayout(this);

  Frame2 = new QGroupBox(QStringLiteral("CDDB-Data:"));
  {
    auto* g = new QGridLayout(Frame2);
    Label1 = new QLabel(QStringLiteral("CD-Title:"));
    Text2 = new QLineEdit;
    Label1->setBuddy(Text2);
    ListView1 = new QTreeWidget;
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("Track #"), QStringLiteral("CDDB-Artist"), QStringLiteral("CDDB-Title")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 70);
    ListView1->setColumnWidth(1, 190);
    ListView1->setMinimumHeight(200);
    FlatBttn3 = new QPushButton(QStringLiteral("Switch artist && title"));
    FlatBttn4 = new QPushButton(QStringLiteral("Detag-various-artists"));
    FlatBttn4->setCheckable(true);
    FlatBttn4->setEnabled(false);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Text2, 0, 1, 1, 3);
    g->addWidget(ListView1, 1, 0, 1, 4);
    g->addWidget(FlatBttn3, 2, 2);
    g->addWidget(FlatBttn4, 2, 3);
    g->setColumnStretch(1, 1);
  }
  top->addWidget(Frame2, 1);

  Frame1 = new QGroupBox(QStringLiteral("Info && Options:"));
  {
    auto* g = new QGridLayout(Frame1);
    Label3 = new QLabel(QStringLiteral("Select the drive where your desired Audio-CD is located in:"));
    Drive1 = new QComboBox;
    Drive1->setMinimumContentsLength(24);
    Label3->setBuddy(Drive1);
    FlatBttn2 = new QPushButton(QStringLiteral("Get / Refresh CDDB-Data"));
    Label2 = new QLabel(QStringLiteral("CDDB is an online-database which allows you to retrieve information of your "
                                       "Audio-CD, like the Artist's name and the Album-/Song-Titles. "));
    Label2->setWordWrap(true);
    CDDB1 = new tunefetch::CDDB;
    g->addWidget(Label3, 0, 0, 1, 3);
    g->addWidget(Drive1, 1, 0, 1, 2);
    g->addWidget(FlatBttn2, 1, 2);
    g->addWidget(Label2, 2, 0, 1, 2);
    g->addWidget(CDDB1, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(1, 1);
  }
  top->addWidget(Frame1);

  Frame3 = new QGroupBox(QStringLiteral("Target-Selection:"));
  {
    auto* v = new QVBoxLayout(Frame3);
    Check1 = new QCheckBox(QStringLiteral("Create a new ZUV-folder for this CD"));
    Check1->setChecked(true);
    Option1 = new QRadioButton(QStringLiteral("Add as sub-data of the selected ZUV-folder"));
    Option2 = new QRadioButton(QStringLiteral("Add as root-folder"));
    Option1->setChecked(true);
    v->addWidget(Check1);
    v->addWidget(Option1);
    v->addWidget(Option2);
  }
  top->addWidget(Frame3);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FlatBttn1 = new QPushButton(QStringLiteral("Add to ZUV"));
  FlatBttn5 = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(FlatBttn1);
  buttons->addWidget(FlatBttn5);
  top->addLayout(buttons);
  for (QPushButton* b : {FlatBttn1, FlatBttn2, FlatBttn3, FlatBttn4, FlatBttn5}) {
    b->setAutoDefault(false);
    MakeFlatButton(b);
  }

  // Servers and port from the settings.
  CDDB1->setServers({core_.ReadIni(QLatin1String(keys::CDDBSERVER1), defaults::CDDBSERVER1).toString(),
                     core_.ReadIni(QLatin1String(keys::CDDBSERVER2), defaults::CDDBSERVER2).toString(),
                     core_.ReadIni(QLatin1String(keys::CDDBSERVER3), defaults::CDDBSERVER3).toString()});
  const qint64 port = core_.ReadIni(QLatin1String(keys::CDDBPORT), defaults::CDDBPORT).toInt();
  CDDB1->setPort(port > 0 && port < 65536 ? quint16(port) : tunefetch::CDDB::kDefaultPort);
  if (env_.reader) CDDB1->setTocReader(env_.reader);
  CDDB1->warn = [this](const QString& title, const QString& text) {
    core_.prompter().tell(title, text, MsgIcon::Exclamation);
  };

  connect(CDDB1, &tunefetch::CDDB::DiskLoaded, this, &AudioCdWizard::CDDB1_DiskLoaded);
  connect(CDDB1, &tunefetch::CDDB::Connected, this, &AudioCdWizard::CDDB1_Connected);
  connect(CDDB1, &tunefetch::CDDB::CDInfo, this, &AudioCdWizard::CDDB1_CDInfo);
  connect(CDDB1, &tunefetch::CDDB::Tracks, this, &AudioCdWizard::CDDB1_Tracks);
  connect(CDDB1, &tunefetch::CDDB::Failed, this, [this](const QString& m) { failure_ = m; });
  connect(CDDB1, &tunefetch::CDDB::Disconnected, this, &AudioCdWizard::CDDB1_Disconnected);
  connect(FlatBttn2, &QPushButton::clicked, this, &AudioCdWizard::FlatBttn2_Click);
  connect(FlatBttn3, &QPushButton::clicked, this, &AudioCdWizard::FlatBttn3_Click);
  connect(FlatBttn4, &QPushButton::clicked, this, &AudioCdWizard::FlatBttn4_Click);
  connect(Check1, &QCheckBox::clicked, this, &AudioCdWizard::Check1_Click);
  connect(Option2, &QRadioButton::clicked, this, &AudioCdWizard::Option2_Click);
  connect(FlatBttn1, &QPushButton::clicked, this, &AudioCdWizard::FlatBttn1_Click);
  connect(FlatBttn5, &QPushButton::clicked, this, &AudioCdWizard::FlatBttn5_Click);

  resize(620, 640);
  FlatBttn2->setFocus();
}

// --- pointer and phases ---------------------------------------------------------

void AudioCdWizard::setPointer(Qt::CursorShape shape) {
  if (pointerSet_) {
    QApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QApplication::setOverrideCursor(QCursor(shape));
    pointerSet_ = true;
  }
}

void AudioCdWizard::idlePointer() {
  if (!pointerSet_) return;
  QApplication::restoreOverrideCursor();
  pointerSet_ = false;
}

void AudioCdWizard::backToIdle() {
  core_.status(QString());
  idlePointer();
  setEnabled(true);
  FlatBttn2->setEnabled(true);
  FlatBttn1->setEnabled(true);
  Frame2->setEnabled(true);
}

// --- drives -------------------------------------------------------------------------

void AudioCdWizard::LoadDefaultDrive() {
  Drive1->clear();
  for (const CdDevice& d : env_.devices()) Drive1->addItem(d.text, d.path);
  const QString wanted = core_.ReadIni(QLatin1String(keys::DEFCDDBDRIVE), defaults::DEFCDDBDRIVE).toString();
  int at = Drive1->findData(wanted);
  // A drive of another name (a link such as /dev/cdrom) joins the list; one
  // that does not exist leaves it as it is.
  if (at < 0 && !wanted.isEmpty() && isBlockDevice(wanted)) {
    Drive1->addItem(wanted, wanted);
    at = Drive1->count() - 1;
  }
  if (at >= 0) Drive1->setCurrentIndex(at);
}

QString AudioCdWizard::device() const { return Drive1->currentData().toString(); }

// --- the lookup -------------------------------------------------------------------------

void AudioCdWizard::FlatBttn2_Click() {
  StartLookup();
  FlatBttn2->setEnabled(false);
  FlatBttn1->setEnabled(false);
  Frame2->setEnabled(false);
  // A lookup that could not start leaves nothing that would end it: the
  // user may try again (another drive, a disc inserted).
  if (!lookupStarted_) backToIdle();
}

void AudioCdWizard::StartLookup() {
  setPointer(Qt::WaitCursor);
  LoadDisc();
}

void AudioCdWizard::LoadDisc() {
  DiscArtist.clear();
  lookupStarted_ = false;
  failure_.clear();
  const QString drive = device();
  if (!CDDB1->LoadDisk(drive)) {
    QString text = QStringLiteral("Sorry - CDDB-Access not possible\nPlease make sure you selected the Drive where your "
                                  "Audio-CD is located and that you are online.");
    const QString why = drive.isEmpty() ? QStringLiteral("No CD drive was found.") : CDDB1->lastError();
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    core_.prompter().tell(QStringLiteral("ZUV-CDDB-Access failed."), text, MsgIcon::Exclamation);
    core_.status(QString());
    idlePointer();
    return;
  }
  listTag_ = drive;
  DashSeparated = true;
  SlashSeparated = true;
}

void AudioCdWizard::CDDB1_DiskLoaded() {
  if (!CDDB1->Connect(tunefetch::Server1)) {
    QString text = QStringLiteral("Error during CDDB-Access - Maybe Access is already running");
    if (!CDDB1->lastError().isEmpty()) text += QStringLiteral("\n\n") + CDDB1->lastError();
    core_.prompter().tell(QStringLiteral("ZUV-CDDB-Access"), text, MsgIcon::Critical);
    return;
  }
  lookupStarted_ = CDDB1->isLookupRunning();
  core_.status(QStringLiteral("CDDB-Access - CD Loaded, Connecting..."));
  setPointer(Qt::BusyCursor);
}

void AudioCdWizard::CDDB1_Connected() {
  core_.status(QStringLiteral("CDDB-Access - Connected..."));
  setEnabled(false);
  setPointer(Qt::WaitCursor);
}

void AudioCdWizard::ClearDiscData() {
  Text2->clear();
  ListView1->clear();
}

void AudioCdWizard::CDDB1_CDInfo(QString& Artist, QString& Title, QString& Genre) {
  (void)Genre;  // the category is not kept
  ClearDiscData();
  DashSeparated = true;
  SlashSeparated = true;
  core_.status(QStringLiteral("CDDB-Access - Getting CD-Info..."));
  Text2->setText(Title);
  DiscArtist = Artist;
  setPointer(Qt::WaitCursor);
  setEnabled(false);
  DiscDrive = listTag_;
}

void AudioCdWizard::CDDB1_Tracks(qint16& Number, QString& Title) {
  setEnabled(false);
  core_.status(QStringLiteral("CDDB-Access - Getting Track-Info (Track %1)...").arg(Number));
  setPointer(Qt::WaitCursor);
  if (ListView1->topLevelItemCount() >= kMaxRows) return;
  auto* item = new QTreeWidgetItem;
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setText(0, (QStringLiteral("00") + QString::number(Number)).right(2));
  item->setText(1, DiscArtist);
  item->setText(2, Title);
  item->setData(0, kTagRole, Title);
  item->setCheckState(0, Qt::Checked);
  const int at = qBound(0, int(Number) - 1, ListView1->topLevelItemCount());
  ListView1->insertTopLevelItem(at, item);
  if (!Title.contains(QLatin1String(" / "))) SlashSeparated = false;
  if (!Title.contains(QLatin1String(" - "))) DashSeparated = false;
}

void AudioCdWizard::CDDB1_Disconnected() {
  core_.status(QStringLiteral("CDDB-Access - Done, Validating..."));
  FlatBttn4->setEnabled(DashSeparated || SlashSeparated);
  const bool compilation = IsCompilation(Text2->text(), DiscArtist, DashSeparated, SlashSeparated);
  FlatBttn4->setChecked(compilation);
  if (compilation) {
    splitRows();
  } else {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setText(1, DiscArtist);
  }
  backToIdle();
  lookupStarted_ = false;
  if (!failure_.isEmpty()) {
    const QString why = failure_;
    failure_.clear();
    core_.prompter().tell(QStringLiteral("ZUV-CDDB-Access"), why, MsgIcon::Exclamation);
  }
}

// --- the track list ---------------------------------------------------------------------

QList<AudioTrackRow> AudioCdWizard::rows() const {
  QList<AudioTrackRow> out;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = ListView1->topLevelItem(i);
    out.append({it->text(1), it->text(2), it->data(0, kTagRole).toString(), it->checkState(0) == Qt::Checked});
  }
  return out;
}

void AudioCdWizard::setRow(int index, const AudioTrackRow& row) {
  QTreeWidgetItem* it = ListView1->topLevelItem(index);
  it->setText(1, row.artist);
  it->setText(2, row.title);
  it->setData(0, kTagRole, row.tag);
}

void AudioCdWizard::splitRows() {
  const QString separator = VariousArtistsSeparator(DashSeparated, SlashSeparated);
  const QList<AudioTrackRow> list = rows();
  for (int i = 0; i < list.size(); ++i) {
    AudioTrackRow r = list.at(i);
    SplitVariousArtists(r, separator);
    setRow(i, r);
  }
}

void AudioCdWizard::FlatBttn4_Click() {
  if (FlatBttn4->isChecked()) {
    splitRows();
    return;
  }
  const QList<AudioTrackRow> list = rows();
  for (int i = 0; i < list.size(); ++i) setRow(i, {DiscArtist, list.at(i).tag, list.at(i).tag, list.at(i).checked});
}

void AudioCdWizard::FlatBttn3_Click() {
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = ListView1->topLevelItem(i);
    const QString artist = it->text(1);
    it->setText(1, it->text(2));
    it->setText(2, artist);
  }
}

// --- target options ---------------------------------------------------------------------

void AudioCdWizard::Check1_Click() {
  if (Check1->isChecked()) {
    Option2->setEnabled(true);
  } else {
    Option1->setChecked(true);
    Option2->setEnabled(false);
  }
}

void AudioCdWizard::Option2_Click() {
  if (Option2->isChecked()) Check1->setChecked(true);
}

// --- adding -----------------------------------------------------------------------------

void AudioCdWizard::AddTracksToCatalog() {
  AudioCdAdder adder(core_);
  adder.refresh = [this] { RefreshActiveDocument(core_); };
  AudioCdTarget target;
  target.newFolder = Check1->isChecked();
  target.subData = Option1->isChecked();
  QString title = Text2->text();
  // The drive of the last lookup; before any, the chosen one.
  const QString drive = DiscDrive.isEmpty() ? device() : DiscDrive;
  CloseAfterAdd = adder.AddTracksToCatalog(title, rows(), target, drive);
  if (target.newFolder) Text2->setText(title);
  adder.KillTempFiles();
}

void AudioCdWizard::FlatBttn1_Click() {
  AddTracksToCatalog();
  core_.markActiveChanged();
  if (CloseAfterAdd) accept();
}

void AudioCdWizard::FlatBttn5_Click() { reject(); }

void AudioCdWizard::done(int result) {
  if (!unloaded_) {
    unloaded_ = true;
    // Form_Unload: the drive is kept for the next time.
    const QString drive = device();
    if (!drive.isEmpty()) core_.WriteIni(QLatin1String(keys::DEFCDDBDRIVE), drive);
    core_.status(QString());
    idlePointer();
  }
  QDialog::done(result);
}

}  // namespace zuv
