/*
 * Runs the audio-CD dialog, whose lookup is a chain of signals from the CDDB control. lookUpDisc
 * starts it through LoadDisc; the control then reports the disc, the connection, the disc's
 * titles, the tracks and the end, and onDisconnected settles the artist column and hands the
 * controls back through backToIdle. DashSeparated and SlashSeparated gather over the tracks
 * whether titles can be split into artist and title. Adding reads the rows as they then stand,
 * with the switches and splits made in between.
 */
#include "audiocdwizard.h"

#include "commandguard.h"
#include "activedocument.h"
#include "checkboxrows.h"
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

// Item data under this role keeps the title as the server sent it, so that a split of artist and
// title can be taken back.
constexpr int kTagRole = Qt::UserRole + 1;
// Track file names have two digits: a disc has at most 99 tracks.
constexpr int kMaxRows = 99;

// Gives an empty string when the system has no model file for the drive, and CdDevices then shows
// the bare path. simplified() drops the padding and line end around the name.
QString sysfsModel(const QString& name) {
  QFile f(QStringLiteral("/sys/block/%1/device/model").arg(name));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLocal8Bit(f.read(256)).simplified();
}

bool isBlockDevice(const QString& path) {
  struct stat st {};
  // stat follows links, so a link to a drive passes as well as the device node itself. A path that
  // does not exist fails the first test.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

}  // namespace

QList<CdDevice> CdDevices() {
  QList<CdDevice> out;
  QDir dev(QStringLiteral("/dev"));
  // QDir::System is needed because device nodes are not regular files and would be left out
  // without it.
  QStringList names = dev.entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  // sr2 before sr10.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    // Length decides before text: "sr2" has three characters and "sr10" four. By text alone "sr10"
    // would come first, since "1" sorts before "2".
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
  // Must be set before LoadDefaultDrive at the end of the constructor, which calls it without a
  // test.
  if (!env_.devices) env_.devices = CdDevices;
  setObjectName(QStringLiteral("addaudio"));
  setWindowTitle(QStringLiteral("CDDB Audio-CD-Adding-Wizard"));
  // Creates the controls, so it has to run before the name table below, which copies their
  // pointers.
  build();
  // Object names, by which tests find the controls.
  const std::pair<QWidget*, const char*> names[] = {
      {cddbFrame, "Frame2"},       {titleLabel, "Label1"},    {titleEdit, "Text2"},
      {trackList, "ListView1"},    {switchButton, "FlatBttn3"}, {variousArtistsButton, "FlatBttn4"},
      {optionsFrame, "Frame1"},    {driveLabel, "Label3"},    {driveBox, "Drive1"},
      {lookupButton, "FlatBttn2"}, {cddbInfoLabel, "Label2"}, {cddb, "CDDB1"},
      {targetFrame, "Frame3"},     {newFolderCheck, "Check1"}, {subDataOption, "Option1"},
      {rootOption, "Option2"},     {addButton, "FlatBttn1"},  {cancelButton, "FlatBttn5"}};
  for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

  // An empty catalog can only take the CD as a new top-level folder.
  if (ActiveFolderCount(core_) <= 0) {
    // setChecked sends no clicked signal, so onNewFolderToggled and onRootChosen do not run here
    // and the controls are set one by one. Checking the root option also clears the other radio
    // button in the same frame.
    newFolderCheck->setChecked(true);
    newFolderCheck->setEnabled(false);
    rootOption->setChecked(true);
    subDataOption->setEnabled(false);
  }
  SetControlType(driveBox, QStringLiteral("DriveListBox"));
  Flattener(this, FlatWindow::AudioCd);
  LoadDefaultDrive();
}

// The override pointer belongs to the whole application, so a wizard destroyed without passing
// through done() must still give it back. After done() this does nothing.
AudioCdWizard::~AudioCdWizard() { idlePointer(); }

// Creates the controls, then applies the settings and connects the signals. The controls get their
// parents from the layouts they are put in, so Qt deletes them with the dialog and no delete is
// needed here.
void AudioCdWizard::build() {
  auto* top = new QVBoxLayout(this);

  cddbFrame = new QGroupBox(QStringLiteral("CDDB-Data:"));
  {
    auto* g = new QGridLayout(cddbFrame);
    titleLabel = new QLabel(QStringLiteral("CD-Title:"));
    titleEdit = new QLineEdit;
    titleLabel->setBuddy(titleEdit);
    trackList = new QTreeWidget;
    trackList->setColumnCount(3);
    trackList->setHeaderLabels({QStringLiteral("Track #"), QStringLiteral("CDDB-Artist"), QStringLiteral("CDDB-Title")});
    trackList->setRootIsDecorated(false);
    trackList->setUniformRowHeights(true);
    FitRowsToCheckBoxes(trackList);
    trackList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    trackList->header()->setStretchLastSection(true);
    trackList->setColumnWidth(0, 70);
    trackList->setColumnWidth(1, 190);
    trackList->setMinimumHeight(200);
    switchButton = new QPushButton(QStringLiteral("Switch artist && title"));
    variousArtistsButton = new QPushButton(QStringLiteral("Detag-various-artists"));
    variousArtistsButton->setCheckable(true);
    variousArtistsButton->setEnabled(false);
    g->addWidget(titleLabel, 0, 0);
    g->addWidget(titleEdit, 0, 1, 1, 3);
    g->addWidget(trackList, 1, 0, 1, 4);
    g->addWidget(switchButton, 2, 2);
    g->addWidget(variousArtistsButton, 2, 3);
    g->setColumnStretch(1, 1);
  }
  top->addWidget(cddbFrame, 1);

  optionsFrame = new QGroupBox(QStringLiteral("Info && Options:"));
  {
    auto* g = new QGridLayout(optionsFrame);
    driveLabel = new QLabel(QStringLiteral("Select the drive where your desired Audio-CD is located in:"));
    driveBox = new QComboBox;
    driveBox->setMinimumContentsLength(24);
    driveLabel->setBuddy(driveBox);
    lookupButton = new QPushButton(QStringLiteral("Get / Refresh CDDB-Data"));
    cddbInfoLabel = new QLabel(QStringLiteral("CDDB is an online-database which allows you to retrieve information of your "
                                       "Audio-CD, like the Artist's name and the Album-/Song-Titles. "));
    cddbInfoLabel->setWordWrap(true);
    cddb = new tunefetch::CDDB;
    g->addWidget(driveLabel, 0, 0, 1, 3);
    g->addWidget(driveBox, 1, 0, 1, 2);
    g->addWidget(lookupButton, 1, 2);
    g->addWidget(cddbInfoLabel, 2, 0, 1, 2);
    g->addWidget(cddb, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(1, 1);
  }
  top->addWidget(optionsFrame);

  targetFrame = new QGroupBox(QStringLiteral("Target-Selection:"));
  {
    auto* v = new QVBoxLayout(targetFrame);
    newFolderCheck = new QCheckBox(QStringLiteral("Create a new ZUV-folder for this CD"));
    newFolderCheck->setChecked(true);
    subDataOption = new QRadioButton(QStringLiteral("Add as sub-data of the selected ZUV-folder"));
    rootOption = new QRadioButton(QStringLiteral("Add as root-folder"));
    subDataOption->setChecked(true);
    v->addWidget(newFolderCheck);
    v->addWidget(subDataOption);
    v->addWidget(rootOption);
  }
  top->addWidget(targetFrame);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  addButton = new QPushButton(QStringLiteral("Add to ZUV"));
  cancelButton = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(addButton);
  buttons->addWidget(cancelButton);
  top->addLayout(buttons);
  for (QPushButton* b : {addButton, lookupButton, switchButton, variousArtistsButton, cancelButton}) {
    // A dialog's push buttons are auto-default unless told otherwise, and Enter in the title field
    // would then press one of them.
    b->setAutoDefault(false);
    MakeFlatButton(b);
  }
  enableTrackButtons();

  // Servers and port from the settings.
  cddb->setServers({core_.ReadIni(QLatin1String(keys::CDDBSERVER1), defaults::CDDBSERVER1).toString(),
                     core_.ReadIni(QLatin1String(keys::CDDBSERVER2), defaults::CDDBSERVER2).toString(),
                     core_.ReadIni(QLatin1String(keys::CDDBSERVER3), defaults::CDDBSERVER3).toString()});
  const qint64 port = core_.ReadIni(QLatin1String(keys::CDDBPORT), defaults::CDDBPORT).toInt();
  // Port 1 to 65535 is taken as it is. Text that is no number reads as 0 and, like -1 or 70000,
  // falls back to the default; the range test comes before the cast, which would otherwise wrap
  // 70000 to 4464.
  cddb->setPort(port > 0 && port < 65536 ? quint16(port) : tunefetch::CDDB::kDefaultPort);
  if (env_.reader) cddb->setTocReader(env_.reader);
  cddb->warn = [this](const QString& title, const QString& text) {
    core_.prompter().tell(title, text, MsgIcon::Exclamation);
  };

  connect(cddb, &tunefetch::CDDB::DiskLoaded, this, &AudioCdWizard::onDiscLoaded);
  connect(cddb, &tunefetch::CDDB::Connected, this, &AudioCdWizard::onConnected);
  connect(cddb, &tunefetch::CDDB::CDInfo, this, &AudioCdWizard::onDiscInfo);
  connect(cddb, &tunefetch::CDDB::Tracks, this, &AudioCdWizard::onTrack);
  // The reason is just stored here; onDisconnected shows it once the controls work again.
  connect(cddb, &tunefetch::CDDB::Failed, this, [this](const QString& m) { failure_ = m; });
  connect(cddb, &tunefetch::CDDB::Disconnected, this, &AudioCdWizard::onDisconnected);
  connect(lookupButton, &QPushButton::clicked, this, &AudioCdWizard::lookUpDisc);
  connect(switchButton, &QPushButton::clicked, this, &AudioCdWizard::switchArtistAndTitle);
  // Connected to clicked and not to toggled: onDisconnected sets the button's state itself and
  // splits the rows itself, and toggled would make it split them a second time.
  connect(variousArtistsButton, &QPushButton::clicked, this, &AudioCdWizard::onVariousArtistsToggled);
  connect(newFolderCheck, &QCheckBox::clicked, this, &AudioCdWizard::onNewFolderToggled);
  connect(rootOption, &QRadioButton::clicked, this, &AudioCdWizard::onRootChosen);
  connect(addButton, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Add to ZUV\""), [this] { addToCatalog(); }));
  connect(cancelButton, &QPushButton::clicked, this, &AudioCdWizard::cancelWizard);

  resize(620, 640);
  lookupButton->setFocus();
}

// --- pointer and phases ---------------------------------------------------------

void AudioCdWizard::setPointer(Qt::CursorShape shape) {
  // Qt keeps override pointers on a stack and wants one restore for each set. The first call
  // pushes an entry and later ones change it, so the single restore in idlePointer is enough
  // however many phases a lookup went through.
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

// Undoes what lookUpDisc and the progress handlers disabled. Enabling the dialog does not bring
// back children that were disabled on their own, so the lookup button and the CDDB frame are
// enabled separately; the track buttons depend on whether there are rows.
void AudioCdWizard::backToIdle() {
  core_.status(QString());
  idlePointer();
  setEnabled(true);
  lookupButton->setEnabled(true);
  cddbFrame->setEnabled(true);
  enableTrackButtons();
}

void AudioCdWizard::enableTrackButtons() {
  // Adding and switching act on tracks: only once a lookup delivered some.
  const bool tracks = trackList->topLevelItemCount() > 0;
  addButton->setEnabled(tracks);
  switchButton->setEnabled(tracks);
}

// --- drives -------------------------------------------------------------------------

void AudioCdWizard::LoadDefaultDrive() {
  driveBox->clear();
  // The entry shows the text with the model but carries the path as its data, which is what
  // findData below and device() work with.
  for (const CdDevice& d : env_.devices()) driveBox->addItem(d.text, d.path);
  const QString wanted = core_.ReadIni(QLatin1String(keys::DEFCDDBDRIVE), defaults::DEFCDDBDRIVE).toString();
  int at = driveBox->findData(wanted);
  // A drive of another name (a link such as /dev/cdrom) joins the list; one
  // that does not exist leaves it as it is.
  if (at < 0 && !wanted.isEmpty() && isBlockDevice(wanted)) {
    driveBox->addItem(wanted, wanted);
    at = driveBox->count() - 1;
  }
  // When the drive of the settings is neither listed nor present, at is still -1 and the list
  // keeps the entry it already shows. A drive that was just added as the third entry gives at = 2.
  if (at >= 0) driveBox->setCurrentIndex(at);
}

// Empty when the list has no drives; LoadDisc and done() both test for that.
QString AudioCdWizard::device() const { return driveBox->currentData().toString(); }

// --- the lookup -------------------------------------------------------------------------

void AudioCdWizard::lookUpDisc() {
  // A DiskLoaded signal that arrives while this call runs has already set lookupStarted_, provided
  // the connection was made. In the other cases the flag is still false from LoadDisc, and the
  // test at the end gives the controls back.
  StartLookup();
  lookupButton->setEnabled(false);
  addButton->setEnabled(false);
  cddbFrame->setEnabled(false);
  // A lookup that could not start leaves nothing that would end it: the
  // user may try again (another drive, a disc inserted).
  if (!lookupStarted_) backToIdle();
}

void AudioCdWizard::StartLookup() {
  setPointer(Qt::WaitCursor);
  LoadDisc();
}

void AudioCdWizard::LoadDisc() {
  // Clears what the previous lookup left, but not its rows: they stay in the list until onDiscInfo
  // has something to replace them with.
  DiscArtist.clear();
  lookupStarted_ = false;
  failure_.clear();
  const QString drive = device();
  if (!cddb->LoadDisk(drive)) {
    QString text = QStringLiteral("Sorry - CDDB-Access not possible\nPlease make sure you selected the Drive where your "
                                  "Audio-CD is located and that you are online.");
    // Without a chosen drive the message names that as the cause, in place of the control's last
    // error.
    const QString why = drive.isEmpty() ? QStringLiteral("No CD drive was found.") : cddb->lastError();
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    core_.prompter().tell(QStringLiteral("ZUV-CDDB-Access failed."), text, MsgIcon::Exclamation);
    core_.status(QString());
    idlePointer();
    return;
  }
  // Kept apart from DiscDrive until onDiscInfo replaces the rows. A lookup that fails before that
  // leaves DiscDrive naming the drive the listed tracks came from.
  listTag_ = drive;
  DashSeparated = true;
  SlashSeparated = true;
}

void AudioCdWizard::onDiscLoaded() {
  // On failure lookupStarted_ stays false, which is how lookUpDisc learns that no later signal
  // will end this lookup.
  if (!cddb->Connect(tunefetch::Server1)) {
    QString text = QStringLiteral("Error during CDDB-Access - Maybe Access is already running");
    if (!cddb->lastError().isEmpty()) text += QStringLiteral("\n\n") + cddb->lastError();
    core_.prompter().tell(QStringLiteral("ZUV-CDDB-Access"), text, MsgIcon::Critical);
    return;
  }
  // Asks the control instead of assuming true: a lookup that is already over when Connect returns
  // must not leave the controls waiting for an end that has passed.
  lookupStarted_ = cddb->isLookupRunning();
  core_.status(QStringLiteral("CDDB-Access - CD Loaded, Connecting..."));
  setPointer(Qt::BusyCursor);
}

void AudioCdWizard::onConnected() {
  core_.status(QStringLiteral("CDDB-Access - Connected..."));
  // The whole dialog is locked while data comes in, so rows cannot be switched or added half-way.
  // backToIdle unlocks it.
  setEnabled(false);
  setPointer(Qt::WaitCursor);
}

void AudioCdWizard::ClearDiscData() {
  titleEdit->clear();
  trackList->clear();
}

void AudioCdWizard::onDiscInfo(QString& Artist, QString& Title, QString& Genre) {
  (void)Genre;  // the category is not kept
  // The old rows must go before the first new track, because onTrack derives its insert position
  // and its row limit from the number of rows present.
  ClearDiscData();
  // Both start as true and a track can only clear them, so at the end each says whether its
  // separator was found in all the titles looked at.
  DashSeparated = true;
  SlashSeparated = true;
  core_.status(QStringLiteral("CDDB-Access - Getting CD-Info..."));
  titleEdit->setText(Title);
  DiscArtist = Artist;
  setPointer(Qt::WaitCursor);
  setEnabled(false);
  DiscDrive = listTag_;
}

void AudioCdWizard::onTrack(qint16& Number, QString& Title) {
  setEnabled(false);
  core_.status(QStringLiteral("CDDB-Access - Getting Track-Info (Track %1)...").arg(Number));
  setPointer(Qt::WaitCursor);
  // Tracks beyond the limit get no row and do not touch the separator flags either.
  if (trackList->topLevelItemCount() >= kMaxRows) return;
  auto* item = new QTreeWidgetItem;
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  // Pads to two digits by cutting from the right: 7 becomes "007" and then "07", 12 becomes "0012"
  // and then "12".
  item->setText(0, (QStringLiteral("00") + QString::number(Number)).right(2));
  item->setText(1, DiscArtist);
  item->setText(2, Title);
  item->setData(0, kTagRole, Title);
  item->setCheckState(0, Qt::Checked);
  // Puts tracks that arrive out of order in their place and keeps the index within the list. Track
  // 5 with two rows present gives the smaller of 4 and 2 and is appended; track 1 arriving late
  // gives 0 and goes to the top.
  const int at = qBound(0, int(Number) - 1, trackList->topLevelItemCount());
  trackList->insertTopLevelItem(at, item);
  // The blanks are part of the separator, so a hyphen inside a word does not count. After "A / B"
  // and "C / D", a third title "E" clears SlashSeparated for the whole disc.
  if (!Title.contains(QLatin1String(" / "))) SlashSeparated = false;
  if (!Title.contains(QLatin1String(" - "))) DashSeparated = false;
}

void AudioCdWizard::onDisconnected() {
  core_.status(QStringLiteral("CDDB-Access - Done, Validating..."));
  // Splitting is offered when at least one of the two separators occurs throughout; whether it is
  // done right away is for IsCompilation to decide. The button shows the outcome, so that
  // releasing it undoes the split.
  variousArtistsButton->setEnabled(DashSeparated || SlashSeparated);
  const bool compilation = IsCompilation(titleEdit->text(), DiscArtist, DashSeparated, SlashSeparated);
  variousArtistsButton->setChecked(compilation);
  if (compilation) {
    splitRows();
  } else {
    for (int i = 0; i < trackList->topLevelItemCount(); ++i) trackList->topLevelItem(i)->setText(1, DiscArtist);
  }
  // Comes before the failure message, so the dialog is usable again and the wait pointer gone when
  // the message appears.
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
  for (int i = 0; i < trackList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = trackList->topLevelItem(i);
    out.append({it->text(1), it->text(2), it->data(0, kTagRole).toString(), it->checkState(0) == Qt::Checked});
  }
  return out;
}

// Writes artist, title and tag; the track number and the tick stay as they are, and row.checked is
// ignored. The index must be that of an existing row, since topLevelItem gives null for others.
void AudioCdWizard::setRow(int index, const AudioTrackRow& row) {
  QTreeWidgetItem* it = trackList->topLevelItem(index);
  it->setText(1, row.artist);
  it->setText(2, row.title);
  it->setData(0, kTagRole, row.tag);
}

void AudioCdWizard::splitRows() {
  const QString separator = VariousArtistsSeparator(DashSeparated, SlashSeparated);
  // Works on a copy of the rows. SplitVariousArtists changes the copied row, which setRow then
  // writes back to the same index.
  const QList<AudioTrackRow> list = rows();
  for (int i = 0; i < list.size(); ++i) {
    AudioTrackRow r = list.at(i);
    SplitVariousArtists(r, separator);
    setRow(i, r);
  }
}

void AudioCdWizard::onVariousArtistsToggled() {
  if (variousArtistsButton->isChecked()) {
    splitRows();
    return;
  }
  const QList<AudioTrackRow> list = rows();
  // Releasing the button rebuilds the rows from the stored titles and the disc's artist. It does
  // not reverse the split step by step, so an earlier switch of artist and title is undone with
  // it.
  for (int i = 0; i < list.size(); ++i) setRow(i, {DiscArtist, list.at(i).tag, list.at(i).tag, list.at(i).checked});
}

// Swaps the two shown texts for all rows, ticked or not, and leaves the stored title alone. A
// second press restores the first state.
void AudioCdWizard::switchArtistAndTitle() {
  for (int i = 0; i < trackList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = trackList->topLevelItem(i);
    const QString artist = it->text(1);
    it->setText(1, it->text(2));
    it->setText(2, artist);
  }
}

// --- target options ---------------------------------------------------------------------

void AudioCdWizard::onNewFolderToggled() {
  if (newFolderCheck->isChecked()) {
    rootOption->setEnabled(true);
  } else {
    // Without a new folder the tracks can only go into the selected one. Checking this option
    // clears the root option before that is disabled, so it cannot stay chosen while greyed out.
    subDataOption->setChecked(true);
    rootOption->setEnabled(false);
  }
}

void AudioCdWizard::onRootChosen() {
  // The other half of the rule in onNewFolderToggled: adding at the root needs a new folder.
  if (rootOption->isChecked()) newFolderCheck->setChecked(true);
}

// --- adding -----------------------------------------------------------------------------

void AudioCdWizard::AddTracksToCatalog() {
  AudioCdAdder adder(core_);
  // Lets the adder update the document's views without knowing the window; RefreshActiveDocument
  // does nothing if no document is active.
  adder.refresh = [this] { RefreshActiveDocument(core_); };
  AudioCdTarget target;
  target.newFolder = newFolderCheck->isChecked();
  target.subData = subDataOption->isChecked();
  QString title = titleEdit->text();
  // The drive of the last lookup; before any, the chosen one.
  const QString drive = DiscDrive.isEmpty() ? device() : DiscDrive;
  CloseAfterAdd = adder.AddTracksToCatalog(title, rows(), target, drive);
  // The title is handed over as a variable and put back when a new folder was asked for, so the
  // field shows the value the adder left in it.
  if (target.newFolder) titleEdit->setText(title);
  adder.KillTempFiles();
}

void AudioCdWizard::addToCatalog() {
  AddTracksToCatalog();
  core_.markActiveChanged();
  // When the adder's result says not to close, the wizard stays open with its rows and can be used
  // again.
  if (CloseAfterAdd) accept();
}

void AudioCdWizard::cancelWizard() { reject(); }

// Accepting, cancelling and closing the window all end here, which makes it the one place for the
// closing work. unloaded_ keeps that work from running twice if done() is called again.
void AudioCdWizard::done(int result) {
  if (!unloaded_) {
    unloaded_ = true;
    // However the wizard closes, its drive is kept for the next time.
    const QString drive = device();
    // With no drive in the list nothing is written, so the drive kept in the settings survives a
    // session without one. LoadDefaultDrive reads the value when the next wizard opens.
    if (!drive.isEmpty()) core_.WriteIni(QLatin1String(keys::DEFCDDBDRIVE), drive);
    core_.status(QString());
    idlePointer();
  }
  QDialog::done(result);
}

}  // namespace zuv
