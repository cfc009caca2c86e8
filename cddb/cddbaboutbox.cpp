/*
 * Builds a small modeless dialog in code: logo and name, read-only credits, a notice, two
 * clickable addresses and an OK button. The constructor creates the widgets and wires them,
 * activating a link leads to openLink(), and the first showEvent() sizes and centres the box.
 * openLink() closes the box when the launcher succeeds and otherwise reports the reason through
 * warn or a message box.
 */
#include "cddbaboutbox.h"

#include "cddb.h"
#include "screenplacement.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunefetch {
namespace {

// A web address shown as a link. The Tab key that reaches it highlights the
// link itself (a plain QLabel takes the focus first and the link only at the
// next Tab), so Enter opens it at once.
class AddressLink : public QLabel {
 public:
  explicit AddressLink(const QString& address) {
    // The address fills both the link target and the caption; escaping it first keeps a quote
    // inside it from ending the href early.
    setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setToolTip(address);
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    // A focus that came by mouse or from setFocus() is left alone; only Tab and Backtab step on
    // into the link, in their own direction.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
      focusNextPrevChild(event->reason() == Qt::TabFocusReason);
  }
};

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CDDBAboutFrm"));
  setWindowTitle(QStringLiteral("About Box"));
  setModal(false);

  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* logo = new QLabel;
  logo->setPixmap(TunefetchLogo());
  auto* name = new QLabel(QStringLiteral("Tunefetch 1.0"));
  QFont f = name->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  name->setFont(f);
  head->addWidget(logo);
  head->addWidget(name, 1);
  top->addLayout(head);

  creditsText = new QPlainTextEdit;
  creditsText->setReadOnly(true);
  creditsText->setPlainText(QStringLiteral(
      "Tunefetch - CDDB lookup for ZUV\n"
      "\n"
      "Reads the table of contents of an audio CD, computes the disc's CDDB ID and asks a CDDB server "
      "for the artist, the album and the track titles.\n"
      "\n"
      "The servers and the port are ZUV settings (CDDBSERVER1 to CDDBSERVER3, CDDBPORT); "
      "by default the free database at gnudb.org answers."));
  creditsText->setMinimumSize(360, 120);
  top->addWidget(creditsText);

  noticeLabel = new QLabel(QStringLiteral("Titles come from a database that its users write: check them before you keep them."));
  noticeLabel->setTextFormat(Qt::PlainText);
  noticeLabel->setWordWrap(true);
  top->addWidget(noticeLabel);

  // The addresses are links (our own constants, shown as they stand).
  const QString addresses[2] = {QStringLiteral("https://gnudb.org/"), QStringLiteral("https://en.wikipedia.org/wiki/CDDB")};
  QLabel** links[2] = {&databaseLink, &articleLink};
  for (int i = 0; i < 2; ++i) {
    auto* link = new AddressLink(addresses[i]);
    link->setObjectName(QStringLiteral("FlatBttn%1").arg(i + 1));
    connect(link, &QLabel::linkActivated, this, &AboutBox::openLink);
    top->addWidget(link);
    *links[i] = link;
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  okButton = new QPushButton(QStringLiteral("OK"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::close);
  buttons->addWidget(okButton);
  top->addLayout(buttons);
  okButton->setFocus();
  KeepOnTop(this, 1);
}

void AboutBox::openLink(const QString& address) {
  // -1 means the address was opened; every other result falls through to the warning.
  if (launcher.LaunchURL(address) == -1) {
    close();
    return;
  }
  const QString title = QStringLiteral("Cannot Open");
  // Both values go in with one arg() call, so a percent sequence inside the address, such as %20,
  // is not taken for a place marker.
  const QString text =
      QStringLiteral("The address \"%1\" could not be opened: %2.").arg(address.trimmed(), launcher.lastUrlFailure());
  if (warn) {
    warn(title, text);
  } else {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.exec();
  }
}

void AboutBox::showEvent(QShowEvent* event) {
  // Only the first show places the box, so one hidden and shown again stays where the user moved
  // it. The size has to be settled before centring, since the position depends on it.
  if (!placed_) {
    placed_ = true;
    adjustSize();
    CenterOnScreen(this);
    okButton->setFocus();
  }
  QDialog::showEvent(event);
}

}  // namespace tunefetch
