/*
 * Runs the options dialog from loading the settings to handing the run to the worker window. The
 * constructor builds the pages and wires the signals, then load() fills the controls and looks up
 * the catalog, and START stays disabled until that yields a working file and a selection. The
 * controls themselves hold most of the settings, and one function reads them back both for the run
 * and for saving. Closing through Cancel, a failed load or a finished run goes through done(),
 * which saves the settings and releases the lock once.
 */
#include "optionswindow.h"

#include "stepvariabledialog.h"
#include "workerwindow.h"

#include "program/prompter.h"

#include "flatlook.h"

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
  // The whole text is kept apart from the shown one, because text() returns the shortened form. It
  // also becomes the accessible name, so a screen reader gets the full path.
  void setFullText(const QString& text) {
    full_ = text;
    setAccessibleName(text);
    elide();
  }
  const QString& fullText() const { return full_; }
  // A least width of 0 lets the layout shrink the label below its text; otherwise a long path
  // would force the window wider.
  QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // The cut depends on the width, so it is made again from the full text at each resize; a wider
    // label then regains characters it had dropped.
    elide();
  }

 private:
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

// Settings store a check box as 0 for clear, 1 for ticked and 2 for partly ticked. setCheckValue
// is the reverse.
int checkValue(const QCheckBox* c) {
  switch (c->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

// Any number other than 1 or 2 clears the box, so a stored 7 is read back as 0 at the next save.
// Only a box loaded with 2 is made tristate, which lets the user click through all three states;
// the others switch between on and off.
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

  // The pages must be built before the connections further down, since the page functions create
  // the check boxes and the step button that are connected there.
  TabStrip1 = new QTabWidget(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  pages_[0] = generalPage();
  pages_[1] = enhancedPage();
  pages_[2] = renamingPage();
  pages_[3] = taggingPage();
  TabStrip1->addTab(pages_[0], QStringLiteral("General"));
  TabStrip1->addTab(pages_[1], QStringLiteral("Enhanced"));
  TabStrip1->addTab(pages_[2], QStringLiteral("File-Renaming-Options"));
  TabStrip1->addTab(pages_[3], QStringLiteral("ID3-Tagging-Options"));

  Check3 = check("Check3", QStringLiteral("Save Settings"), this);
  // This box has no stored setting: it starts ticked in every new window, and its state only
  // decides whether closing writes the others.
  Check3->setChecked(true);
  FlatBttn1 = new QPushButton(QStringLiteral("START !"), this);
  FlatBttn1->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(FlatBttn1);
  FlatBttn1->setDefault(true);
  FlatBttn2 = new QPushButton(QStringLiteral("Cancel"), this);
  FlatBttn2->setObjectName(QStringLiteral("FlatBttn2"));
  zuv::MakeFlatButton(FlatBttn2);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Check3);
  bottom->addStretch(1);
  bottom->addWidget(FlatBttn1);
  bottom->addWidget(FlatBttn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabStrip1, 1);
  layout->addLayout(bottom);

  // Keeps this one engine option in step while the window is open; start() later replaces the
  // whole set from the controls.
  connect(Check1, &QCheckBox::toggled, this, [this](bool on) { engine_.options.renameNonAudio = on; });
  // stateChanged is used rather than toggled because a change between partly and fully ticked does
  // not emit toggled. Only a full tick of the renaming box enables its dependent box.
  connect(Check10, &QCheckBox::stateChanged, this, [this]() { Check1->setEnabled(Check10->checkState() == Qt::Checked); });
  connect(Check19, &QCheckBox::stateChanged, this, [this]() { Check17->setEnabled(Check19->checkState() != Qt::Checked); });
  connect(FlatBttn1, &QPushButton::clicked, this, &OptionsWindow::start);
  // reject() ends in done(), so Cancel also saves the settings while "Save Settings" is ticked; it
  // does not discard changes.
  connect(FlatBttn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(FlatBttn3, &QPushButton::clicked, this, [this]() {
    StepVariableDialog d(stepStart_, stepSize_, zeroRenumberLevel_, this);
    d.exec();
  });
  // Connected after the tabs are added, so the change signal sent for the first tab does not reach
  // the handler during construction.
  connect(TabStrip1, &QTabWidget::currentChanged, this, &OptionsWindow::tabsetter);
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

// Each page function returns a widget without a parent; addTab in the constructor gives it to the
// tab widget, which then owns it.
QWidget* OptionsWindow::generalPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pic_general"));
  auto* l = new QVBoxLayout(page);

  auto* tagging = new QGroupBox(QStringLiteral("What is ID3-Tagging?"), page);
  auto* Label8 = wrapped(
      QStringLiteral("ID3-Tagging allows you to store additional information such as the Artist's-Name, Album, "
                     "Genre etc... in your mp3-file. It is independent from the file-name and most mp3-players try "
                     "to read the ID3-Tag first to give a more accurate information about the file."),
      tagging);
  Label8->setObjectName(QStringLiteral("Label8"));
  (new QVBoxLayout(tagging))->addWidget(Label8);

  auto* renaming = new QGroupBox(QStringLiteral("What is Mass-Renaming?"), page);
  auto* Label9 = wrapped(
      QStringLiteral("Mass-Renaming allows you to rename all selected files into a certain style that you want. "
                     "You probably experieced the different methods people use to name their mp3s. Some put the "
                     "Title in front of the Artist-Name, others put brackets or dashes all around...and who knows "
                     "if it is upper or lower-case... The Mass-Renaming Function now allows you to specify your "
                     "preferred style in naming your files and will rename them all by using the information given "
                     "in the ZUV."),
      renaming);
  Label9->setObjectName(QStringLiteral("Label9"));
  (new QVBoxLayout(renaming))->addWidget(Label9);

  auto* info = new QGroupBox(QStringLiteral("General Information:"), page);
  Label4 = new ElidedLabel(info);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setTextFormat(Qt::PlainText);
  // The caption is the start of the final text: load() appends the document name to it, and does
  // the same with the count below.
  Label4->setFullText(QStringLiteral("Current ZUV:"));
  Label5 = new QLabel(QStringLiteral("# Of Entries Selected:"), info);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setTextFormat(Qt::PlainText);
  auto* il = new QVBoxLayout(info);
  il->addWidget(Label4);
  il->addWidget(Label5);

  auto* options = new QGroupBox(QStringLiteral("General Options"), page);
  Check10 = check("Check10", QStringLiteral("Mass-Rename Files"), options);
  Check1 = check("Check1", QStringLiteral("Also Rename non-audio-files"), options);
  Check9 = check("Check9", QStringLiteral("ID3-(Re-)Tag All MP3s"), options);
  auto* ol = new QVBoxLayout(options);
  ol->addWidget(Check10);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(20);
  indent->addWidget(Check1);
  ol->addLayout(indent);
  ol->addWidget(Check9);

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
  Option7 = new QRadioButton(QStringLiteral("Lowecase only"), caps);
  Option6 = new QRadioButton(QStringLiteral("Capitals Only"), caps);
  Option4 = new QRadioButton(QStringLiteral("First letter of every Word"), caps);
  Option5 = new QRadioButton(QStringLiteral("First letter of whole filename"), caps);
  Option3 = new QRadioButton(QStringLiteral("Take directly from ZUV"), caps);
  auto* cl = new QVBoxLayout(caps);
  // This is the order on screen, which differs from the order of the stored mode numbers used when
  // loading and saving.
  const std::pair<QRadioButton*, const char*> buttons[] = {
      {Option7, "Option7"}, {Option6, "Option6"}, {Option4, "Option4"}, {Option5, "Option5"}, {Option3, "Option3"}};
  capitalsGroup_ = new QButtonGroup(caps);
  for (const auto& [b, name] : buttons) {
    b->setObjectName(QLatin1String(name));
    capitalsGroup_->addButton(b);
    cl->addWidget(b);
  }

  auto* opt = new QGroupBox(QStringLiteral("Intelligent Optimizing"), page);
  Check6 = check("Check6", QStringLiteral("remove empty () and [] entries"), opt);
  Check5 = check("Check5", QStringLiteral("remove useless spaces (recommended)"), opt);
  Check2 = check("Check2", QStringLiteral("remove useless dashes (recommended)"), opt);
  Check7 = check("Check7", QStringLiteral("handle \"_\" as spaces"), opt);
  Check8 = check("Check8", QStringLiteral("Track#-renumbering (e.g. 01 instead of 1)"), opt);
  Check11 = check("Check11", QStringLiteral("no \"_\" in filename"), opt);
  auto* ol = new QVBoxLayout(opt);
  for (QCheckBox* c : {Check6, Check5, Check2, Check7, Check8, Check11}) ol->addWidget(c);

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
  auto* Label1 = new QLabel(QStringLiteral("Rename Files With The Following Scheme:"), frame);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text2 = new QLineEdit(frame);
  Text2->setObjectName(QStringLiteral("Text2"));
  // The legend's mnemonics lead to the scheme box.
  auto* Label6 = new QLabel(
      QStringLiteral("$A = &Artist   $S = &Songtitle   $B = Al&bum   $P = &Producer   $N = &Track&number "), frame);
  Label6->setObjectName(QStringLiteral("Label6"));
  Label6->setBuddy(Text2);
  auto* Label2 = new QLabel(QStringLiteral("$Y = Year "), frame);
  Label2->setObjectName(QStringLiteral("Label2"));
  FlatBttn3 = new QPushButton(QStringLiteral("$C = Step Variable..."), frame);
  FlatBttn3->setObjectName(QStringLiteral("FlatBttn3"));
  zuv::MakeFlatButton(FlatBttn3);
  auto* Label7 = new QLabel(QStringLiteral("(The filename-extension .xxx is kept automatically)"), frame);
  Label7->setObjectName(QStringLiteral("Label7"));
  for (QLabel* x : {Label1, Label2, Label7}) x->setTextFormat(Qt::PlainText);

  auto* fl = new QVBoxLayout(frame);
  fl->addWidget(Label1);
  fl->addWidget(Text2);
  fl->addWidget(Label6);
  auto* row = new QHBoxLayout;
  row->addWidget(Label2);
  row->addWidget(FlatBttn3);
  row->addStretch(1);
  fl->addLayout(row);
  fl->addWidget(Label7);
  l->addWidget(frame);
  l->addStretch(1);
  return page;
}

QWidget* OptionsWindow::taggingPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pic_tag"));
  auto* l = new QVBoxLayout(page);
  auto* frame = new QGroupBox(QStringLiteral("ID3-Tagging-Settings"), page);
  Check19 = check("Check19", QStringLiteral("Leave entire ID3 header untouched if already existant. (not recommended)"),
                  frame);
  Check17 = check("Check17", QStringLiteral("Also overwrite old-tags if new tag is an empty string. (recommended)"),
                  frame);
  Check16 = check("Check16", QStringLiteral("Tag Comment"), frame);
  Check15 = check("Check15", QStringLiteral("Tag Year"), frame);
  Check14 = check("Check14", QStringLiteral("Tag Genre"), frame);
  Check13 = check("Check13", QStringLiteral("Tag Track-Title"), frame);
  Check12 = check("Check12", QStringLiteral("Tag Album"), frame);
  Check4 = check("Check4", QStringLiteral("Tag Artist"), frame);
  auto* fl = new QVBoxLayout(frame);
  for (QCheckBox* c : {Check19, Check17, Check16, Check15, Check14, Check13, Check12, Check4}) fl->addWidget(c);
  l->addWidget(frame);
  l->addStretch(1);
  return page;
}

// Meant to run once per window, before exec(), because it appends to the label captions instead of
// replacing them.
bool OptionsWindow::load() {
  selectedCount_ = 0;
  // Must come before the catalog check. If there is no catalog, done() below saves whatever the
  // controls hold, and without this step the blank controls would overwrite the user's stored
  // settings.
  settingsloader();
  tabsetter();

  const CatalogContext c = ReadCatalogContext(folder_);
  if (c.state == CatalogContext::State::NoCatalog) {
    prompter_.tell(QStringLiteral("Error"), QStringLiteral("There was no opened ZUV found..."),
                   zuv::MsgIcon::Critical);
    done(QDialog::Rejected);
    return false;
  }
  // In any other state workingFile_ stays empty, so the window still opens but START remains
  // disabled.
  if (c.state == CatalogContext::State::Named) {
    workingFile_ = c.workingFile;
    Label4->setFullText(Label4->fullText() + QLatin1Char(' ') + c.documentName);
  }

  const qint64 n = CountSelectedEntries(folder_);
  // A negative count brings up the message and leaves selectedCount_ at 0. A count of 0 is simply
  // shown in the label. START is disabled in both cases.
  if (n < 0) {
    prompter_.tell(kTitle, QStringLiteral("There were no files found to mass-rename!"), zuv::MsgIcon::None);
  } else {
    selectedCount_ = n;
    Label5->setText(Label5->text() + QLatin1Char(' ') + QString::number(n));
  }
  updateStartButton();
  (FlatBttn1->isEnabled() ? FlatBttn1 : FlatBttn2)->setFocus();
  return true;
}

void OptionsWindow::updateStartButton() {
  // Without a working file and a selection there is nothing to run on.
  FlatBttn1->setEnabled(!workingFile_.isEmpty() && selectedCount_ > 0);
}

void OptionsWindow::settingsloader() {
  const QuillsetSettings s = QuillsetSettings::Load(QuillsetIniFile(folder_));
  zeroRenumberLevel_ = s.renumbering;
  Text2->setText(s.scheme);
  // Pairs each box with its own stored option. A new check box needs a row here and a matching
  // line in currentSettings(), or its value is lost on the next save.
  const std::pair<QCheckBox*, int> checks[] = {
      {Check1, s.option1},   {Check2, s.option2},   {Check5, s.option5},   {Check6, s.option6},
      {Check7, s.option7},   {Check8, s.option8},   {Check9, s.option9},   {Check10, s.option10},
      {Check11, s.option11}, {Check4, s.option4},   {Check12, s.option12}, {Check13, s.option13},
      {Check14, s.option14}, {Check15, s.option15}, {Check16, s.option16}, {Check17, s.option17},
      {Check19, s.option19}};
  for (const auto& [c, v] : checks) setCheckValue(c, v);
  stepStart_ = s.startstep;
  stepSize_ = s.stepsize;
  // The next three statements repeat the work of the signal handlers because signals are sent only
  // on a change. With option10 stored as 0 in a new window, Check10 is already clear and sends
  // nothing, so Check1 would stay enabled without them.
  engine_.options.renameNonAudio = Check1->checkState() == Qt::Checked;
  Check1->setEnabled(Check10->checkState() == Qt::Checked);
  Check17->setEnabled(Check19->checkState() != Qt::Checked);
  // The index is the stored mode number: 0 takes the capitals from the ZUV, 2 is the first letter
  // of every word, 4 is lowercase only. currentSettings() must use the same order.
  QRadioButton* const byMode[] = {Option3, Option5, Option4, Option6, Option7};
  // An unknown mode selects no button at all.
  capitalsGroup_->setExclusive(false);
  // An exclusive group does not let its checked button be cleared, so this loop has to run while
  // exclusivity is off.
  for (QRadioButton* b : byMode) b->setChecked(false);
  capitalsGroup_->setExclusive(true);
  if (s.capitals >= 0 && s.capitals <= 4) byMode[s.capitals]->setChecked(true);
}

// Reads the controls without changing anything. Disabled boxes are read too, so their values
// survive a save. The step values and the renumbering level have no control on the pages and come
// from the members.
QuillsetSettings OptionsWindow::currentSettings() const {
  QuillsetSettings s;
  s.renumbering = zeroRenumberLevel_;
  s.scheme = Text2->text();
  s.option1 = checkValue(Check1);
  s.option2 = checkValue(Check2);
  s.option5 = checkValue(Check5);
  s.option6 = checkValue(Check6);
  s.option7 = checkValue(Check7);
  s.option8 = checkValue(Check8);
  s.option9 = checkValue(Check9);
  s.option10 = checkValue(Check10);
  s.option11 = checkValue(Check11);
  s.startstep = stepStart_;
  s.stepsize = stepSize_;
  s.option4 = checkValue(Check4);
  s.option12 = checkValue(Check12);
  s.option13 = checkValue(Check13);
  s.option14 = checkValue(Check14);
  s.option15 = checkValue(Check15);
  s.option16 = checkValue(Check16);
  s.option17 = checkValue(Check17);
  s.option19 = checkValue(Check19);
  const QRadioButton* const byMode[] = {Option3, Option5, Option4, Option6, Option7};
  // Stays -1 when no button is checked. A stored mode of 7, for example, selects nothing on
  // loading and is written back as -1.
  s.capitals = -1;
  for (int m = 0; m < 5; ++m)
    if (byMode[m]->isChecked()) {
      s.capitals = m;
      break;
    }
  return s;
}

// A failed save is reported but does not stop the window from closing.
void OptionsWindow::settingssaver() {
  QString error;
  if (!currentSettings().Save(QuillsetIniFile(folder_), &error))
    prompter_.tell(QStringLiteral("Error"), QStringLiteral("The settings could not be saved to quilcfg.ini: ") + error,
                   zuv::MsgIcon::Critical);
}

// Page and tab indexes must agree: the constructor adds the tabs in the order of pages_, and the
// loop covers exactly those four.
void OptionsWindow::tabsetter() {
  const int index = TabStrip1->currentIndex();
  for (int i = 0; i < 4; ++i) pages_[i]->setVisible(i == index);
}

void OptionsWindow::start() {
  // A partly ticked box does not count as enabled here; at least one of the two needs a full tick.
  if (Check9->checkState() != Qt::Checked && Check10->checkState() != Qt::Checked) {
    prompter_.tell(QStringLiteral("Error."),
                   QStringLiteral("You have to at least enable one of the Mass-renaming or ID3-tagging-Operations"),
                   zuv::MsgIcon::None);
    return;
  }
  if (workingFile_.isEmpty()) return;
  engine_.options = currentSettings().toOptions();
  // Set before the worker runs so that done() ignores attempts to close this window, its parent,
  // during the run. The lock therefore stays held until the worker has finished.
  running_ = true;
  hide();
  {
    // The inner block destroys the worker window before this one is closed.
    WorkerWindow worker(folder_, workingFile_, engine_, prompter_, this);
    worker.exec();
  }
  // Must be cleared first, or the done() call below would return at once and neither save the
  // settings nor release the lock.
  running_ = false;
  done(QDialog::Accepted);
}

void OptionsWindow::unload() {
  // done() can be called more than once; the flag keeps the settings from being saved and the lock
  // from being released a second time.
  if (unloaded_) return;
  unloaded_ = true;
  if (Check3->isChecked()) settingssaver();
  // The lock belongs to the caller and may be null, in which case there is nothing to release.
  if (lock_) lock_->release();
}

void OptionsWindow::done(int result) {
  // START runs the worker from inside this window; it closes afterwards.
  if (running_) return;
  // Saving and unlocking come before QDialog::done(), so both are finished when the caller's
  // exec() returns.
  unload();
  QDialog::done(result);
}

}  // namespace quillset
