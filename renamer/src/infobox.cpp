/*
 * Builds a small white dialog with a title, a subtitle and a grey note, and runs it modally from
 * two static functions. Both put the box on the stack and block in exec() until it is accepted or
 * dismissed. They differ in what accepts it: a timer or the OK button, both wired up in the
 * constructor.
 */
#include "infobox.h"

#include "dialogframe.h"
#include "flatlook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillset {

InfoBox::InfoBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Quillset"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  Label2 = new QLabel(QStringLiteral("Quarnel ZUV Mass-Renamer  / ID3-Tagger"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont bold = Label2->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  Label2->setFont(bold);
  Label3 = new QLabel(QStringLiteral("Renames and ID3-Tags all your mp3s in a way that YOU want"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label1 = new QLabel(QStringLiteral("INFO..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QPalette grey = Label1->palette();
  grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  Label1->setPalette(grey);
  // Plain text keeps Qt from reading a caller's note as rich text if it happens to contain markup.
  for (QLabel* l : {Label1, Label2, Label3}) l->setTextFormat(Qt::PlainText);

  FlatBttn1 = new QPushButton(QStringLiteral("OK"), this);
  FlatBttn1->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(FlatBttn1);
  FlatBttn1->setDefault(true);
  connect(FlatBttn1, &QPushButton::clicked, this, &QDialog::accept);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // The timer is only prepared here. Info() never starts it, so that box stays open until the user
  // closes it.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label1, 1);
  buttons->addWidget(FlatBttn1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(10);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // In a vertical layout a strut sets the least width: 372 plus the side margins of 24 and 24
  // gives 420.
  layout->addStrut(372);  // 420 with the margins
  zuv::UseFixedDialogFrame(this);
}

void InfoBox::zeigma(int zeit, const QString& text, QWidget* parent) {
  InfoBox box(parent);
  box.FlatBttn1->hide();
  box.Label1->setText(text);
  // Started just before exec(), whose event loop delivers the timeout; the timeout accepts the
  // dialog and so ends exec().
  box.Timer1->start(zeit);
  box.exec();
}

void InfoBox::Info(QWidget* parent) {
  InfoBox box(parent);
  box.FlatBttn1->show();
  box.exec();
}

}  // namespace quillset
