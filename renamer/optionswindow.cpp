/*
 * Shows the renamer's options on four tab pages and runs the job from them. The constructor builds
 * the pages and links the boxes that depend on each other; load must follow, since it fills the
 * boxes from the settings file and finds the working file and the selection, without which START
 * stays disabled. start turns the state of the widgets into the engine's options and runs the
 * worker window while this one is hidden. Closing goes through done, which has unload save the
 * settings and release the lock a single time.
 */
#include "optionswindow.h"

#include "stepvariabledialog.h"
#include "workerwindow.h"

#include "program/prompter.h"

#include "flatlook.h"
#include "windowicon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quillset {

// A one-line label that shows as much of a long text (a path) as fits,
// leaving out the middle.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Keeps the whole text apart from the shown one, because text() returns the shortened form. A
  // caller that wants to extend the text has to start from fullText. The accessible name carries
  // the uncut text to screen readers.
  void setFullText(const QString& text) {
    full_ = text;
    setAccessibleName(text);
    elide();
  }
  const QString& fullText() const { return full_; }
  // With a minimum width of 0 the layout may make the label narrower than its text; otherwise a
  // long path would force the window wide and nothing would ever be elided.
  QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

 protected:
  // Shortens again from the full text, so widening the window brings the left-out middle back.
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    elide();
  }

 private:
  // The floor of 40 pixels keeps a little of the text even when the label is squeezed to almost
  // nothing.
  void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), 40))); }
  QString full_;
};

namespace {

const QString kTitle = QStringLiteral("Quillset");

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// Gives the number stored in the settings: 0 for off, 1 for on, 2 for the partial state.
// setCheckValue is the way back for these three, so a partial state survives loading and saving.
int checkValue(const QCheckBox* c) {
  switch (c->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

// The third state is made available only when the stored value is 2; otherwise a click just
// switches between on and off. A value outside 0 to 2 clears the box, so a stored 7 would come
// back from checkValue as 0.
void setCheckValue(QCheckBox* c, int v) {
  if (v == 2) {
    c->setTristate(true);
    c->setCheckState(Qt::PartiallyChecked);
  } else {
    c->setTristate(false);
    c->setCheckState(v == 1 ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace

OptionsWindow::OptionsWindow(QString renamerFolder, zuv::Prompter& prompter, ExtensionLockFile* lock,
                             QWidget* parent)
    : QDialog(parent), folder_(std::move(renamerFolder)), prompter_(prompter), lock_(lock) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"));
  setWindowIcon(zuv::ProgramIcon());

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("TabStrip1"));
  // The pages must be built before the connections below, which use the boxes and buttons that
  // these calls create.
  pages_[0] = generalPage();
  pages_[1] = enhancedPage();
  pages_[2] = renamingPage();
  pages_[3] = taggingPage();
  tabs_->addTab(pages_[0], QStringLiteral("General"));
  tabs_->addTab(pages_[1], QStringLiteral("Enhanced"));
  tabs_->addTab(pages_[2], QStringLiteral("File-Renaming-Options"));
  tabs_->addTab(pages_[3], QStringLiteral("ID3-Tagging-Options"));

  saveSettingsBox_ = check("Check3", QStringLiteral("Save Settings"), this);
  saveSettingsBox_->setChecked(true);
  startButton_ = new QPushButton(QStringLiteral("START !"), this);
  startButton_->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(startButton_);
  startButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("FlatBttn2"));
  zuv::MakeFlatButton(cancelButton_);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(saveSettingsBox_);
  bottom->addStretch(1);
  bottom->addWidget(startButton_);
  bottom->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(bottom);

  connect(renameNonAudioBox_, &QCheckBox::toggled, this, [this](bool on) { engine_.options.renameNonAudio = on; });
  // Only a full check enables the dependent box; the partial state disables it just as an
  // unchecked one does.
  connect(renameFilesBox_, &QCheckBox::stateChanged, this,
          [this]() { renameNonAudioBox_->setEnabled(renameFilesBox_->checkState() == Qt::Checked); });
  // Disabling leaves the overwrite box's own state alone, so its value is still saved and is back
  // in force when it is enabled again.
  connect(keepOldTagBox_, &QCheckBox::stateChanged, this,
          [this]() { overwriteWithEmptyBox_->setEnabled(keepOldTagBox_->checkState() != Qt::Checked); });
  connect(startButton_, &QPushButton::clicked, this, &OptionsWindow::start);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(stepVariableButton_, &QPushButton::clicked, this, [this]() {
    StepVariableDialog d(stepStart_, stepSize_, zeroRenumberLevel_, this);
    d.exec();
  });
  // This covers changes of the tab only; load calls showCurrentPage itself for the page shown at
  // the start.
  connect(tabs_, &QTabWidget::currentChanged, this, &OptionsWindow::showCurrentPage);
  updateStartButton();
  resize(600, 560);
  zuv::Flattener(this, zuv::FlatWindow::RenamerOptions);
}

OptionsWindow::~OptionsWindow() = default;

QCheckBox* OptionsWindow::check(const char* name, const QString& caption, QWidget* parent) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

// Like the other page builders, this makes the page without a parent; addTab in the constructor
// then hands it to the tab widget, which owns it from there on.
QWidget* OptionsWindow::generalPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pic_general"));
  auto* l = new QVBoxLayout(page);

  auto* tagging = new QGroupBox(QStringLiteral("What is ID3-Tagging?"), page);
  auto* tagText = wrapped(
      QStringLiteral("ID3-Tagging allows you to store additional information such as the Artist's-Name, Album, "
                     "Genre etc... in your mp3-file. It is independent from the file-name and most mp3-players try "
                     "to read the ID3-Tag first to give a more accurate information about the file."),
      tagging);
  tagText->setObjectName(QStringLiteral("Label8"));
  (new QVBoxLayout(tagging))->addWidget(tagText);

  auto* renaming = new QGroupBox(QStringLiteral("What is Mass-Renaming?"), page);
  auto* renameText = wrapped(
      QStringLiteral("Mass-Renaming allows you to rename all selected files into a certain style that you want. "
                     "You probably experieced the different methods people use to name their mp3s. Some put the "
                     "Title in front of the Artist-Name, others put brackets or dashes all around...and who knows "
                     "if it is upper or lower-case... The Mass-Renaming Function now allows you to specify your "
                     "preferred style in naming your files and will rename them all by using the information given "
                     "in the ZUV."),
      renaming);
  renameText->setObjectName(QStringLiteral("Label9"));
  (new QVBoxLayout(renaming))->addWidget(renameText);

  auto* info = new QGroupBox(QStringLiteral("General Information:"), page);
  catalogLabel_ = new ElidedLabel(info);
  catalogLabel_->setObjectName(QStringLiteral("Label4"));
  catalogLabel_->setTextFormat(Qt::PlainText);
  // load adds the catalog's name to this caption through fullText, so caption and name are elided
  // as one text.
  catalogLabel_->setFullText(QStringLiteral("Current ZUV:"));
  selectedLabel_ = new QLabel(QStringLiteral("# Of Entries Selected:"), info);
  selectedLabel_->setObjectName(QStringLiteral("Label5"));
  selectedLabel_->setTextFormat(Qt::PlainText);
  auto* il = new QVBoxLayout(info);
  il->addWidget(catalogLabel_);
  il->addWidget(selectedLabel_);

  auto* options = new QGroupBox(QStringLiteral("General Options"), page);
  renameFilesBox_ = check("Check10", QStringLiteral("Mass-Rename Files"), options);
  renameNonAudioBox_ = check("Check1", QStringLiteral("Also Rename non-audio-files"), options);
  tagMp3sBox_ = check("Check9", QStringLiteral("ID3-(Re-)Tag All MP3s"), options);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(renameFilesBox_);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(20);
  indent->addWidget(renameNonAudioBox_);
  ol->addLayout(indent);
  ol->addWidget(tagMp3sBox_);

  l->addWidget(tagging);
  l->addWidget(renaming);
  l->addWidget(info);
  l->addWidget(options);
  l->addStretch(1);
  return page;
}

QWidget* OptionsWindow::enhancedPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Picture1"));
  auto* l = new QVBoxLayout(page);
  auto* caps = new QGroupBox(QStringLiteral("UpperCase (Capital)-Letter-Settings"), page);
  lowerCaseButton_ = new QRadioButton(QStringLiteral("Lowecase only"), caps);
  upperCaseButton_ = new QRadioButton(QStringLiteral("Capitals Only"), caps);
  wordCapitalsButton_ = new QRadioButton(QStringLiteral("First letter of every Word"), caps);
  nameCapitalButton_ = new QRadioButton(QStringLiteral("First letter of whole filename"), caps);
  capitalsFromCatalogButton_ = new QRadioButton(QStringLiteral("Take directly from ZUV"), caps);
  auto* cl = new QVBoxLayout(caps);
  // This order only decides how the buttons stand on the page. The number stored for each one
  // comes from its place in capitalButtons, so the rows can be moved here without touching saved
  // settings.
  const std::pair<QRadioButton*, const char*> buttons[] = {
      {lowerCaseButton_, "Option7"},    {upperCaseButton_, "Option6"},
      {wordCapitalsButton_, "Option4"}, {nameCapitalButton_, "Option5"},
      {capitalsFromCatalogButton_, "Option3"}};
  // Kept as a member because loadSettings has to lift the group's exclusivity for a moment.
  capitalsGroup_ = new QButtonGroup(caps);
  for (const auto& [b, name] : buttons) {
    b->setObjectName(QLatin1String(name));
    capitalsGroup_->addButton(b);
    cl->addWidget(b);
  }

  auto* opt = new QGroupBox(QStringLiteral("Intelligent Optimizing"), page);
  removeEmptyBracketsBox_ = check("Check6", QStringLiteral("remove empty () and [] entries"), opt);
  removeSpacesBox_ = check("Check5", QStringLiteral("remove useless spaces (recommended)"), opt);
  removeDashesBox_ = check("Check2", QStringLiteral("remove useless dashes (recommended)"), opt);
  underscoreAsSpaceBox_ = check("Check7", QStringLiteral("handle \"_\" as spaces"), opt);
  trackRenumberingBox_ = check("Check8", QStringLiteral("Track#-renumbering (e.g. 01 instead of 1)"), opt);
  noUnderscoreBox_ = check("Check11", QStringLiteral("no \"_\" in filename"), opt);
  auto* ol = new QVBoxLayout(opt);
  for (QCheckBox* c : {removeEmptyBracketsBox_, removeSpacesBox_, removeDashesBox_, underscoreAsSpaceBox_,
                       trackRenumberingBox_, noUnderscoreBox_})
    ol->addWidget(c);

  l->addWidget(caps);
  l->addWidget(opt);
  l->addStretch(1);
  return page;
}

QWidget* OptionsWindow::renamingPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Pic_ren"));
  auto* l = new QVBoxLayout(page);
  auto* frame = new QGroupBox(QStringLiteral("Renaming-Definitions"), page);
  auto* schemeCaption = new QLabel(QStringLiteral("Rename Files With The Following Scheme:"), frame);
  schemeCaption->setObjectName(QStringLiteral("Label1"));
  schemeEdit_ = new QLineEdit(frame);
  schemeEdit_->setObjectName(QStringLiteral("Text2"));
  // The legend's mnemonics lead to the scheme box.
  auto* legend = new QLabel(
      QStringLiteral("$A = &Artist   $S = &Songtitle   $B = Al&bum   $P = &Producer   $N = &Track&number "), frame);
  legend->setObjectName(QStringLiteral("Label6"));
  // A QLabel treats an ampersand as a shortcut mark only when it has a buddy; without this line
  // the ampersands would appear in the legend.
  legend->setBuddy(schemeEdit_);
  auto* yearLegend = new QLabel(QStringLiteral("$Y = Year "), frame);
  yearLegend->setObjectName(QStringLiteral("Label2"));
  stepVariableButton_ = new QPushButton(QStringLiteral("$C = Step Variable..."), frame);
  stepVariableButton_->setObjectName(QStringLiteral("FlatBttn3"));
  zuv::MakeFlatButton(stepVariableButton_);
  auto* extensionNote = new QLabel(QStringLiteral("(The filename-extension .xxx is kept automatically)"), frame);
  extensionNote->setObjectName(QStringLiteral("Label7"));
  for (QLabel* x : {schemeCaption, yearLegend, extensionNote}) x->setTextFormat(Qt::PlainText);

  auto* fl = new QVBoxLayout(frame);
  fl->addWidget(schemeCaption);
  fl->addWidget(schemeEdit_);
  fl->addWidget(legend);
  auto* row = new QHBoxLayout;
  row->addWidget(yearLegend);
  row->addWidget(stepVariableButton_);
  row->addStretch(1);
  fl->addLayout(row);
  fl->addWidget(extensionNote);
  l->addWidget(frame);
  l->addStretch(1);
  return page;
}

QWidget* OptionsWindow::taggingPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pic_tag"));
  auto* l = new QVBoxLayout(page);
  auto* frame = new QGroupBox(QStringLiteral("ID3-Tagging-Settings"), page);
  keepOldTagBox_ = check(
      "Check19", QStringLiteral("Leave entire ID3 header untouched if already existant. (not recommended)"), frame);
  overwriteWithEmptyBox_ = check(
      "Check17", QStringLiteral("Also overwrite old-tags if new tag is an empty string. (recommended)"), frame);
  tagCommentBox_ = check("Check16", QStringLiteral("Tag Comment"), frame);
  tagYearBox_ = check("Check15", QStringLiteral("Tag Year"), frame);
  tagGenreBox_ = check("Check14", QStringLiteral("Tag Genre"), frame);
  tagTitleBox_ = check("Check13", QStringLiteral("Tag Track-Title"), frame);
  tagAlbumBox_ = check("Check12", QStringLiteral("Tag Album"), frame);
  tagArtistBox_ = check("Check4", QStringLiteral("Tag Artist"), frame);
  auto* fl = new QVBoxLayout(frame);
  for (QCheckBox* c : {keepOldTagBox_, overwriteWithEmptyBox_, tagCommentBox_, tagYearBox_, tagGenreBox_,
                       tagTitleBox_, tagAlbumBox_, tagArtistBox_})
    fl->addWidget(c);
  l->addWidget(frame);
  l->addStretch(1);
  return page;
}

// Fills a newly built window with the settings, the catalog's name and the number of selected
// entries. Only a missing catalog makes it fail; without a usable selection the window stays open
// with START disabled. Call it once per window, since both information labels are extended from
// their present text and a second call would add the values again.
bool OptionsWindow::load() {
  selectedCount_ = 0;
  // Must run before anything that can close the window: done saves the state of the widgets, and
  // widgets not yet filled would overwrite the stored settings with blanks.
  loadSettings();
  showCurrentPage();

  const CatalogContext c = ReadCatalogContext(folder_);
  if (c.state == CatalogContext::State::NoCatalog) {
    prompter_.tell(QStringLiteral("Error"), QStringLiteral("There was no opened ZUV found..."),
                   zuv::MsgIcon::Critical);
    // This goes through unload like any other closing, so the lock is released here too.
    done(QDialog::Rejected);
    return false;
  }
  // In any other state workingFile_ stays empty, which keeps START disabled.
  if (c.state == CatalogContext::State::Named) {
    workingFile_ = c.workingFile;
    catalogLabel_->setFullText(catalogLabel_->fullText() + QLatin1Char(' ') + c.documentName);
  }

  const qint64 n = CountSelectedEntries(folder_);
  // A negative count brings the message and leaves selectedCount_ at 0, while a count of 0 is
  // simply shown in the label. START stays disabled either way.
  if (n < 0) {
    prompter_.tell(kTitle, QStringLiteral("There were no files found to mass-rename!"), zuv::MsgIcon::None);
  } else {
    selectedCount_ = n;
    selectedLabel_->setText(selectedLabel_->text() + QLatin1Char(' ') + QString::number(n));
  }
  // Has to come before the focus is set, because the next line picks START or Cancel by whether
  // START is enabled.
  updateStartButton();
  (startButton_->isEnabled() ? startButton_ : cancelButton_)->setFocus();
  return true;
}

void OptionsWindow::updateStartButton() {
  // Without a working file and a selection there is nothing to run on.
  startButton_->setEnabled(!workingFile_.isEmpty() && selectedCount_ > 0);
}

const std::vector<OptionsWindow::CheckSetting>& OptionsWindow::checkSettings() {
  using W = OptionsWindow;
  using S = QuillsetSettings;
  // Pairs each box with its field in the settings. loadSettings and currentSettings both walk this
  // table, so a box with a row here is loaded as well as saved, and one without a row is neither.
  // The rows hold member pointers, not widgets, so one static table serves every window. The Save
  // Settings box has no row: it starts checked in each new window, whatever was chosen last time.
  static const std::vector<CheckSetting> table = {
      {&W::renameNonAudioBox_, &S::option1},      {&W::removeDashesBox_, &S::option2},
      {&W::removeSpacesBox_, &S::option5},        {&W::removeEmptyBracketsBox_, &S::option6},
      {&W::underscoreAsSpaceBox_, &S::option7},   {&W::trackRenumberingBox_, &S::option8},
      {&W::tagMp3sBox_, &S::option9},             {&W::renameFilesBox_, &S::option10},
      {&W::noUnderscoreBox_, &S::option11},       {&W::tagArtistBox_, &S::option4},
      {&W::tagAlbumBox_, &S::option12},           {&W::tagTitleBox_, &S::option13},
      {&W::tagGenreBox_, &S::option14},           {&W::tagYearBox_, &S::option15},
      {&W::tagCommentBox_, &S::option16},         {&W::overwriteWithEmptyBox_, &S::option17},
      {&W::keepOldTagBox_, &S::option19}};
  return table;
}

// The place in this array is the number stored as capitals: 0 takes the case from the ZUV, 1 is
// the first letter of the name, 2 the first letter of every word, 3 capitals only and 4 lower case
// only. A different order would change the meaning of settings files already saved.
std::array<QRadioButton*, 5> OptionsWindow::capitalButtons() const {
  return {capitalsFromCatalogButton_, nameCapitalButton_, wordCapitalsButton_, upperCaseButton_, lowerCaseButton_};
}

void OptionsWindow::loadSettings() {
  const QuillsetSettings s = QuillsetSettings::Load(QuillsetIniFile(folder_));
  zeroRenumberLevel_ = s.renumbering;
  schemeEdit_->setText(s.scheme);
  for (const CheckSetting& c : checkSettings()) setCheckValue(this->*c.box, s.*c.value);
  stepStart_ = s.startstep;
  stepSize_ = s.stepsize;
  // The connections made in the constructor react only to a change, and a box that already had the
  // loaded state sends none. These three lines bring the engine option and the dependent boxes
  // into line in any case.
  engine_.options.renameNonAudio = renameNonAudioBox_->checkState() == Qt::Checked;
  renameNonAudioBox_->setEnabled(renameFilesBox_->checkState() == Qt::Checked);
  overwriteWithEmptyBox_->setEnabled(keepOldTagBox_->checkState() != Qt::Checked);
  const auto byMode = capitalButtons();
  // An unknown mode selects no button at all.
  capitalsGroup_->setExclusive(false);
  // An exclusive group does not let its checked button be cleared, so this loop works only while
  // exclusivity is off.
  for (QRadioButton* b : byMode) b->setChecked(false);
  capitalsGroup_->setExclusive(true);
  // A stored 3 checks the capitals-only button. A stored 5 or -1 is outside the array and leaves
  // all five clear, which currentSettings then reports as -1.
  if (s.capitals >= 0 && s.capitals < int(byMode.size())) byMode[size_t(s.capitals)]->setChecked(true);
}

// The reverse of loadSettings: gathers the widgets and the step and renumbering values, which have
// no widget in this window. Both start and saveSettings use it, so a job runs with the same values
// that are stored on closing.
QuillsetSettings OptionsWindow::currentSettings() const {
  QuillsetSettings s;
  s.renumbering = zeroRenumberLevel_;
  s.scheme = schemeEdit_->text();
  for (const CheckSetting& c : checkSettings()) s.*c.value = checkValue(this->*c.box);
  s.startstep = stepStart_;
  s.stepsize = stepSize_;
  const auto byMode = capitalButtons();
  s.capitals = -1;
  for (size_t m = 0; m < byMode.size(); ++m)
    if (byMode[m]->isChecked()) {
      s.capitals = int(m);
      break;
    }
  return s;
}

// A failed save is reported and nothing more; unload carries on and the window still closes.
void OptionsWindow::saveSettings() {
  QString error;
  if (!currentSettings().Save(QuillsetIniFile(folder_), &error))
    prompter_.tell(QStringLiteral("Error"), QStringLiteral("The settings could not be saved to quilcfg.ini: ") + error,
                   zuv::MsgIcon::Critical);
}

void OptionsWindow::showCurrentPage() {
  const int index = tabs_->currentIndex();
  // The tab's index can serve as the page's index because the constructor adds pages_[0] to
  // pages_[3] in that order.
  for (int i = 0; i < 4; ++i) pages_[i]->setVisible(i == index);
}

void OptionsWindow::start() {
  // The partial state does not count as switched on here: at least one of the two boxes must be
  // fully checked.
  if (tagMp3sBox_->checkState() != Qt::Checked && renameFilesBox_->checkState() != Qt::Checked) {
    prompter_.tell(QStringLiteral("Error."),
                   QStringLiteral("You have to at least enable one of the Mass-renaming or ID3-tagging-Operations"),
                   zuv::MsgIcon::None);
    return;
  }
  if (workingFile_.isEmpty()) return;
  // The options are taken over once, before the worker exists, and replace the engine's whole set,
  // including the one option that is mirrored at each toggle.
  engine_.options = currentSettings().toOptions();
  // Raised for as long as the worker runs, so a close request that reaches done meanwhile is
  // ignored and the lock is not released under a running job.
  running_ = true;
  hide();
  {
    // The block destroys the worker before running_ is cleared and before its parent, this window,
    // closes.
    WorkerWindow worker(folder_, workingFile_, engine_, prompter_, this);
    worker.exec();
  }
  // Must be cleared before the call below, or done would return at once and leave the window
  // hidden but never closed.
  running_ = false;
  done(QDialog::Accepted);
}

void OptionsWindow::unload() {
  if (unloaded_) return;
  // Set before the saving, because a failed save shows a message, and a close request arriving
  // while it is open would otherwise start the unloading again.
  unloaded_ = true;
  if (saveSettingsBox_->isChecked()) saveSettings();
  if (lock_) lock_->release();
}

// QDialog's accept and reject both end here, so Cancel, Escape and the end of a job all get the
// same treatment.
void OptionsWindow::done(int result) {
  // START runs the worker from inside this window; it closes afterwards.
  if (running_) return;
  // Comes before the base call, which ends a running exec: the settings are stored and the lock is
  // free by the time the opener goes on.
  unload();
  QDialog::done(result);
}

}  // namespace quillset
