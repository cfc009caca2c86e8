/*
 * Builds the seven-page options window and moves settings between the ini file, form_ and the
 * controls. settingsLoader fills form_ from the ini, showForm copies it into the controls, and the
 * controls' user signals write back to it; the form's values reach the ini when confirm calls
 * applyChanges. The extensions page stands apart: its Enable/Disable buttons write at once, so
 * Cancel does not take them back, and done reloads the plug-ins after such a change. build has to
 * run before any loading, because the loaders write into the controls it makes.
 */
#include "optionsdialog.h"

#include "entrylistview.h"
#include "flatlook.h"
#include "icons.h"
#include "linklabel.h"
#include "mainwindow.h"
#include "plaintooltip.h"
#include "weblink.h"

#include "extensions/extensionlists.h"
#include "program/core.h"
#include "session/documenttable.h"
#include "program/weblinks.h"
#include "program/keystore.h"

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
// What a row's declaration gives "Configure..." and "Information..." to do.
constexpr int kConfigurableRole = Qt::UserRole + 1;
// fillList stores both flags on column 0 of a row, and selectRow reads them back to decide which
// buttons are live.
constexpr int kHasInformationRole = Qt::UserRole + 2;

// The dialog's image list: 1 an enabled, 2 a disabled extension.
QIcon ExtensionIcon(int image) {
  // One picture serves both states: the disabled one is drawn from it by QIcon's Disabled mode.
  // Any number other than kEnabledIcon gives the greyed picture.
  const QIcon piece = MenuIcon(83);
  if (image == kEnabledIcon) return piece;
  return QIcon(piece.pixmap(QSize(16, 16), QIcon::Disabled));
}

QLabel* PlainLabel(const QString& text, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  // Without this QLabel guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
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
  // A push button in a dialog is auto-default, so Enter would press whichever one has the focus.
  // With that off, Enter goes to okButton, the dialog's default button.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// Without a parent the dialog belongs to the main window. openLists is kept as a function and
// called when options are applied, so it gives the lists open at that moment; it may be empty.
OptionsDialog::OptionsDialog(Core& core, MainWindow& main, std::function<QList<EntryListView*>()> openLists,
                             QWidget* parent)
    : QDialog(parent ? parent : &main), core_(core), main_(main), openLists_(std::move(openLists)) {
  setObjectName(QStringLiteral("options"));
  setWindowTitle(QStringLiteral("Options"));
  setWindowIcon(MenuIcon(67));
  // The three outward actions sit in members that can be replaced. The handlers call through them
  // and do nothing when one is empty. The key store is made anew for each registration.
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
  // Loading counts as no change. toggleExtension sets the flag, and done() reads it to decide on a
  // reload.
  plugInsChanged = false;
  extensionINI();
  updateEnabledBoxes();
  showChosenTab();
  // The tab strip takes no visible focus: the window opens with the focus
  // on the first page's button, where the user sees it.
  registerButton->setFocus();

  // While the dialog is open, hidden windows nobody uses are unloaded.
  hiddenWindowsTimer = new QTimer(this);
  hiddenWindowsTimer->setObjectName(QStringLiteral("Timer6"));
  // One round every three seconds. done() stops the timer, so the unloading ends when the dialog
  // closes, even if the object lives on.
  hiddenWindowsTimer->setInterval(3000);
  connect(hiddenWindowsTimer, &QTimer::timeout, this, [this] { main_.unloadHiddenWindows(); });
  hiddenWindowsTimer->start();
}

OptionsDialog::~OptionsDialog() = default;

// ---------------------------------------------------------------- building

QWidget* OptionsDialog::page(const QString& title, const QIcon& image, QWidget** slot, int number) {
  // The page has no parent until build() adds it to pages_, which then owns it. The builders cast
  // w->layout() to QVBoxLayout without a check, so the layout set here must stay of that type.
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
  // The heading follows the dialog's own font: 10 points become 14.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  name->setFont(big);
  head->addWidget(picture);
  head->addWidget(name, 1);
  layout->addLayout(head);
  return w;
}

// Like the other builders, this one makes a page, keeps its controls in members and connects those
// with an action of their own. Check boxes are left out here: build() connects them all in one
// loop over boxes().
QWidget* OptionsDialog::buildGeneral() {
  QWidget* w = page(QStringLiteral("General"), ProgramIcon(), &generalPage, 1);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* reg = new QGroupBox(QStringLiteral("Filetype-registration:"));
  auto* r = new QGridLayout(reg);
  r->addWidget(PlainLabel(QStringLiteral("The following document(s) will be associated with ZUV:")), 0, 0, 1, 2);
  auto* kind = PlainLabel(QStringLiteral("Standard ZUV Document (.ZUV)"));
  kind->setContentsMargins(16, 0, 0, 0);
  r->addWidget(kind, 1, 0);
  registerButton = FlatButton(QStringLiteral("Command4"), QStringLiteral("Register filetypes!"));
  r->addWidget(registerButton, 1, 1, Qt::AlignRight);
  r->addWidget(PlainLabel(QStringLiteral(
                   "Click on \"Register filetypes!\" if you want ZUV to open those files. (strongly recommended!)")),
               2, 0, 1, 2);
  layout->addWidget(reg);

  auto* doc = new QGroupBox(QStringLiteral("ZUV-default-document-settings:"));
  auto* d = new QVBoxLayout(doc);
  tagIconsBox = new QCheckBox(QStringLiteral("Set icons with help of tagging (otherwise: with help of extension)"));
  extensionIconsBox = new QCheckBox(QStringLiteral("If tagging is unknown then use filename-extension"));
  d->addWidget(tagIconsBox);
  d->addWidget(extensionIconsBox);
  layout->addWidget(doc);
  layout->addStretch(1);
  connect(registerButton, &QPushButton::clicked, this, [this] { associateFileTypes(); });
  return w;
}

QWidget* OptionsDialog::buildExtensions() {
  QWidget* w = page(QStringLiteral("Extensions"), MenuIcon(83), &extensionsPage, 2);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  // Makes one frame for either kind of extension. The view and the three buttons come in as
  // references to the member pointers and are set here, so the connects after the two calls below
  // find them filled.
  auto list = [this](QTreeWidget*& view, const char* name, const QString& frame, const QString& first,
                     QPushButton*& configure, const char* configureName, QPushButton*& info, const char* infoName,
                     QPushButton*& toggle, const char* toggleName) {
    auto* box = new QGroupBox(frame);
    auto* g = new QGridLayout(box);
    view = new QTreeWidget;
    view->setObjectName(QLatin1String(name));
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
    // The list spans four rows while the buttons take rows 0 to 2. Row 3 gets the stretch, which
    // keeps the buttons together at the top.
    g->addWidget(view, 0, 0, 4, 1);
    g->addWidget(configure, 0, 1);
    g->addWidget(info, 1, 1);
    g->addWidget(toggle, 2, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(0, 1);
    // Both signals lead to the same refresh: currentItemChanged covers the keyboard and rows
    // chosen by code, itemClicked a click on the row that is already current.
    connect(view, &QTreeWidget::itemClicked, this, [this] { extselect(); });
    connect(view, &QTreeWidget::currentItemChanged, this, [this] { extselect(); });
    return box;
  };
  layout->addWidget(list(plugInList, "ListView2", QStringLiteral("Currently Installed Automatic Plug-Ins"),
                         QStringLiteral("Plug-In"), plugInConfigureButton, "Command9", plugInInfoButton, "Command10",
                         plugInToggleButton, "Command11"));
  layout->addWidget(list(addOnList, "ListView1", QStringLiteral("Currently Installed User-Plug-Ins"),
                         QStringLiteral("Add-On"), addOnConfigureButton, "Command6", addOnInfoButton, "Command7",
                         addOnToggleButton, "Command8"));
  layout->addWidget(PlainLabel(
      QStringLiteral("Note: You will have to restart ZUV so that the \"Enabling/Disabling\"-Changes get applied.")));
  downloadLink = new WebLink(QStringLiteral("Download the newest extensions here."));
  downloadLink->setObjectName(QStringLiteral("Label4"));
  // Used here for the link's state and its tip. A click asks for the address again in
  // openExtensionsPage.
  const QString address = ExtensionsPageAddress(core_);
  // A link only where there is a page to open.
  downloadLink->setActive(WebAddress(address).isValid());
  downloadLink->setToolTip(downloadLink->isActive()
                               ? PlainToolTip(address)
                               : QStringLiteral("No download page is set (the setting EXTENSIONSPAGE or HOMEPAGE)."));
  layout->addWidget(downloadLink);

  // Four of the six buttons share configOrInfo, told apart by the kind and by the word "config" or
  // "info", which goes on unchanged to zuv::ConfigInfo.
  connect(plugInConfigureButton, &QPushButton::clicked, this,
          [this] { configOrInfo(ExtensionKind::PlugIn, QStringLiteral("config")); });
  connect(plugInInfoButton, &QPushButton::clicked, this,
          [this] { configOrInfo(ExtensionKind::PlugIn, QStringLiteral("info")); });
  connect(plugInToggleButton, &QPushButton::clicked, this, [this] { toggleExtension(ExtensionKind::PlugIn); });
  connect(addOnConfigureButton, &QPushButton::clicked, this,
          [this] { configOrInfo(ExtensionKind::AddOn, QStringLiteral("config")); });
  connect(addOnInfoButton, &QPushButton::clicked, this,
          [this] { configOrInfo(ExtensionKind::AddOn, QStringLiteral("info")); });
  connect(addOnToggleButton, &QPushButton::clicked, this, [this] { toggleExtension(ExtensionKind::AddOn); });
  connect(downloadLink, &QLabel::linkActivated, this, [this] { openExtensionsPage(); });
  return w;
}

QWidget* OptionsDialog::buildListView() {
  // The 5 goes into the container's name, Picture5, and says nothing about the position: this page
  // is the third in the strip.
  QWidget* w = page(QStringLiteral("List-View"), MenuIcon(42), &listViewPage, 5);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General List-View-Settings"));
  auto* g = new QVBoxLayout(general);
  backgroundBox = new QCheckBox(QStringLiteral("Show ZUV-background-pixmap"));
  gridLinesBox = new QCheckBox(QStringLiteral("Show grid-lines in report-view"));
  g->addWidget(backgroundBox);
  g->addWidget(gridLinesBox);
  layout->addWidget(general);

  auto* defaults = new QGroupBox(QStringLiteral("Default List-View-Settings:"));
  auto* d = new QGridLayout(defaults);
  listStyleCombo = new QComboBox;
  listStyleCombo->setObjectName(QStringLiteral("Combo2"));
  layoutCombo = new QComboBox;
  layoutCombo->setObjectName(QStringLiteral("Combo3"));
  d->addWidget(FieldLabel(QStringLiteral("Default view-style:")), 0, 0);
  d->addWidget(listStyleCombo, 0, 1);
  d->addWidget(FieldLabel(QStringLiteral("Default-Column-Setting for Report-View:")), 1, 0);
  d->addWidget(layoutCombo, 1, 1);
  d->addWidget(PlainLabel(QStringLiteral("Defaults For Recursive Entry-Viewing:")), 2, 0, 1, 2);
  folderOnlyButton = new QRadioButton(QStringLiteral("Show entries of selected folder (Recommended)"));
  subFoldersButton = new QRadioButton(QStringLiteral("Show entries of selected folder and all sub-folders (slower)"));
  d->addWidget(folderOnlyButton, 3, 0, 1, 2);
  d->addWidget(subFoldersButton, 4, 0, 1, 2);
  d->setColumnStretch(1, 1);
  subViewGroup_ = new QButtonGroup(this);
  subViewGroup_->addButton(folderOnlyButton, 1);
  subViewGroup_->addButton(subFoldersButton, 2);
  layout->addWidget(defaults);
  layout->addStretch(1);

  // activated comes from a choice by the user and not from setCurrentIndex, so showForm can fill
  // the boxes without writing back into form_. The same holds for clicked on the radio buttons
  // below. The form gets the item's text, not its index.
  connect(listStyleCombo, &QComboBox::activated, this,
          [this](int i) { form_.setListStyle(listStyleCombo->itemText(i)); });
  connect(layoutCombo, &QComboBox::activated, this, [this](int i) { form_.setLayout(layoutCombo->itemText(i)); });
  connect(folderOnlyButton, &QRadioButton::clicked, this, [this] { form_.subViewing = false; });
  connect(subFoldersButton, &QRadioButton::clicked, this, [this] { form_.subViewing = true; });
  return w;
}

QWidget* OptionsDialog::buildFileAdding() {
  QWidget* w = page(QStringLiteral("File-Adding"), MenuIcon(51), &fileAddingPage, 3);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General Options"));
  ignoreEmptyFilesBox = new QCheckBox(QStringLiteral("Never add files with a size of 0."));
  (new QVBoxLayout(general))->addWidget(ignoreEmptyFilesBox);
  layout->addWidget(general);

  auto* tagging = new QGroupBox(QStringLiteral("Default Audio Tagging"));
  auto* t = new QGridLayout(tagging);
  audioTypeCombo = new QComboBox;
  audioTypeCombo->setObjectName(QStringLiteral("Combo1"));
  commentEdit = new QLineEdit;
  commentEdit->setObjectName(QStringLiteral("Text1"));
  t->addWidget(FieldLabel(QStringLiteral("Default value for type of CD:")), 0, 0);
  t->addWidget(audioTypeCombo, 0, 1);
  t->addWidget(FieldLabel(QStringLiteral("Default value for comment:")), 1, 0);
  t->addWidget(commentEdit, 1, 1);
  t->addWidget(PlainLabel(QStringLiteral("Note: A default value for the comment will replace the de-tagged comment "
                                         "of mp3s. Leave this field blank for no default comment.")),
               2, 0, 1, 2);
  t->setColumnStretch(1, 1);
  layout->addWidget(tagging);

  auto* renumber = new QGroupBox(QStringLiteral("Auto-renumbering and leading zeros"));
  auto* r = new QVBoxLayout(renumber);
  renumberBox = new QCheckBox(QStringLiteral("Insert files with auto-renumbering"));
  twoDigitsButton = new QRadioButton(QStringLiteral("2 Leading zeros: ## (example: 01, 02 ... 10, 11)"));
  threeDigitsButton = new QRadioButton(QStringLiteral("3 Leading zeros: ### (example: 001, 002 ... 010, 011)"));
  fourDigitsButton = new QRadioButton(QStringLiteral("4 Leading zeros: #### (example: 0001, 0002 ... 0010, 0011)"));
  viewRenumberedBox =
      new QCheckBox(QStringLiteral("View differently formatted tags with these new renumbering-rules."));
  r->addWidget(renumberBox);
  renumberGroup_ = new QButtonGroup(this);
  const std::pair<QRadioButton*, const char*> levels[] = {
      {twoDigitsButton, "Option5"}, {threeDigitsButton, "Option6"}, {fourDigitsButton, "Option7"}};
  // The level is the button's id in the group and must match form_.renumberOption, by which
  // showForm finds it. Level 2, for instance, takes levels[1]: threeDigitsButton, named Option6,
  // and a click calls selectRenumberOption(2).
  for (int level = 1; level <= 3; ++level) {
    QRadioButton* button = levels[level - 1].first;
    button->setObjectName(QLatin1String(levels[level - 1].second));
    auto* row = new QHBoxLayout;
    row->addSpacing(18);
    row->addWidget(button, 1);
    r->addLayout(row);
    renumberGroup_->addButton(button, level);
    connect(button, &QRadioButton::clicked, this, [this, level] { form_.selectRenumberOption(level); });
  }
  r->addWidget(viewRenumberedBox);
  layout->addWidget(renumber);
  layout->addStretch(1);

  connect(audioTypeCombo, &QComboBox::activated, this,
          [this](int i) { form_.setAudioType(audioTypeCombo->itemText(i)); });
  // Each edit goes straight into the form, so pressing Enter for Ok has the typed text although
  // the field never lost the focus.
  connect(commentEdit, &QLineEdit::textEdited, this, [this](const QString& t) { form_.comment = t; });
  commentEdit->installEventFilter(this);
  return w;
}

QWidget* OptionsDialog::buildScanning() {
  QWidget* w = page(QStringLiteral("Filename-Scanning"), MenuIcon(37), &scanningPage, 4);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* general = new QGroupBox(QStringLiteral("General:"));
  readTagsBox = new QCheckBox(QStringLiteral("Read ID3 tags of mp3 files"));
  (new QVBoxLayout(general))->addWidget(readTagsBox);
  layout->addWidget(general);
  auto* others = new QGroupBox(QStringLiteral("Tagging of non mp3s"));
  tagOtherAudioBox = new QCheckBox(QStringLiteral("Tag all audio files (wav, voc, mod...)"));
  (new QVBoxLayout(others))->addWidget(tagOtherAudioBox);
  layout->addWidget(others);
  folderNamesBox = new QCheckBox(QStringLiteral("Also read folder names for getting Album name etc..."));
  scanFileNamesBox = new QCheckBox(QStringLiteral("Scan filename if there's no tagging available"));
  layout->addWidget(folderNamesBox);
  layout->addWidget(scanFileNamesBox);

  schemeFrame = new QGroupBox(QStringLiteral("Standard scan scheme:"));
  schemeFrame->setObjectName(QStringLiteral("Frame7"));
  auto* f = new QGridLayout(schemeFrame);
  titleFirstBox = new QCheckBox(QStringLiteral("Songtitle got absolute priority (default = yes)"));
  // Stands here until showForm puts form_.scheme in its place.
  scheme = new QLineEdit(OptionsForm::DefaultScheme());
  scheme->setObjectName(QStringLiteral("scheme"));
  f->addWidget(titleFirstBox, 0, 0, 1, 3);
  f->addWidget(scheme, 1, 0, 1, 3);
  const char* const legend[] = {"$A = &Artist", "$S = &Songtitle", "$P = &Producer",
                                "$B = Al&bum",  "$I = &IGNORE",    "Track#: <automatic>"};
  for (int i = 0; i < 6; ++i) {
    auto* l = new QLabel(QString::fromLatin1(legend[i]));
    // The names run from Label7 to Label12.
    l->setObjectName(QStringLiteral("Label%1").arg(i + 7));
    l->setTextFormat(Qt::PlainText);
    // A QLabel treats "&" as a shortcut mark only when it has a buddy. The first five thus give
    // Alt shortcuts into the scheme box, such as Alt+B for "Al&bum"; the sixth has no mark and
    // needs none.
    if (i < 5) l->setBuddy(scheme);
    schemeLegend[i] = l;
    // Two rows of three under the scheme box: i = 4 lands in row 2 + 1 = 3, column 1.
    f->addWidget(l, 2 + i / 3, i % 3);
  }
  layout->addWidget(schemeFrame);
  layout->addStretch(1);
  connect(scheme, &QLineEdit::textEdited, this, [this](const QString& t) { form_.scheme = t; });
  // eventFilter handles the focus loss because it needs the focus reason, which the
  // editingFinished signal does not carry; that signal would also come on Enter.
  scheme->installEventFilter(this);
  return w;
}

QWidget* OptionsDialog::buildOptimizing() {
  QWidget* w = page(QStringLiteral("Intelligent Optimizing"), MenuIcon(55), &optimizingPage, 6);
  auto* layout = static_cast<QVBoxLayout*>(w->layout());
  auto* box = new QGroupBox(QStringLiteral("Default UpperCase (Capital)-Letter-Settings"));
  auto* b = new QVBoxLayout(box);
  caseGroup_ = new QButtonGroup(this);
  // The buttons by case mode.
  QRadioButton** byMode[] = {&untouchedCaseButton, &nameCapitalButton, &wordCapitalsButton, &upperCaseButton,
                             &lowerCaseButton};
  // kCaseOptions sets the order on the page, byMode the member each button goes into. A value is
  // used as an index there, so it must lie between 0 and 4; value 3 fills upperCaseButton.
  for (const OptionsForm::CaseOption& c : OptionsForm::kCaseOptions) {
    auto* button = new QRadioButton(QString::fromLatin1(c.caption));
    button->setObjectName(QLatin1String(c.name));
    *byMode[c.value] = button;
    b->addWidget(button);
    // The case mode doubles as the id by which showForm finds the button.
    caseGroup_->addButton(button, c.value);
    const int value = c.value;
    connect(button, &QRadioButton::clicked, this, [this, value] { form_.caseMode = value; });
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
  // This page holds text only: it has no control and no part in form_.
  QWidget* w = page(QStringLiteral("Scripting"), MenuIcon(85), &scriptingPage, 7);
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
  tabStrip = new QTabBar;
  tabStrip->setObjectName(QStringLiteral("TabStrip1"));
  tabStrip->setExpanding(false);
  tabStrip->setDrawBase(false);
  // Every tab stays in sight: the dialog is as wide as its tabs.
  tabStrip->setUsesScrollButtons(false);
  // The captions must stand in the same order as the pages added below, since showChosenTab uses
  // the tab's index as the page's index.
  for (const char* t : {"General", "Extensions", "List-View", "File-Adding", "Filename-Scanning",
                        "Intelligent Optimizing", "Scripting"})
    tabStrip->addTab(QString::fromLatin1(t));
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

  okButton = FlatButton(QStringLiteral("Command1"), QStringLiteral("Ok"));
  okButton->setDefault(true);
  cancelButton = FlatButton(QStringLiteral("FlatBttn1"), QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabStrip);
  layout->addWidget(frame, 1);
  layout->addLayout(buttons);

  // boxes() copies the check box pointers as they are now, so this loop has to come after the page
  // builders that set them. clicked is used because, unlike toggled, it stays silent when showForm
  // calls setChecked.
  for (const BoxRow& row : boxes()) {
    row.check->setObjectName(QLatin1String(row.name));
    const OptionsForm::Box box = row.box;
    connect(row.check, &QCheckBox::clicked, this, [this, box](bool on) { boxClicked(box, on); });
  }
  folderOnlyButton->setObjectName(QStringLiteral("Option1"));
  subFoldersButton->setObjectName(QStringLiteral("Option2"));
  // The three boxes are still empty here; the fixed minimum of 18 characters gives them a width
  // that does not hang on their items.
  for (QComboBox* c : {audioTypeCombo, listStyleCombo, layoutCombo}) c->setMinimumContentsLength(18);

  // Connected once tabs and pages are complete. The first tab became current before that, so the
  // constructor calls showChosenTab itself.
  connect(tabStrip, &QTabBar::currentChanged, this, [this] { showChosenTab(); });
  connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
  resize(640, 560);
}

// ---------------------------------------------------------------- form and controls

void OptionsDialog::selectNone(QButtonGroup* group) {
  // An exclusive group does not let its checked button be unchecked, so the rule is lifted for the
  // loop and restored after it.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

// Copies in one direction, from form_ to the controls, and always the whole form: a single check
// box can decide whether other controls are enabled, and form_ is where that is worked out.
void OptionsDialog::showForm() {
  // While this is set, boxClicked returns at once, so the copying cannot change form_.
  showing_ = true;
  for (const BoxRow& row : boxes()) row.check->setChecked(form_.checked(row.box));
  // A mode that is no button's id leaves the whole group unchecked instead of showing a choice
  // that was not made. The renumber group below is treated alike.
  if (QAbstractButton* b = caseGroup_->button(form_.caseMode))
    b->setChecked(true);
  else
    selectNone(caseGroup_);
  (form_.subViewing ? subFoldersButton : folderOnlyButton)->setChecked(true);
  if (QAbstractButton* b = renumberGroup_->button(form_.renumberOption))
    b->setChecked(true);
  else
    selectNone(renumberGroup_);
  auto fill = [](QComboBox* c, const QStringList& items, const QString& text) {
    QStringList have;
    for (int i = 0; i < c->count(); ++i) have << c->itemText(i);
    // The items are replaced only when they differ, so the repeated calls after each click do not
    // rebuild the lists.
    if (have != items) {
      c->clear();
      c->addItems(items);
    }
    // indexOf gives -1 for a text that is not among the items. The box then shows no choice, while
    // form_ keeps its text.
    c->setCurrentIndex(int(items.indexOf(text)));
  };
  fill(audioTypeCombo, OptionsForm::AudioTypeItems(), form_.audioType);
  fill(listStyleCombo, OptionsForm::ListStyleItems(), form_.listStyle);
  fill(layoutCombo, form_.layoutItems, form_.layout);
  // setText moves the cursor to the end and drops the undo history, so a text that is already
  // there is not set again.
  if (commentEdit->text() != form_.comment) commentEdit->setText(form_.comment);
  if (scheme->text() != form_.scheme) scheme->setText(form_.scheme);
  for (QRadioButton* b : {twoDigitsButton, threeDigitsButton, fourDigitsButton})
    b->setEnabled(form_.renumberingEnabled());
  viewRenumberedBox->setEnabled(form_.renumberingEnabled());
  schemeFrame->setEnabled(form_.schemeEnabled());
  scheme->setEnabled(form_.schemeEnabled());
  for (QLabel* l : schemeLegend) l->setEnabled(form_.schemeEnabled());
  titleFirstBox->setEnabled(form_.schemeEnabled());
  showing_ = false;
}

// The one table that ties a form setting to its check box and object name. build() connects the
// boxes from it and showForm() fills them from it, so a new check box without a row here would
// neither show its setting nor change it. The numbers in the names skip 7 and 13.
QList<OptionsDialog::BoxRow> OptionsDialog::boxes() const {
  return {{OptionsForm::IgnoreEmptyFiles, ignoreEmptyFilesBox, "Check1"}, {OptionsForm::Renumber, renumberBox, "Check2"},
          {OptionsForm::ScanFileNames, scanFileNamesBox, "Check3"},    {OptionsForm::ViewRenumbered, viewRenumberedBox, "Check4"},
          {OptionsForm::TagIcons, tagIconsBox, "Check5"},         {OptionsForm::ExtensionIcons, extensionIconsBox, "Check6"},
          {OptionsForm::FolderNames, folderNamesBox, "Check8"},      {OptionsForm::TagOtherAudio, tagOtherAudioBox, "Check9"},
          {OptionsForm::TitleFirst, titleFirstBox, "Check10"},     {OptionsForm::ReadTags, readTagsBox, "Check11"},
          {OptionsForm::Background, backgroundBox, "Check12"},     {OptionsForm::GridLines, gridLinesBox, "Check14"}};
}

void OptionsDialog::boxClicked(OptionsForm::Box box, bool on) {
  if (showing_) return;
  // The form takes the change first and showForm then brings all controls in line with it,
  // including those this box enables or disables.
  form_.setChecked(box, on);
  showForm();
}

void OptionsDialog::status(const QString& text) { main_.status(text); }

void OptionsDialog::settingsLoader() {
  // A fresh form, so that nothing from an earlier load is left in it.
  form_ = OptionsForm();
  const int level = form_.settingsLoader(core_.ini(), ColumnLayoutNames(core_.configFolder()));
  core_.options.RENUMBERINGLEVEL = level;
  showForm();
}

void OptionsDialog::updateEnabledBoxes() {
  form_.updateEnabledBoxes();
  // The enabled states reach the controls through showForm, so it has to follow each change made
  // in form_.
  showForm();
}

void OptionsDialog::showChosenTab() {
  // currentIndex is -1 when the strip has no current tab; the first page is shown then.
  const int tab = qMax(0, tabStrip->currentIndex());
  pages_->setCurrentIndex(tab);
}

bool OptionsDialog::applyChanges() {
  status(QStringLiteral("Applying New Options..."));
  QString error;
  // Writing comes first. If it fails, neither the open lists nor core_.options have been touched,
  // and the false returned here keeps the dialog open with the user's entries.
  if (!core_.ini().WriteIniKeys(form_.valuesToWrite(), &error)) {
    // Cleared before the message, which waits for the user; the text about applying would
    // otherwise stay up meanwhile.
    status(QString());
    // QtPrompter shows each "\r" in the text as the start of a new line.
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

// The dialog closes only after the ini was written. When the scheme is not valid, schemeFocusLost
// deals with it first, and what it leaves in form_.scheme is what gets applied.
void OptionsDialog::confirm() {
  // "Ok" in the scheme box (Enter) skips its focus loss: the check runs here.
  if (!OptionsForm::IsValidScheme(form_.scheme)) schemeFocusLost();
  if (applyChanges()) accept();
}

void OptionsDialog::schemeFocusLost() {
  // The message below runs an event loop of its own, in which another focus loss can arrive. The
  // flag keeps the check from starting again inside itself.
  if (checkingScheme_) return;
  checkingScheme_ = true;
  // Capital letters are put in before the check, so "$a - $s" is tested and shown as "$A - $S".
  form_.scheme = scheme->text().toUpper();
  scheme->setText(form_.scheme);
  // checkScheme works on form_ itself, so after a failure the box is set once more, to the scheme
  // the form then holds.
  if (!form_.checkScheme()) {
    core_.prompter().tell(OptionsForm::IllegalSchemeTitle(), OptionsForm::IllegalSchemeText(), MsgIcon::Critical);
    scheme->setText(form_.scheme);
  }
  checkingScheme_ = false;
}

void OptionsDialog::commentFocusLost() {
  // The text goes from the field into the form, is trimmed there and comes back, so field and form
  // agree afterwards.
  form_.comment = commentEdit->text();
  form_.trimComment();
  commentEdit->setText(form_.comment);
}

void OptionsDialog::associateFileTypes() {
  if (registerFileTypes) registerFileTypes();
}

void OptionsDialog::openExtensionsPage() {
  if (openAddress) openAddress(ExtensionsPageAddress(core_));
}

// Sees the events of scheme and commentEdit, on which the page builders installed it.
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Switching to another program is not leaving the box.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    // A popup, such as the field's context menu, takes the focus only for a moment; opening it
    // must not check a half-typed scheme. The cast above holds because a FocusOut event is a
    // QFocusEvent.
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      if (watched == scheme) schemeFocusLost();
      if (watched == commentEdit) commentFocusLost();
    }
  }
  // The event is passed on in any case, since the line edit needs its own FocusOut, for instance
  // to hide the cursor.
  return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here, so a changed plug-in is reloaded after Cancel as well as
// after Ok. unloaded_ lets this work run once, even if done is called again.
void OptionsDialog::done(int result) {
  if (!unloaded_) {
    unloaded_ = true;
    if (hiddenWindowsTimer) hiddenWindowsTimer->stop();
    if (plugInsChanged) {
      status(QStringLiteral("Reloading Plug-Ins..."));
      LoadPlugins(core_);
      status(QString());
    }
  }
  // Comes last, so a caller waiting in exec() goes on only after the plug-ins have been reloaded.
  QDialog::done(result);
}

// ---------------------------------------------------------------- extension manager

void OptionsDialog::fillList(QTreeWidget* list, const QList<ExtensionRow>& rows) {
  list->clear();
  for (const ExtensionRow& r : rows) {
    // Declaration texts are shown as they are: item views never read markup.
    auto* item = new QTreeWidgetItem(list, {r.name, r.fileName, r.enabled ? QStringLiteral("YES") : QStringLiteral("NO")});
    item->setIcon(0, ExtensionIcon(r.enabled ? kEnabledIcon : kDisabledIcon));
    item->setData(0, kConfigurableRole, r.configurable);
    item->setData(0, kHasInformationRole, r.hasInformation);
  }
  // Making the first row current sends currentItemChanged, which runs extselect and sets the
  // buttons for that row.
  if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

void OptionsDialog::Addini() { fillList(addOnList, ListExtensionRows(core_, ExtensionKind::AddOn)); }

void OptionsDialog::PLUGini() { fillList(plugInList, ListExtensionRows(core_, ExtensionKind::PlugIn)); }

void OptionsDialog::extensionINI() {
  Addini();
  PLUGini();
  // Needed for empty lists: no row becomes current there, so no signal would switch their buttons
  // off.
  extselect();
}

void OptionsDialog::selectRow(QTreeWidget* list, QPushButton* configure, QPushButton* info, QPushButton* toggle,
                              ExtensionKind kind) {
  QTreeWidgetItem* item = list->topLevelItemCount() > 0 ? list->currentItem() : nullptr;
  const bool readable = item != nullptr;
  if (readable) {
    // The file name in column 1 is the row's key. The state is asked for again instead of being
    // read from column 2, so the row is also right after a toggle that failed.
    const bool disabled = IsExtensionDisabled(core_, kind, item->text(1));
    // Changing the icon and texts leaves the current row as it is, so no currentItemChanged leads
    // back into extselect.
    item->setIcon(0, ExtensionIcon(disabled ? kDisabledIcon : kEnabledIcon));
    item->setText(2, disabled ? QStringLiteral("NO") : QStringLiteral("YES"));
    // The caption names what a click will do, the column the present state: a row with "YES"
    // offers "Disable".
    toggle->setText(disabled ? QStringLiteral("Enable") : QStringLiteral("Disable"));
  }
  // A button is live only where the declaration gives it something to do.
  configure->setEnabled(readable && item->data(0, kConfigurableRole).toBool());
  // readable is tested first because item is null when it is false.
  info->setEnabled(readable && item->data(0, kHasInformationRole).toBool());
  toggle->setEnabled(readable);
}

// Both lists are refreshed whichever one sent the signal, so the handlers need not know which list
// it was.
void OptionsDialog::extselect() {
  selectRow(addOnList, addOnConfigureButton, addOnInfoButton, addOnToggleButton, ExtensionKind::AddOn);
  selectRow(plugInList, plugInConfigureButton, plugInInfoButton, plugInToggleButton, ExtensionKind::PlugIn);
}

void OptionsDialog::toggleExtension(ExtensionKind kind) {
  QTreeWidget* list = kind == ExtensionKind::PlugIn ? plugInList : addOnList;
  QTreeWidgetItem* item = list->currentItem();
  if (!item) return;
  // Set before the toggle is tried, so done() reloads the plug-ins even if the writing failed. A
  // changed add-on leads to no reload.
  if (kind == ExtensionKind::PlugIn) plugInsChanged = true;
  QString error;
  if (!ToggleExtension(core_, kind, item->text(1), nullptr, &error))
    core_.prompter().tell(QStringLiteral("Error"),
                          QStringLiteral("The setting could not be written to \"") + core_.ini().path() +
                              QStringLiteral("\":\r") + error,
                          MsgIcon::Critical);
  // Runs after a failure too and puts the row and its button back in step with the stored state.
  extselect();
}

void OptionsDialog::configOrInfo(ExtensionKind kind, const QString& which) {
  QTreeWidget* list = kind == ExtensionKind::PlugIn ? plugInList : addOnList;
  // Without a current row there is no file name to ask about, and nothing happens.
  if (QTreeWidgetItem* item = list->currentItem()) ConfigInfo(item->text(1), which);
}

void OptionsDialog::ConfigInfo(const QString& filename, const QString& ConfigOrInfo) {
  // The zuv:: is needed: inside the class the plain name finds this method and hides the free
  // function. That function gives back what is to be done, and the switch carries it out.
  const ConfigInfoAction action = zuv::ConfigInfo(core_, filename, ConfigOrInfo);
  switch (action.kind) {
    case ConfigInfoAction::Kind::Nothing:
      break;
    case ConfigInfoAction::Kind::StartProgram:
      if (addOnStart) addOnStart(action.addOnTag);
      break;
    // Both kinds bring their own title and text, so one message serves for either.
    case ConfigInfoAction::Kind::NotConfigurable:
    case ConfigInfoAction::Kind::InfoBox:
      core_.prompter().tell(action.title, action.text, MsgIcon::Information);
      break;
  }
}

}  // namespace zuv
