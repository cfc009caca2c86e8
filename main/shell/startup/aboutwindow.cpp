/*
 * Builds the about dialog in the constructor: the widgets first, then their click handlers, then
 * the layouts that place them. Both link labels take their address from core_ twice, once here to
 * decide how they look and again at each click, so a click follows the setting as it stands then.
 * Ok ends the dialog through accept().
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

// Each arg() fills the lowest-numbered marker left, so the order of the calls must match the order
// of the numbers.
QString AboutWindow::titleText(int major, int minor, int revision) {
  return QStringLiteral("ZUV V. %1.%2 (Build %3)").arg(major).arg(minor).arg(revision);
}

AboutWindow::AboutWindow(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("Info About ZUV"));
  setWindowIcon(ProgramIcon());

  homeLink_ = new LinkLabel(this);
  homeLink_->setObjectName(QStringLiteral("Label7"));
  homeLink_->setPixmap(ProgramIcon().pixmap(64, 64));
  // Without a valid address the picture keeps the plain cursor and stays out of the Tab order.
  if (WebAddress(HomePageAddress(core_)).isValid()) {
    homeLink_->actAsLink(false);
    homeLink_->setToolTip(PlainToolTip(HomePageAddress(core_)));
  }

  titleLabel_ = new QLabel(titleText(ZUV_VERSION_MAJOR, ZUV_VERSION_MINOR, zuv::VersionRevision()), this);
  titleLabel_->setObjectName(QStringLiteral("lblTitle"));
  QFont big = titleLabel_->font();
  // Scaled from the label's own font, so a 10 point font gives a 16 point title.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  titleLabel_->setFont(big);

  auto* credits = new QLabel(QStringLiteral("A catalog of what lies on your discs, drives and network places.\n"
                                            "Folders, files and audio tags, searchable, in .zuv catalogs."),
                             this);
  credits->setObjectName(QStringLiteral("lblDescription"));
  credits->setTextFormat(Qt::PlainText);

  supportCaption_ = new QLabel(QStringLiteral("For user-support please visit:"), this);
  supportCaption_->setObjectName(QStringLiteral("Label2"));
  const QString support = SupportPageAddress(core_);
  supportLink_ = new LinkLabel(this);
  supportLink_->setObjectName(QStringLiteral("Label8"));
  // The address comes from the settings: markup in it must show as typed, not be rendered.
  supportLink_->setTextFormat(Qt::PlainText);
  // Three cases: empty shows the placeholder, an invalid address shows as plain text, a valid one
  // becomes a link.
  supportLink_->setText(support.isEmpty() ? QStringLiteral("(no support page set)") : support);
  if (WebAddress(support).isValid()) supportLink_->actAsLink(true);

  okButton_ = new QPushButton(QStringLiteral("Ok"), this);
  okButton_->setObjectName(QStringLiteral("cmdOK"));
  MakeFlatButton(okButton_);
  // Enter presses Ok except while a link has the focus, since LinkLabel accepts that key itself.
  okButton_->setDefault(true);

  // The links act only where they look like links: a page that is set.
  connect(homeLink_, &LinkLabel::clicked, this, [this]() {
    // LinkLabel emits clicked for a left click even when it was never made a link, so the address
    // is tested again.
    if (WebAddress(HomePageAddress(core_)).isValid()) OpenWebAddress(HomePageAddress(core_), core_.prompter());
  });
  connect(supportLink_, &LinkLabel::clicked, this, [this]() {
    if (WebAddress(SupportPageAddress(core_)).isValid()) OpenWebAddress(SupportPageAddress(core_), core_.prompter());
  });
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(homeLink_, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->addWidget(titleLabel_);
  text->addWidget(credits);
  text->addSpacing(12);
  text->addWidget(supportCaption_);
  text->addWidget(supportLink_);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  layout->addLayout(buttons);
  UseFixedDialogFrame(this);
}

}  // namespace zuv
