/*
 * Asks the user, in a modal dialog, which mounted volume holds a catalogued file that was not
 * found, and reports the outcome to the opening run. showing() sets the texts, fills the drive
 * list, places the dialog and blocks until it closes. An attempt rebuilds the path on the chosen
 * volume and, if the file is there, hands it to the run's Executa. The other three buttons reject,
 * and skipping all or aborting also leaves a flag on the run. RedirectDrive, kept by
 * ExecuteWindow, carries a volume the user agreed to reuse and also steers the preselection.
 */
#include "missingfiledialog.h"

#include "executewindow.h"
#include "dialogframe.h"
#include "flatlook.h"

#include "opening/catalogedfiles.h"
#include "program/core.h"
#include "program/prompter.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zuv {

namespace {

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Paths and medium names come from the catalog: never read as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Buttons in a QDialog are auto-default unless told otherwise, so a focused one would take over
// Enter. Turning that off leaves "Attempt!" as the default button.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

MissingFileDialog::MissingFileDialog(ExecuteWindow& run, QWidget* parent) : QDialog(parent), run_(run) {
  setObjectName(QStringLiteral("ZUVPlay02"));
  setWindowTitle(QStringLiteral("File Not Found!"));
  setModal(true);
  // It has no parent (it is placed beside the opening window, not over it),
  // so it takes the program's icon from that window.
  setWindowIcon(run_.windowIcon());

  fileFrame = new QGroupBox(QStringLiteral("This File was not found on the given device:"), this);
  fileFrame->setObjectName(QStringLiteral("Frame1"));
  fileLabel = plainLabel(QString(), "Label4", fileFrame);
  fileLabel->setWordWrap(true);
  fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  (new QVBoxLayout(fileFrame))->addWidget(fileLabel);

  requestLabel = plainLabel(
      QStringLiteral("Please insert the medium with the following data into a drive and select the volume that holds it."),
      "Label1", this);
  requestLabel->setWordWrap(true);
  mediumIdLabel = plainLabel(QStringLiteral("Device ID: <NONE>"), "Label3", this);
  mediumDescriptionLabel = plainLabel(QStringLiteral("Device description: <NONE>"), "Label2", this);

  driveFrame = new QGroupBox(QStringLiteral("Select the device where the file is located on"), this);
  driveFrame->setObjectName(QStringLiteral("Frame2"));
  driveList = new DriveList(driveFrame);
  driveList->setObjectName(QStringLiteral("Drive1"));
  // DriveList calls this each time its popup opens, so fillDrives must cope with running in the
  // middle of a choice.
  driveList->refresh = [this] { fillDrives(); };
  (new QVBoxLayout(driveFrame))->addWidget(driveList);

  attemptButton = button(QStringLiteral("Attempt!"), "FlatBttn1", this);
  attemptButton->setDefault(true);
  skipButton = button(QStringLiteral("Skip File"), "FlatBttn4", this);
  skipAllButton = button(QStringLiteral("Skip All"), "FlatBttn2", this);
  abortButton = button(QStringLiteral("Abort All"), "FlatBttn3", this);
  connect(attemptButton, &QPushButton::clicked, this, &MissingFileDialog::attemptAgain);
  connect(skipButton, &QPushButton::clicked, this, &MissingFileDialog::skipFile);
  connect(skipAllButton, &QPushButton::clicked, this, &MissingFileDialog::skipAll);
  connect(abortButton, &QPushButton::clicked, this, &MissingFileDialog::abortAll);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {attemptButton, skipButton, skipAllButton, abortButton}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileFrame);
  layout->addWidget(requestLabel);
  layout->addWidget(mediumIdLabel);
  layout->addWidget(mediumDescriptionLabel);
  layout->addWidget(driveFrame);
  layout->addLayout(buttons);
  setMinimumWidth(480);
  // The flat look, whose row names the drive list by its kind.
  SetControlType(driveList, QStringLiteral("DriveListBox"));
  Flattener(this, FlatWindow::MissingMedium);
  UseFixedDialogFrame(this);
}

void MissingFileDialog::fillDrives() {
  // Read before clear(), which drops the current item along with its data.
  const QString kept = driveList->currentData().toString();
  const QList<Drive> drives = run_.environment().mountedDrives();
  driveList->clear();
  for (const Drive& d : drives) {
    const QString text = d.label.isEmpty() ? d.root : QStringLiteral("%1  [%2]").arg(d.root, d.label);
    // The mount point goes in as item data because findData and attemptAgain work with it; the
    // label is only part of the visible text.
    driveList->addItem(text, d.root);
  }
  // The choice stays; else the volume named like the medium, the one files
  // were redirected to, or the one of the current folder.
  int at = kept.isEmpty() ? -1 : driveList->findData(kept);
  for (int i = 0; at < 0 && !deviceId.isEmpty() && i < drives.size(); ++i)
    if (drives[i].label == deviceId) at = i;
  // findData gives -1 when the redirect volume is no longer mounted, and the search then falls
  // through to the current folder.
  if (at < 0 && !ExecuteWindow::RedirectDrive().isEmpty()) at = driveList->findData(ExecuteWindow::RedirectDrive());
  if (at < 0) {
    const QString here = QDir::currentPath();
    qsizetype best = -1;
    for (int i = 0; i < drives.size(); ++i) {
      const QString& r = drives[i].root;
      // The slash keeps "/media/usb" from matching "/media/usb2/docs". Of several roots that hold
      // the folder the longest wins: for "/media/x/docs" both "/" (1) and "/media/x" (8) match,
      // and the latter is taken.
      const bool holds = here == r || here.startsWith(r.endsWith(u'/') ? r : r + u'/');
      if (holds && r.size() > best) {
        best = r.size();
        at = i;
      }
    }
  }
  if (driveList->count() > 0) driveList->setCurrentIndex(at < 0 ? 0 : at);
}

void MissingFileDialog::showing(const QString& filename, const QString& DeviceID, const QString& DeviceDesc) {
  // A failed attempt changes the title, so it is set back for each file.
  setWindowTitle(QStringLiteral("File Not Found!"));
  OLDfname = filename;
  deviceId = DeviceID;
  fileLabel->setText(filename);
  mediumDescriptionLabel->setText(DeviceDesc.isEmpty() ? QStringLiteral("Device description: <NONE>")
                                       : QStringLiteral("Device description: <%1>").arg(DeviceDesc));
  mediumIdLabel->setText(DeviceID.isEmpty() ? QStringLiteral("Device ID: <NONE>")
                                     : QStringLiteral("Device ID: <%1>").arg(DeviceID));
  // Needs deviceId already set, since a volume labelled with it may be preselected. adjustSize()
  // follows the new texts because the placement below uses the resulting size.
  fillDrives();
  adjustSize();
  if (run_.isVisible()) {
    if (QScreen* screen = run_.screen())
      move(PlaceBesideOwner(frameGeometry().size(), run_.frameGeometry(), screen->availableGeometry()));
  }
  exec();
}

// Tries below, above, right and left in that order and takes the first spot that lies wholly on
// the screen and clear of the owner. QRect's bottom() and right() are the last pixel inside, hence
// the extra 1: an owner with top 100 and height 200 has bottom 299, so the box starts at 308 and
// pixels 300 to 307 stay free.
QPoint PlaceBesideOwner(const QSize& box, const QRect& owner, const QRect& screen) {
  constexpr int gap = 8;
  const int centredX = owner.center().x() - box.width() / 2;
  const int centredY = owner.center().y() - box.height() / 2;
  const QRect candidates[] = {
      QRect(QPoint(centredX, owner.bottom() + 1 + gap), box),       // below
      QRect(QPoint(centredX, owner.top() - gap - box.height()), box),  // above
      QRect(QPoint(owner.right() + 1 + gap, centredY), box),        // right
      QRect(QPoint(owner.left() - gap - box.width(), centredY), box),  // left
  };
  auto clampX = [&](QRect r) {
    // The left edge is corrected last, so a box wider than the screen keeps its left side visible;
    // clampY does the same for the top.
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    return r;
  };
  auto clampY = [&](QRect r) {
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
  };
  for (int i = 0; i < 4; ++i) {
    // Each candidate slides only along the owner's side. Moving it the other way could push it
    // over the owner, so one that sticks out there is passed over.
    const QRect r = i < 2 ? clampX(candidates[i]) : clampY(candidates[i]);
    if (screen.contains(r) && !r.intersects(owner)) return r.topLeft();
  }
  return clampY(clampX(QRect(QPoint(centredX, centredY), box))).topLeft();
}

void MissingFileDialog::attemptAgain() {
  const QString drive = driveList->currentData().toString();
  // Empty when the list has no items; the dialog stays open so that a medium can still be
  // inserted.
  if (drive.isEmpty()) {
    run_.core().prompter().tell(QStringLiteral("No File!"), QStringLiteral("Sorry - File Still Not Found!"),
                                MsgIcon::Information);
    setWindowTitle(QStringLiteral("File Still Not Found!"));
    return;
  }
  // Built from OLDfname, which stays unchanged, so every attempt starts from the catalogued path
  // and not from the previous try.
  NEWfname = replaceme(OLDfname, drive, deviceId);
  if (CatalogedFileExists(NEWfname)) {
    if (run_.core().prompter().askYesNo(
            QStringLiteral("Auto-Redirection"),
            QStringLiteral("File successfully found.\rShould the next non-locateable file(s) automatically be searched "
                           "in this device?"),
            MsgIcon::None))
      ExecuteWindow::RedirectDrive() = drive;
    // Runs while the dialog is still open; accept() afterwards lets exec() in showing() return.
    run_.Executa(NEWfname);
    accept();
    return;
  }
  run_.core().prompter().tell(QStringLiteral("No File!"), QStringLiteral("Sorry - File Still Not Found!"),
                              MsgIcon::Information);
  setWindowTitle(QStringLiteral("File Still Not Found!"));
}

// Sets no flag on the run, so only this file is affected. Escape also ends in reject().
void MissingFileDialog::skipFile() { reject(); }

void MissingFileDialog::skipAll() {
  // showing() drops the result of exec(), and all three ways of giving up reject, so this flag is
  // what tells them apart.
  run_.SkipMissing = true;
  reject();
}

void MissingFileDialog::abortAll() {
  // The step that waits for this dialog ends the run (and frees the list).
  run_.AbortOpening = true;
  reject();
}

}  // namespace zuv
