/*
 * Builds the welcome dialog and turns its buttons, its picture and the list of recent files into
 * actions on the main window. New, Load and a chosen recent file go through runCommand, which
 * hides the dialog, emits the main window's commandRequested and then ends the dialog. A recent
 * file travels in the main window's PendingDocument, set just before the same document_open
 * command that Load sends. Ending the dialog passes through done or the destructor, and whichever
 * comes first records the first start as over.
 */
#include "startwindow.h"

#include "flatlook.h"
#include "icons.h"
#include "linklabel.h"
#include "mainwindow.h"

#include "program/core.h"
#include "settings/options.h"
#include "program/weblinks.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zuv {

StartWindow::StartWindow(Core& core, MainWindow& main, QWidget* parent)
    : QDialog(parent ? parent : &main), core_(core), main_(main) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Welcome to ZUV"));
  setWindowIcon(ProgramIcon());

  const char* const captions[] = {"New", "Load", "Recent", "Quit ZUV"};
  const int icons[] = {82, 81, 25, 64};
  for (int i = 0; i < 4; ++i) {
    commandButtons_[i] = new QPushButton(MenuIcon(icons[i]), QString::fromLatin1(captions[i]), this);
    commandButtons_[i]->setObjectName(QStringLiteral("FlatBttn%1").arg(i + 1));
    MakeFlatButton(commandButtons_[i]);
    commandButtons_[i]->setIconSize(QSize(32, 32));
    commandButtons_[i]->setMinimumHeight(48);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them.
    commandButtons_[i]->setAutoDefault(false);
  }

  homeLink_ = new LinkLabel(this);
  homeLink_->setObjectName(QStringLiteral("Label7"));
  homeLink_->setPixmap(SplashPicture(QSize(300, 110)));
  if (WebAddress(HomePageAddress(core_)).isValid()) homeLink_->actAsLink(false);

  recentPanel_ = new QWidget(this);
  recentPanel_->setObjectName(QStringLiteral("Picture1"));
  recentCaption_ = new QLabel(QStringLiteral("Recent Documents:"), recentPanel_);
  recentCaption_->setObjectName(QStringLiteral("Label1"));
  recentList_ = new QTreeWidget(recentPanel_);
  recentList_->setObjectName(QStringLiteral("ListView1"));
  recentList_->setHeaderLabels({QStringLiteral("ZUV-Files")});
  recentList_->setRootIsDecorated(false);
  recentList_->setUniformRowHeights(true);
  recentList_->header()->setStretchLastSection(true);
  // The filter sees a key press before the list does, so Enter can be taken here for opening the
  // file.
  recentList_->installEventFilter(this);
  auto* panelLayout = new QVBoxLayout(recentPanel_);
  panelLayout->setContentsMargins(0, 6, 0, 0);
  panelLayout->addWidget(recentCaption_);
  panelLayout->addWidget(recentList_);
  recentPanel_->hide();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : commandButtons_) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(homeLink_, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  layout->addWidget(recentPanel_, 1);
  resize(460, 200);

  connect(commandButtons_[0], &QPushButton::clicked, this, [this]() { runCommand(QStringLiteral("document_new")); });
  connect(commandButtons_[1], &QPushButton::clicked, this, [this]() { runCommand(QStringLiteral("document_open")); });
  connect(commandButtons_[2], &QPushButton::clicked, this, [this]() {
    // isHidden reads the panel's own flag, so the toggle is right even while the dialog itself is
    // not on the screen.
    recentPanel_->setVisible(recentPanel_->isHidden());
    // The window only grows for the list: a height of 200 becomes 380, while 500 stays 500.
    // Closing the panel leaves the height as it is.
    if (!recentPanel_->isHidden()) resize(width(), qMax(height(), 380));
  });
  connect(commandButtons_[3], &QPushButton::clicked, this, [this]() { main_.ConfirmQuit(); });
  // The picture is a link only when a home page is set.
  connect(homeLink_, &LinkLabel::clicked, this, [this]() {
    if (WebAddress(HomePageAddress(core_)).isValid()) OpenWebAddress(HomePageAddress(core_), core_.prompter());
  });
  connect(recentList_, &QTreeWidget::itemDoubleClicked, this, [this]() { openChosenRecentFile(); });

  // Runs after the list has been made, since the walk only reaches widgets that exist by now. The
  // profile for this window covers list views and no other controls.
  Flattener(this, FlatWindow::StartWindow);
  // The key is read here but written when the window ends, so the first start shows the small
  // window and later ones open with the recent files.
  if (core_.ReadIni(QLatin1String(keys::firststart2), defaults::firststart2).toString() == QLatin1String("no")) {
    recentPanel_->show();
    resize(width(), 380);
  }
  for (int n = 1; n <= 10; ++n) {
    const QString path =
        core_.ReadIni(QLatin1String(keys::RECENTFILE) + QString::number(n), defaults::RECENTFILE).toString().trimmed();
    // An empty slot is skipped and does not end the list: with 1 and 3 filled, both are shown.
    if (path.isEmpty()) continue;
    auto* item = new QTreeWidgetItem(recentList_, {path});
    item->setIcon(0, ProgramIcon());
  }
}

// Covers a window destroyed without done having run. It uses core_, which therefore has to outlive
// the window.
StartWindow::~StartWindow() { writeFirstStartDone(); }

void StartWindow::writeFirstStartDone() {
  // done and the destructor both come here, and the flag lets the keys be written once.
  if (keysWritten_) return;
  keysWritten_ = true;
  core_.WriteIni(QStringLiteral("firststart"), QStringLiteral("no"));
  core_.WriteIni(QLatin1String(keys::firststart2), QStringLiteral("no"));
}

void StartWindow::done(int result) {
  writeFirstStartDone();
  QDialog::done(result);
}

void StartWindow::runCommand(const QString& command) {
  // Hidden while the command runs (it may show the file dialog); the window
  // stays in use until the command returns.
  WindowInUse inUse(this);
  // The order matters: hide first, then let the command run, and call done only when the emit has
  // returned.
  hide();
  Q_EMIT main_.commandRequested(command);
  done(Accepted);
}

void StartWindow::openChosenRecentFile() {
  QTreeWidgetItem* item = recentList_->currentItem();
  // The current item can be unselected, so both are asked for. Without a choice the path is empty
  // and an earlier PendingDocument is dropped.
  const QString path = item && item->isSelected() ? item->text(0) : QString();
  if (path.isEmpty()) {
    main_.PendingDocument.clear();
    return;
  }
  main_.PendingDocument = path;
  runCommand(QStringLiteral("document_open"));
}

void StartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as after minimising. Together with
  // placed_ this keeps the window where the user moved it.
  if (placed_ || event->spontaneous()) return;
  placed_ = true;
  // In the middle of the screen, not over the main window: at a start without
  // the welcome question the window manager has not yet maximised the main
  // window, which then still stands at its stored place in the top-left.
  QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void StartWindow::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the list, not to a default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && recentList_->hasFocus()) {
    openChosenRecentFile();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == recentList_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      openChosenRecentFile();
      // Swallowing the key keeps it from going on to the list and to keyPressEvent, which would
      // open the file again.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zuv
