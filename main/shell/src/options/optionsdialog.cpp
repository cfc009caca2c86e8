/*
 * Lets the user edit the program's settings on seven tab pages. form_ holds the values being
 * edited: settingsLoader() fills it from the settings file, showForm() copies it to the controls,
 * and user input goes back into it through signals that setting a control from code does not send.
 * Only Ok writes the form back, through changeApplyer(); Cancel drops it. The extension lists work
 * differently: enabling or disabling an extension is stored at once, and done() reloads the
 * plug-ins when one of them was switched. build() has to run first, since the other methods use
 * the widgets it creates.
 */
#include "optionsdialog.h"

#include "entrylistview.h"
#include "flatlook.h"
#include "icons.h"
#include "linklabel.h"
#include "mainwindow.h"

#include "extensions/extensionlists.h"
#include "program/core.h"
#include "program/documenttable.h"
#include "program/weblinks.h"
#include "settings/keystore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zuv {

namespace {

constexpr int kEnabledIcon = 1;
constexpr int kDisabledIcon = 2;

// The dialog's image list: 1 an enabled, 2 a disabled extension.
QIcon ExtensionIcon(int image) {
  const QIcon piece = MenuIcon(83);
  if (image == kEnabledIcon) return piece;
  return QIcon(piece.pixmap(QSize(16, 16), QIcon::Disabled));
}

QLabel* PlainLabel(const QString& text, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// A caption in front of its field: one line.
QLabel* FieldLabel(const QString& text) {
  QLabel* l = PlainLabel(text);
  l->setWordWrap(false);
  return l;
}

QPushButton* FlatButton(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  MakeFlatButton(b);
  // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
  // whichever has the focus. Switched off, Enter stays with Command1, which build() makes the
  // default.
  b->setAutoDefault(false);
  return b;
}

// Which box a control number is, for the form.
OptionsForm::Box BoxOf(int number) {
  switch (number) {
    case 1: return OptionsForm::Check1;
    case 2: return OptionsForm::Check2;
    case 3: return OptionsForm::Check3;
    case 4: return OptionsForm::Check4;
    case 5: return OptionsForm::Check5;
    case 6: return OptionsForm::Check6;
    case 8: return OptionsForm::Check8;
    case 9: return OptionsForm::Check9;
    case 10: return OptionsForm::Check10;
    case 11: return OptionsForm::Check11;
    case 12: return OptionsForm::Check12;
    default: return OptionsForm::Check14;
  }
}

// build() and showForm() use Check[n] for each number here without a null test, so a page builder
// must have created that box before.
constexpr int kBoxNumbers[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14};

}  // namespace

// The widgets are built first and filled afterwards, because the later steps read or set them. A
// null parent is replaced by the main window. openLists may be empty; it is asked only when the
// options are applied.
OptionsDialog::OptionsDialog(Core& core, MainWindow& main, std::function<QList<EntryListView*>()> openLists,
                             QWidget* parent)
    : QDialog(parent ? parent : &main), core_(core), main_(main), openLists_(std::move(openLists)) {
  setObjectName(QStringLiteral("options"));
  setWindowTitle(QStringLiteral("Options"));
  setWindowIcon(MenuIcon(67));
  registerFileTypes = [this] {
    KeyStore store(KeyStore::defaultPath());
    RegisterFileTypes(core_, store, QCoreApplication::applicationFilePath());
  };
  addOnStart = [this](const QString& tag) { main_.AddOnStart(tag); };
  openAddress = [this](const QString& address) { return OpenWebAddress(address, core_.prompter()); };
  build();

  // Loading the window.
  Flattener(this, FlatWindow::Settings, core_.options.FLATTENCONTROLS);
  // SetListPictures: the main window has no background picture of its own,
  // so the extension lists keep their plain background.
  settingsLoader();
  PLUGReloadyO = false;
  extensionINI();
  allowtabbies();
  TabStrip1_Click();
  // The tab strip takes no visible focus: the window opens with the focus
  // on the first page's button, where the user sees it.
  Command4->setFocus();

  // While the dialog is open, hidden windows nobody uses are unloaded.
  Timer6 = new QTimer(this);
  Timer6->setObjectName(QStringLiteral("Timer6"));
  Timer6->setInterval(3000);
  connect(Timer6, &QTimer::timeout, this, [this] { main_.Timer6_Timer(); });
  Timer6->start();
}

OptionsDialog::~OptionsDialog() = default;

// ---------------------------------------------------------------- building

QWidget* OptionsDialog::page(const QString& title, const QIcon& image, QWidget** slot, int number) {
  // No parent yet: the stacked widget takes ownership when build() adds the page.
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("Picture%1").arg(number));
  *slot = w;
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* head = new QHBoxLayout;
  auto* picture = new QLabel;
  picture->setPixmap(image.pixmap(32, 32));
  auto* name = PlainLabel(title);
  name->setWordWrap(false);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  name->setFont(big);
  head->addWidget(picture);
  head->addWidget(name, 1);
  layout->addLayout(head);
  return w;
}

QWidget* OptionsDialog::buildGeneral() {
  QWidget* w = page(QStringLiteral("General"), ProgramIcon(), &Picture[1], 1);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* reg = new QGroupBox(QStringLiteral("Filetype-registration:"));
  auto* r = new QGridLayout(reg);
  r->addWidget(PlainLabel(QStringLiteral("The following document(s) will be associated with ZUV:")), 0, 0, 1, 2);
  auto* kind = PlainLabel(QStringLiteral("Standard ZUV Document (.ZUV)"));
  kind->setContentsMargins(16, 0, 0, 0);
  r->addWidget(kind, 1, 0);
  Command4 = FlatButton(QStringLiteral("Command4"), QStringLiteral("Register filetypes!"));
  r->addWidget(Command4, 1, 1, Qt::AlignRight);
  r->addWidget(PlainLabel(QStringLiteral(
                   "Click on \"Register filetypes!\" if you want ZUV to open those files. (strongly recommended!)")),
               2, 0, 1, 2);
  layout->addWidget(reg);

  auto* doc = new QGroupBox(QStringLiteral("ZUV-default-document-settings:"));
  auto* d = new QVBoxLayout(doc);
  Check[5] = new QCheckBox(QStringLiteral("Set icons with help of tagging (otherwise: with help of extension)"));
  Check[6] = new QCheckBox(QStringLiteral("If tagging is unknown then use filename-extension"));
  d->addWidget(Check[5]);
  d->addWidget(Check[6]);
  layout->addWidget(doc);
  layout->addStretch(1);
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  return w;
}

QWidget* OptionsDialog::buildExtensions() {
  QWidget* w = page(QStringLiteral("Extensions"), MenuIcon(83), &Picture[2], 2);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  // Builds one group of a list and three buttons. The pointers come in by reference, so the
  // assignments below fill the dialog's own members, such as ListView2 and Command9 to Command11
  // in the first call. extensionINI() relies on them being set.
  auto list = [this](QTreeWidget*& view, const char* name, const QString& frame, const QString& first,
                     QPushButton*& configure, const char* configureName, QPushButton*& info, const char* infoName,
                     QPushButton*& toggle, const char* toggleName) {
    auto* box = new QGroupBox(frame);
    auto* g = new QGridLayout(box);
    view = new QTreeWidget;
    view->setObjectName(QLatin1String(name));
    // The column order is a contract: fillList() writes name, file name and YES or NO in this
    // order, selectRow() updates column 2, and the file name in column 1 is the key for looking
    // up, switching and configuring an extension.
    view->setHeaderLabels({first, QStringLiteral("Filename"), QStringLiteral("Enabled")});
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->header()->setStretchLastSection(false);
    view->header()->resizeSection(0, 190);
    view->header()->resizeSection(1, 140);
    view->header()->resizeSection(2, 60);
    view->setMinimumHeight(100);
    configure = FlatButton(QLatin1String(configureName), QStringLiteral("Configure..."));
    info = FlatButton(QLatin1String(infoName), QStringLiteral("Information..."));
    toggle = FlatButton(QLatin1String(toggleName), QStringLiteral("Disable"));
    g->addWidget(view, 0, 0, 4, 1);
    g->addWidget(configure, 0, 1);
    g->addWidget(info, 1, 1);
    g->addWidget(toggle, 2, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(0, 1);
    // A click on the row that is already current does not change the current item, so clicks have
    // a connection of their own; the keyboard and code that sets the row come in through the
    // second one.
    connect(view, &QTreeWidget::itemClicked, this, [this] { extselect(); });
    connect(view, &QTreeWidget::currentItemChanged, this, [this] { extselect(); });
    return box;
  };
  layout->addWidget(list(ListView2, "ListView2", QStringLiteral("Currently Installed Automatic Plug-Ins"),
                         QStringLiteral("Plug-In"), Command9, "Command9", Command10, "Command10", Command11,
                         "Command11"));
  layout->addWidget(list(ListView1, "ListView1", QStringLiteral("Currently Installed User-Plug-Ins"),
                         QStringLiteral("Add-On"), Command6, "Command6", Command7, "Command7", Command8, "Command8"));
  layout->addWidget(PlainLabel(
      QStringLiteral("Note: You will have to restart ZUV so that the \"Enabling/Disabling\"-Changes get applied.")));
  Label4 = new LinkLabel;
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setTextFormat(Qt::PlainText);
  Label4->setText(QStringLiteral("Download the newest extensions here."));
  const QString address = ExtensionsPageAddress(core_);
  if (WebAddress(address).isValid()) {
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setStyleSheet(QStringLiteral("color: #1d5fb4; text-decoration: underline;"));
    Label4->setToolTip(address);
  } else {
    Label4->setToolTip(QStringLiteral("No download page is set (the setting EXTENSIONSPAGE or HOMEPAGE)."));
  }
  layout->addWidget(Label4);

  connect(Command9, &QPushButton::clicked, this, [this] { configOrInfo(ExtensionKind::PlugIn, QStringLiteral("config")); });
  connect(Command10, &QPushButton::clicked, this, [this] { configOrInfo(ExtensionKind::PlugIn, QStringLiteral("info")); });
  connect(Command11, &QPushButton::clicked, this, [this] { toggleExtension(ExtensionKind::PlugIn); });
  connect(Command6, &QPushButton::clicked, this, [this] { configOrInfo(ExtensionKind::AddOn, QStringLiteral("config")); });
  connect(Command7, &QPushButton::clicked, this, [this] { configOrInfo(ExtensionKind::AddOn, QStringLiteral("info")); });
  connect(Command8, &QPushButton::clicked, this, [this] { toggleExtension(ExtensionKind::AddOn); });
  connect(Label4, &LinkLabel::clicked, this, [this] { Label4_Click(); });
  return w;
}

QWidget* OptionsDialog::buildListView() {
  QWidget* w = page(QStringLiteral("List-View"), MenuIcon(42), &Picture[5], 5);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General List-View-Settings"));
  auto* g = new QVBoxLayout(general);
  Check[12] = new QCheckBox(QStringLiteral("Show ZUV-background-pixmap"));
  Check[14] = new QCheckBox(QStringLiteral("Show grid-lines in report-view"));
  g->addWidget(Check[12]);
  g->addWidget(Check[14]);
  layout->addWidget(general);

  auto* defaults = new QGroupBox(QStringLiteral("Default List-View-Settings:"));
  auto* d = new QGridLayout(defaults);
  Combo2 = new QComboBox;
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo3 = new QComboBox;
  Combo3->setObjectName(QStringLiteral("Combo3"));
  d->addWidget(FieldLabel(QStringLiteral("Default view-style:")), 0, 0);
  d->addWidget(Combo2, 0, 1);
  d->addWidget(FieldLabel(QStringLiteral("Default-Column-Setting for Report-View:")), 1, 0);
  d->addWidget(Combo3, 1, 1);
  d->addWidget(PlainLabel(QStringLiteral("Defaults For Recursive Entry-Viewing:")), 2, 0, 1, 2);
  Option[1] = new QRadioButton(QStringLiteral("Show entries of selected folder (Recommended)"));
  Option[2] = new QRadioButton(QStringLiteral("Show entries of selected folder and all sub-folders (slower)"));
  d->addWidget(Option[1], 3, 0, 1, 2);
  d->addWidget(Option[2], 4, 0, 1, 2);
  d->setColumnStretch(1, 1);
  subViewGroup_ = new QButtonGroup(this);
  subViewGroup_->addButton(Option[1], 1);
  subViewGroup_->addButton(Option[2], 2);
  layout->addWidget(defaults);
  layout->addStretch(1);

  // activated comes only from a choice the user makes, not from setCurrentIndex(), so filling the
  // boxes in showForm() does not write back into the form.
  connect(Combo2, &QComboBox::activated, this, [this](int i) { form_.setListStyle(Combo2->itemText(i)); });
  connect(Combo3, &QComboBox::activated, this, [this](int i) { form_.setLayout(Combo3->itemText(i)); });
  connect(Option[1], &QRadioButton::clicked, this, [this] { form_.subViewing = false; });
  connect(Option[2], &QRadioButton::clicked, this, [this] { form_.subViewing = true; });
  return w;
}

QWidget* OptionsDialog::buildFileAdding() {
  QWidget* w = page(QStringLiteral("File-Adding"), MenuIcon(51), &Picture[3], 3);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General Options"));
  Check[1] = new QCheckBox(QStringLiteral("Never add files with a size of 0."));
  (new QVBoxLayout(general))->addWidget(Check[1]);
  layout->addWidget(general);

  auto* tagging = new QGroupBox(QStringLiteral("Default Audio Tagging"));
  auto* t = new QGridLayout(tagging);
  Combo1 = new QComboBox;
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Text1 = new QLineEdit;
  Text1->setObjectName(QStringLiteral("Text1"));
  t->addWidget(FieldLabel(QStringLiteral("Default value for type of CD:")), 0, 0);
  t->addWidget(Combo1, 0, 1);
  t->addWidget(FieldLabel(QStringLiteral("Default value for comment:")), 1, 0);
  t->addWidget(Text1, 1, 1);
  t->addWidget(PlainLabel(QStringLiteral("Note: A default value for the comment will replace the de-tagged comment "
                                         "of mp3s. Leave this field blank for no default comment.")),
               2, 0, 1, 2);
  t->setColumnStretch(1, 1);
  layout->addWidget(tagging);

  auto* renumber = new QGroupBox(QStringLiteral("Auto-renumbering and leading zeros"));
  auto* r = new QVBoxLayout(renumber);
  Check[2] = new QCheckBox(QStringLiteral("Insert files with auto-renumbering"));
  Option[5] = new QRadioButton(QStringLiteral("2 Leading zeros: ## (example: 01, 02 ... 10, 11)"));
  Option[6] = new QRadioButton(QStringLiteral("3 Leading zeros: ### (example: 001, 002 ... 010, 011)"));
  Option[7] = new QRadioButton(QStringLiteral("4 Leading zeros: #### (example: 0001, 0002 ... 0010, 0011)"));
  Check[4] = new QCheckBox(QStringLiteral("View differently formatted tags with these new renumbering-rules."));
  r->addWidget(Check[2]);
  renumberGroup_ = new QButtonGroup(this);
  // Option 5, 6 and 7 get the ids 1, 2 and 3, the numbering the form uses too: choosing Option[6],
  // the one with three digits, passes 2 to the form, and showForm() looks the button up by
  // renumberOption.
  for (int i = 5; i <= 7; ++i) {
    auto* row = new QHBoxLayout;
    row->addSpacing(18);
    row->addWidget(Option[i], 1);
    r->addLayout(row);
    renumberGroup_->addButton(Option[i], i - 4);
    connect(Option[i], &QRadioButton::clicked, this, [this, i] { form_.selectRenumberOption(i - 4); });
  }
  r->addWidget(Check[4]);
  layout->addWidget(renumber);
  layout->addStretch(1);

  connect(Combo1, &QComboBox::activated, this, [this](int i) { form_.setAudioType(Combo1->itemText(i)); });
  connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) { form_.comment = t; });
  Text1->installEventFilter(this);
  return w;
}

QWidget* OptionsDialog::buildScanning() {
  QWidget* w = page(QStringLiteral("Filename-Scanning"), MenuIcon(37), &Picture[4], 4);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General:"));
  Check[11] = new QCheckBox(QStringLiteral("Read ID3 tags of mp3 files"));
  (new QVBoxLayout(general))->addWidget(Check[11]);
  layout->addWidget(general);
  auto* others = new QGroupBox(QStringLiteral("Tagging of non mp3s"));
  Check[9] = new QCheckBox(QStringLiteral("Tag all audio files (wav, voc, mod...)"));
  (new QVBoxLayout(others))->addWidget(Check[9]);
  layout->addWidget(others);
  Check[8] = new QCheckBox(QStringLiteral("Also read folder names for getting Album name etc..."));
  Check[3] = new QCheckBox(QStringLiteral("Scan filename if there's no tagging available"));
  layout->addWidget(Check[8]);
  layout->addWidget(Check[3]);

  Frame7 = new QGroupBox(QStringLiteral("Standard scan scheme:"));
  Frame7->setObjectName(QStringLiteral("Frame7"));
  auto* f = new QGridLayout(Frame7);
  Check[10] = new QCheckBox(QStringLiteral("Songtitle got absolute priority (default = yes)"));
  scheme = new QLineEdit(OptionsForm::DefaultScheme());
  scheme->setObjectName(QStringLiteral("scheme"));
  f->addWidget(Check[10], 0, 0, 1, 3);
  f->addWidget(scheme, 1, 0, 1, 3);
  // The letter after each & is an Alt shortcut that leads to the scheme box, through the buddy set
  // below. The last entry has no & and gets no buddy.
  const char* const legend[] = {"$A = &Artist", "$S = &Songtitle", "$P = &Producer",
                                "$B = Al&bum",  "$I = &IGNORE",    "Track#: <automatic>"};
  for (int i = 0; i < 6; ++i) {
    auto* l = new QLabel(QString::fromLatin1(legend[i]));
    l->setObjectName(QStringLiteral("Label%1").arg(i + 7));
    l->setTextFormat(Qt::PlainText);
    if (i < 5) l->setBuddy(scheme);
    // The labels are numbered from 7 and fill rows of three: i = 4 gives Label11 in row 3, column
    // 1.
    SchemeLabel[i + 7] = l;
    f->addWidget(l, 2 + i / 3, i % 3);
  }
  layout->addWidget(Frame7);
  layout->addStretch(1);
  connect(scheme, &QLineEdit::textEdited, this, [this](const QString& t) { form_.scheme = t; });
  scheme->installEventFilter(this);
  return w;
}

QWidget* OptionsDialog::buildOptimizing() {
  QWidget* w = page(QStringLiteral("Intelligent Optimizing"), MenuIcon(55), &Picture[6], 6);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* box = new QGroupBox(QStringLiteral("Default UpperCase (Capital)-Letter-Settings"));
  auto* b = new QVBoxLayout(box);
  caseGroup_ = new QButtonGroup(this);
  for (const OptionsForm::CaseOption& c : OptionsForm::kCaseOptions) {
    // The number is what follows the first six characters of the name, so "Option3" would give 3.
    // It must not be 1, 2, 5, 6 or 7: those entries of Option already hold the buttons of pages
    // built earlier and would be overwritten.
    const int number = QString::fromLatin1(c.name).mid(6).toInt();
    Option[number] = new QRadioButton(QString::fromLatin1(c.caption));
    Option[number]->setObjectName(QLatin1String(c.name));
    b->addWidget(Option[number]);
    // The stored value itself is the button's id, which lets showForm() find the button from
    // caseMode. A value of -1 would not work, because QButtonGroup then hands out an id of its
    // own.
    caseGroup_->addButton(Option[number], c.value);
    const int value = c.value;
    connect(Option[number], &QRadioButton::clicked, this, [this, value] { form_.caseMode = value; });
  }
  layout->addWidget(box);
  layout->addWidget(PlainLabel(
      QStringLiteral("Intelligent Optimizing will automatically reformat new ZUV-entries in a way that you define. If "
                     "you are not sure what to do, just leave those settings untouched, because they will save you "
                     "lots of work.")));
  layout->addStretch(1);
  return w;
}

QWidget* OptionsDialog::buildScripting() {
  QWidget* w = page(QStringLiteral("Scripting"), MenuIcon(85), &Picture[7], 7);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* box = new QGroupBox(QStringLiteral("Not available yet..."));
  auto* b = new QVBoxLayout(box);
  b->addWidget(PlainLabel(QStringLiteral("ZUV-Scripting will let you automate your catalogs with small scripts.")));
  b->addWidget(PlainLabel(QStringLiteral("It will come with a later version of ZUV.")));
  layout->addWidget(box);
  layout->addStretch(1);
  return w;
}

void OptionsDialog::build() {
  TabStrip1 = new QTabBar;
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  TabStrip1->setExpanding(false);
  TabStrip1->setDrawBase(false);
  // Every tab stays in sight: the dialog is as wide as its tabs.
  TabStrip1->setUsesScrollButtons(false);
  // These captions and the addWidget() calls below must keep the same order, since
  // TabStrip1_Click() uses the tab's index as the page's index.
  for (const char* t : {"General", "Extensions", "List-View", "File-Adding", "Filename-Scanning",
                        "Intelligent Optimizing", "Scripting"})
    TabStrip1->addTab(QString::fromLatin1(t));
  pages_ = new QStackedWidget;
  // In tab order; each page keeps its own container name.
  pages_->addWidget(buildGeneral());
  pages_->addWidget(buildExtensions());
  pages_->addWidget(buildListView());
  pages_->addWidget(buildFileAdding());
  pages_->addWidget(buildScanning());
  pages_->addWidget(buildOptimizing());
  pages_->addWidget(buildScripting());
  auto* frame = new QGroupBox;
  (new QVBoxLayout(frame))->addWidget(pages_);

  Command1 = FlatButton(QStringLiteral("Command1"), QStringLiteral("Ok"));
  Command1->setDefault(true);
  FlatBttn1 = FlatButton(QStringLiteral("FlatBttn1"), QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Command1);
  buttons->addWidget(FlatBttn1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabStrip1);
  layout->addWidget(frame, 1);
  layout->addLayout(buttons);

  for (int n : kBoxNumbers) {
    Check[n]->setObjectName(QStringLiteral("Check%1").arg(n));
    // clicked, unlike toggled, is silent when showForm() sets a box from code, so only the user's
    // clicks reach boxClicked().
    connect(Check[n], &QCheckBox::clicked, this, [this, n](bool on) { boxClicked(n, on); });
  }
  for (int n = 1; n <= 10; ++n)
    if (Option[n] && Option[n]->objectName().isEmpty()) Option[n]->setObjectName(QStringLiteral("Option%1").arg(n));
  for (QComboBox* c : {Combo1, Combo2, Combo3}) c->setMinimumContentsLength(18);

  // Connected after the tabs and pages exist: adding the first tab to an empty strip already makes
  // it current, and the handler needs pages_.
  connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(FlatBttn1, &QPushButton::clicked, this, [this] { reject(); });
  resize(640, 560);
}

// ---------------------------------------------------------------- form and controls

void OptionsDialog::selectNone(QButtonGroup* group) {
  // An exclusive group does not let its checked button be unchecked, so the rule is lifted for the
  // moment and put back afterwards.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

// Brings the controls in line with the form: checks, choices and texts first, then which of them
// can be used. It changes nothing in the form and can be called as often as needed. showing_ makes
// boxClicked() ignore anything that arrives meanwhile.
void OptionsDialog::showForm() {
  showing_ = true;
  for (int n : kBoxNumbers) Check[n]->setChecked(form_.checked(BoxOf(n)));
  // A stored value that matches no button leaves the whole group unchecked instead of showing a
  // choice the settings do not hold.
  if (QAbstractButton* b = caseGroup_->button(form_.caseMode))
    b->setChecked(true);
  else
    selectNone(caseGroup_);
  (form_.subViewing ? Option[2] : Option[1])->setChecked(true);
  if (QAbstractButton* b = renumberGroup_->button(form_.renumberOption))
    b->setChecked(true);
  else
    selectNone(renumberGroup_);
  // Refills a box only when its items differ from the wanted ones, then selects by text. A text
  // that is not in the list gives index -1, which leaves the box without a choice, while the form
  // keeps its text.
  auto fill = [](QComboBox* c, const QStringList& items, const QString& text) {
    QStringList have;
    for (int i = 0; i < c->count(); ++i) have << c->itemText(i);
    if (have != items) {
      c->clear();
      c->addItems(items);
    }
    c->setCurrentIndex(int(items.indexOf(text)));
  };
  fill(Combo1, OptionsForm::AudioTypeItems(), form_.audioType);
  fill(Combo2, OptionsForm::ListStyleItems(), form_.listStyle);
  fill(Combo3, form_.layoutItems, form_.layout);
  if (Text1->text() != form_.comment) Text1->setText(form_.comment);
  if (scheme->text() != form_.scheme) scheme->setText(form_.scheme);
  // The renumbering choices can be used only while the form says renumbering is on; the scheme
  // frame and its contents follow schemeEnabled() in the same way. Greying a control out does not
  // touch its value in the form.
  for (int i = 5; i <= 7; ++i) Option[i]->setEnabled(form_.renumberingEnabled());
  Check[4]->setEnabled(form_.renumberingEnabled());
  Frame7->setEnabled(form_.schemeEnabled());
  scheme->setEnabled(form_.schemeEnabled());
  for (int i = 7; i <= 12; ++i) SchemeLabel[i]->setEnabled(form_.schemeEnabled());
  Check[10]->setEnabled(form_.schemeEnabled());
  showing_ = false;
}

void OptionsDialog::boxClicked(int number, bool on) {
  if (showing_) return;
  form_.setChecked(BoxOf(number), on);
  showForm();
}

void OptionsDialog::status(const QString& text) { main_.status(text); }

void OptionsDialog::settingsLoader() {
  // Starting from a fresh form clears whatever an earlier load or edit left. The level from the
  // settings goes into the running options right here, before any Ok.
  form_ = OptionsForm();
  const int level = form_.settingsLoader(core_.ini(), ColumnLayoutNames(core_.configFolder()));
  core_.options.RENUMBERINGLEVEL = level;
  showForm();
}

// Works on the values settingsLoader() put into the form, so it has to come after it: a later load
// replaces the form and would undo this step.
void OptionsDialog::allowtabbies() {
  form_.allowtabbies();
  showForm();
}

void OptionsDialog::TabStrip1_Click() {
  // Tabs in order: 1 Picture1, 2 Picture2, 3 Picture5, 4 Picture3,
  // 5 Picture4, 6 Picture6, 7 Picture7.
  const int tab = qMax(0, TabStrip1->currentIndex());
  // The index goes by tab order, not by the Picture number: index 2 is List-View, whose page is
  // Picture5. A strip without tabs reports -1, which qMax() turned into 0 above.
  pages_->setCurrentIndex(tab);
}

// The file is written first. If that fails, the user gets the reason, the running options have not
// been touched, and false keeps the dialog open with the input still there. On success the open
// lists, RENUMBERINGLEVEL and the loaded options follow.
bool OptionsDialog::changeApplyer() {
  status(QStringLiteral("Applying New Options..."));
  QString error;
  if (!core_.ini().WriteIniKeys(form_.changeApplyerValues(), &error)) {
    status(QString());
    // \r is the line break in this text; QtPrompter::displayText() turns it into \n for the box,
    // and Trace() into a blank for stderr.
    core_.prompter().tell(QStringLiteral("Error"),
                          QStringLiteral("The options could not be written to \"") + core_.ini().path() +
                              QStringLiteral("\":\r") + error + QStringLiteral("\rNothing was changed."),
                          MsgIcon::Critical);
    return false;
  }
  // The open documents' lists show the new looks at once; the other
  // defaults apply to windows opened later.
  if (openLists_)
    for (EntryListView* list : openLists_())
      if (list) ApplyListViewOptions(*list, core_);
  core_.options.RENUMBERINGLEVEL = form_.renumberingLevel();
  core_.LoadOptions();
  status(QString());
  return true;
}

void OptionsDialog::Command1_Click() {
  // "Ok" in the scheme box (Enter) skips its focus loss: the check runs here.
  if (!OptionsForm::IsValidScheme(form_.scheme)) scheme_LostFocus();
  // A failed write leaves the window open. After an illegal scheme the message comes first, then
  // the save goes on with the scheme the form holds by then.
  if (changeApplyer()) accept();
}

// Puts the scheme into capitals, so "$a - $s" becomes "$A - $S" as in the legend, and has the form
// check it. If the check fails, the box is filled from the form again after the message, so that
// both hold the same text.
void OptionsDialog::scheme_LostFocus() {
  // The message box runs an event loop of its own, in which another loss of focus can arrive. The
  // flag ends such a nested call, so the message does not appear twice.
  if (checkingScheme_) return;
  checkingScheme_ = true;
  form_.scheme = scheme->text().toUpper();
  scheme->setText(form_.scheme);
  if (!form_.checkScheme()) {
    core_.prompter().tell(OptionsForm::IllegalSchemeTitle(), OptionsForm::IllegalSchemeText(), MsgIcon::Critical);
    scheme->setText(form_.scheme);
  }
  checkingScheme_ = false;
}

void OptionsDialog::Text1_LostFocus() {
  form_.comment = Text1->text();
  form_.trimComment();
  Text1->setText(form_.comment);
}

void OptionsDialog::Command4_Click() {
  if (registerFileTypes) registerFileTypes();
}

void OptionsDialog::Label4_Click() {
  if (openAddress) openAddress(ExtensionsPageAddress(core_));
}

// Sees the events of scheme and Text1, where the builders installed it. The handlers run before
// the box gets the event itself; passing the event on to QDialog, instead of returning true, lets
// the box finish its own focus handling.
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Switching to another program is not leaving the box.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      if (watched == scheme) scheme_LostFocus();
      if (watched == Text1) Text1_LostFocus();
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Ok, Cancel, Esc and closing the window all end here, so this is the one place for stopping the
// timer and reloading. unloaded_ lets that part run once even if done() is called again.
void OptionsDialog::done(int result) {
  if (!unloaded_) {
    unloaded_ = true;
    if (Timer6) Timer6->stop();
    // This also happens after Cancel, because switching a plug-in is stored at once and not held
    // back until Ok.
    if (PLUGReloadyO) {
      status(QStringLiteral("Reloading Plug-Ins..."));
      LoadPlugins(core_);
      status(QString());
    }
  }
  QDialog::done(result);
}

// ---------------------------------------------------------------- extension manager

void OptionsDialog::fillList(QTreeWidget* list, const QList<ExtensionRow>& rows) {
  list->clear();
  for (const ExtensionRow& r : rows) {
    // Declaration texts are shown as they are: item views never read markup.
    auto* item = new QTreeWidgetItem(list, {r.name, r.fileName, r.enabled ? QStringLiteral("YES") : QStringLiteral("NO")});
    item->setIcon(0, ExtensionIcon(r.enabled ? kEnabledIcon : kDisabledIcon));
  }
  if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

void OptionsDialog::Addini() { fillList(ListView1, ListExtensionRows(core_, ExtensionKind::AddOn)); }

void OptionsDialog::PLUGini() { fillList(ListView2, ListExtensionRows(core_, ExtensionKind::PlugIn)); }

void OptionsDialog::extensionINI() {
  Addini();
  PLUGini();
  // Needed for empty lists: without a first row no signal arrives, and the buttons would stay
  // usable with nothing selected.
  extselect();
}

// Brings one list's current row and its three buttons up to date. The state is asked from
// IsExtensionDisabled(), not taken from the row, so the same code serves a new selection and a
// finished switch. For a disabled extension column 2 reads NO and the button offers Enable.
void OptionsDialog::selectRow(QTreeWidget* list, QPushButton* configure, QPushButton* info, QPushButton* toggle,
                              ExtensionKind kind) {
  QTreeWidgetItem* item = list->topLevelItemCount() > 0 ? list->currentItem() : nullptr;
  const bool readable = item != nullptr;
  if (readable) {
    const bool disabled = IsExtensionDisabled(core_, kind, item->text(1));
    item->setIcon(0, ExtensionIcon(disabled ? kDisabledIcon : kEnabledIcon));
    item->setText(2, disabled ? QStringLiteral("NO") : QStringLiteral("YES"));
    toggle->setText(disabled ? QStringLiteral("Enable") : QStringLiteral("Disable"));
  }
  configure->setEnabled(readable);
  info->setEnabled(readable);
  toggle->setEnabled(readable);
}

// Refreshes both lists whichever of them changed, so the signals of either can use the same
// handler.
void OptionsDialog::extselect() {
  selectRow(ListView1, Command6, Command7, Command8, ExtensionKind::AddOn);
  selectRow(ListView2, Command9, Command10, Command11, ExtensionKind::PlugIn);
}

void OptionsDialog::toggleExtension(ExtensionKind kind) {
  QTreeWidget* list = kind == ExtensionKind::PlugIn ? ListView2 : ListView1;
  QTreeWidgetItem* item = list->currentItem();
  if (!item) return;
  // Set for plug-ins only; switching an add-on causes no reload. The flag stays set while the
  // window is open, so turning a plug-in off and on again still reloads when it closes.
  if (kind == ExtensionKind::PlugIn) PLUGReloadyO = true;
  QString error;
  if (!ToggleExtension(core_, kind, item->text(1), nullptr, &error))
    core_.prompter().tell(QStringLiteral("Error"),
                          QStringLiteral("The setting could not be written to \"") + core_.ini().path() +
                              QStringLiteral("\":\r") + error,
                          MsgIcon::Critical);
  extselect();
}

void OptionsDialog::configOrInfo(ExtensionKind kind, const QString& which) {
  QTreeWidget* list = kind == ExtensionKind::PlugIn ? ListView2 : ListView1;
  if (QTreeWidgetItem* item = list->currentItem()) ConfigInfo(item->text(1), which);
}

void OptionsDialog::ConfigInfo(const QString& filename, const QString& ConfigOrInfo) {
  // The zuv:: is required: inside this method the plain name means the member, which hides the
  // free function. The returned action says what is to happen, and the switch below carries it
  // out.
  const ConfigInfoAction action = zuv::ConfigInfo(core_, filename, ConfigOrInfo);
  switch (action.kind) {
    case ConfigInfoAction::Kind::Nothing:
      break;
    case ConfigInfoAction::Kind::StartProgram:
      if (addOnStart) addOnStart(action.addOnTag);
      break;
    case ConfigInfoAction::Kind::NotConfigurable:
    case ConfigInfoAction::Kind::InfoBox:
      core_.prompter().tell(action.title, action.text, MsgIcon::Information);
      break;
  }
}

}  // namespace zuv
