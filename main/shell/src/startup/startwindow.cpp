/*
 * Offers the first choices after a start: a new catalog, loading one, the recent ones, or
 * quitting. A choice that needs work goes to the main window as a command through runCommand,
 * which hides this window meanwhile and then ends it. A recent file travels beside its command in
 * the main window's PendingDocument. However the window ends, it records once that the first start
 * is over, and the next one then opens with the recent list unfolded.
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
  // Runs parallel to the captions; the position also decides which click handler below a button
  // gets, so all three must keep the same order.
  const int icons[] = {82, 81, 25, 64};
  for (int i = 0; i < 4; ++i) {
    flatBttn_[i] = new QPushButton(MenuIcon(icons[i]), QString::fromLatin1(captions[i]), this);
    flatBttn_[i]->setObjectName(QStringLiteral("FlatBttn%1").arg(i + 1));
    MakeFlatButton(flatBttn_[i]);
    flatBttn_[i]->setIconSize(QSize(32, 32));
    flatBttn_[i]->setMinimumHeight(48);
    // Dialog buttons are auto-default otherwise, and Enter would press one of them instead of
    // opening the selected file.
    flatBttn_[i]->setAutoDefault(false);
  }

  label7_ = new LinkLabel(this);
  label7_->setObjectName(QStringLiteral("Label7"));
  label7_->setPixmap(SplashPicture(QSize(300, 110)));
  label7_->setCursor(Qt::PointingHandCursor);

  picture1_ = new QWidget(this);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  label1_ = new QLabel(QStringLiteral("Recent Documents:"), picture1_);
  label1_->setObjectName(QStringLiteral("Label1"));
  listView1_ = new QTreeWidget(picture1_);
  listView1_->setObjectName(QStringLiteral("ListView1"));
  listView1_->setHeaderLabels({QStringLiteral("ZUV-Files")});
  listView1_->setRootIsDecorated(false);
  listView1_->setUniformRowHeights(true);
  listView1_->header()->setStretchLastSection(true);
  // Lets eventFilter see the list's key presses before the list handles them.
  listView1_->installEventFilter(this);
  auto* panelLayout = new QVBoxLayout(picture1_);
  panelLayout->setContentsMargins(0, 6, 0, 0);
  panelLayout->addWidget(label1_);
  panelLayout->addWidget(listView1_);
  picture1_->hide();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : flatBttn_) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label7_, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  layout->addWidget(picture1_, 1);
  resize(460, 200);

  connect(flatBttn_[0], &QPushButton::clicked, this, [this]() { runCommand(QStringLiteral("document_new")); });
  connect(flatBttn_[1], &QPushButton::clicked, this, [this]() { runCommand(QStringLiteral("document_open")); });
  connect(flatBttn_[2], &QPushButton::clicked, this, [this]() {
    // isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be
    // false while the dialog is not on screen.
    picture1_->setVisible(picture1_->isHidden());
    // Only ever grows the window: a height of 200 becomes 380, one of 500 stays. Folding the panel
    // away keeps the height.
    if (!picture1_->isHidden()) resize(width(), qMax(height(), 380));
  });
  connect(flatBttn_[3], &QPushButton::clicked, this, [this]() { main_.ConfirmQuit(); });
  connect(label7_, &LinkLabel::clicked, this, [this]() { OpenWebAddress(HomePageAddress(core_)); });
  connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this]() { ListView1_DblClick(); });

  Flattener(this, FlatWindow::StartWindow);
  // "no" is what writeFirstStartDone stored in an earlier run; from then on the recent list is
  // open at once.
  if (core_.ReadIni(QLatin1String(keys::firststart2), defaults::firststart2).toString() == QLatin1String("no")) {
    picture1_->show();
    resize(width(), 380);
  }
  // The keys are the prefix followed by 1 to 10. Empty entries are skipped, so a gap in the
  // numbers leaves no blank row.
  for (int n = 1; n <= 10; ++n) {
    const QString path =
        core_.ReadIni(QLatin1String(keys::RECENTFILE) + QString::number(n), defaults::RECENTFILE).toString().trimmed();
    if (path.isEmpty()) continue;
    auto* item = new QTreeWidgetItem(listView1_, {path});
    item->setIcon(0, ProgramIcon());
  }
}

// Covers a window that is destroyed without passing through done(); keysWritten_ keeps the keys
// from being written twice.
StartWindow::~StartWindow() { writeFirstStartDone(); }

void StartWindow::writeFirstStartDone() {
  if (keysWritten_) return;
  keysWritten_ = true;
  core_.WriteIni(QStringLiteral("firststart"), QStringLiteral("no"));
  core_.WriteIni(QLatin1String(keys::firststart2), QStringLiteral("no"));
}

// Accepting and rejecting both end here, so the keys are written before exec() returns to the
// caller.
void StartWindow::done(int result) {
  writeFirstStartDone();
  QDialog::done(result);
}

void StartWindow::runCommand(const QString& command) {
  // Hidden while the command runs (it may show the file dialog); the window
  // stays in use until the command returns.
  WindowInUse inUse(this);
  hide();
  // With a direct connection the command has finished when this returns; only then is the result
  // set to Accepted.
  Q_EMIT main_.commandRequested(command);
  done(Accepted);
}

void StartWindow::ListView1_DblClick() {
  QTreeWidgetItem* item = listView1_->currentItem();
  // A list can have a current row that is not selected, for example after merely gaining focus;
  // such a row does not count as a choice.
  const QString path = item && item->isSelected() ? item->text(0) : QString();
  if (path.isEmpty()) {
    // Drops any earlier path, so that it cannot be taken for the user's choice.
    main_.PendingDocument.clear();
    return;
  }
  // Set before the command is sent, because the command itself is only a name and carries no path.
  main_.PendingDocument = path;
  runCommand(QStringLiteral("document_open"));
}

void StartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Places the window once. Later shows keep the spot the user moved it to, and spontaneous
  // events, such as a restore by the window system, are left alone.
  if (placed_ || event->spontaneous()) return;
  placed_ = true;
  // In the middle of the screen, not over the main window: at a start without
  // the welcome question the window manager has not yet maximised the main
  // window, which then still stands at its stored place in the top-left.
  QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame is centred, title bar included, and move() also takes the frame's corner.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void StartWindow::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the list, not to a default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && listView1_->hasFocus()) {
    ListView1_DblClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listView1_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ListView1_DblClick();
      // Reporting the key as handled keeps it from the list and from keyPressEvent, so the file is
      // opened only once.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace zuv
