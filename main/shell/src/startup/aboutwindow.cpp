/*
 * Builds the information dialog entirely in its constructor: picture, version title, description,
 * support address and an "Ok" button. Afterwards only clicks matter: the picture leads to the home
 * page, the address to the support page, and "Ok" accepts the dialog. Both links go through
 * OpenWebAddress, which checks the address before opening it.
 */
#include "aboutwindow.h"
#include "dialogframe.h"
#include "flatlook.h"
#include "plaintooltip.h"

#include "icons.h"
#include "linklabel.h"
#include "program/version.h"

#include "program/core.h"
#include "program/weblinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuv {

QString AboutWindow::titleText(int major, int minor, int revision) {
  // The numbers fill the markers in order: 2, 5 and 40 give "ZUV V. 2.5 (Build 40)".
  return QStringLiteral("ZUV V. %1.%2 (Build %3)").arg(major).arg(minor).arg(revision);
}

AboutWindow::AboutWindow(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("Info About ZUV"));
  setWindowIcon(ProgramIcon());

  label7_ = new LinkLabel(this);
  label7_->setObjectName(QStringLiteral("Label7"));
  label7_->setPixmap(ProgramIcon().pixmap(64, 64));
  label7_->setCursor(Qt::PointingHandCursor);
  label7_->setToolTip(PlainToolTip(HomePageAddress(core_)));

  lblTitle_ = new QLabel(titleText(ZUV_VERSION_MAJOR, ZUV_VERSION_MINOR, zuv::VersionRevision()), this);
  lblTitle_->setObjectName(QStringLiteral("lblTitle"));
  QFont big = lblTitle_->font();
  // Scales from the label's own font, so the title follows the user's settings: 10 points become
  // 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  lblTitle_->setFont(big);

  auto* credits = new QLabel(QStringLiteral("A catalog of what lies on your discs, drives and network places.\n"
                                            "Folders, files and audio tags, searchable, in .zuv catalogs."),
                             this);
  credits->setObjectName(QStringLiteral("lblDescription"));
  credits->setTextFormat(Qt::PlainText);

  label2_ = new QLabel(QStringLiteral("For user-support please visit:"), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  const QString support = SupportPageAddress(core_);
  label8_ = new LinkLabel(this);
  label8_->setObjectName(QStringLiteral("Label8"));
  // The address is shown literally, even if it contains characters that would read as markup.
  label8_->setTextFormat(Qt::PlainText);
  label8_->setText(support.isEmpty() ? QStringLiteral("(no support page set)") : support);
  // Only an address that WebAddress accepts gets the look of a link. The click is connected below
  // in either case, but OpenWebAddress makes the same test, so clicking the "(no support page
  // set)" text opens nothing.
  if (WebAddress(support).isValid()) {
    label8_->setCursor(Qt::PointingHandCursor);
    label8_->setStyleSheet(QStringLiteral("color: #1d5fb4; text-decoration: underline;"));
  }

  cmdOK_ = new QPushButton(QStringLiteral("Ok"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  MakeFlatButton(cmdOK_);
  // Enter presses this button and so closes the dialog.
  cmdOK_->setDefault(true);

  // The address is fetched again at the click, not captured now; the tool tip above keeps the one
  // read when the window was made.
  connect(label7_, &LinkLabel::clicked, this, [this]() { OpenWebAddress(HomePageAddress(core_)); });
  connect(label8_, &LinkLabel::clicked, this, [this]() { OpenWebAddress(SupportPageAddress(core_)); });
  connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(label7_, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->addWidget(lblTitle_);
  text->addWidget(credits);
  text->addSpacing(12);
  text->addWidget(label2_);
  text->addWidget(label8_);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  layout->addLayout(buttons);
  UseFixedDialogFrame(this);
}

}  // namespace zuv
