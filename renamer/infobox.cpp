/*
 * Builds a small modal box with a title, a subtitle and a grey note, and offers it through two
 * static calls. The constructor makes both ways of closing, the OK button and the timer, and each
 * of them ends in accept. showFor hides the button, sets the note and starts the timer, while Info
 * leaves the timer idle and waits for the user. In both cases the box lives on the stack of the
 * call and is gone when exec returns.
 */
#include "infobox.h"

#include "dialogframe.h"
#include "flatlook.h"
#include "windowicon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillset {

InfoBox::InfoBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Quillset"));
  setWindowIcon(zuv::ProgramIcon());
  setAutoFillBackground(true);
  // The labels made below inherit this palette, so it has to be set for the window first; only the
  // note then gets its own text colour.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  titleLabel_ = new QLabel(QStringLiteral("Quarnel ZUV Mass-Renamer  / ID3-Tagger"), this);
  titleLabel_->setObjectName(QStringLiteral("Label2"));
  QFont bold = titleLabel_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  titleLabel_->setFont(bold);
  subtitleLabel_ = new QLabel(QStringLiteral("Renames and ID3-Tags all your mp3s in a way that YOU want"), this);
  subtitleLabel_->setObjectName(QStringLiteral("Label3"));
  noteLabel_ = new QLabel(QStringLiteral("INFO..."), this);
  noteLabel_->setObjectName(QStringLiteral("Label1"));
  QPalette grey = noteLabel_->palette();
  grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  noteLabel_->setPalette(grey);
  // The note's text comes from the caller of showFor, so any markup in it is shown as typed.
  for (QLabel* l : {noteLabel_, titleLabel_, subtitleLabel_}) l->setTextFormat(Qt::PlainText);

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("FlatBttn1"));
  zuv::MakeFlatButton(okButton_);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  closeTimer_ = new QTimer(this);
  closeTimer_->setObjectName(QStringLiteral("Timer1"));
  closeTimer_->setSingleShot(true);
  connect(closeTimer_, &QTimer::timeout, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(noteLabel_, 1);
  buttons->addWidget(okButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(10);
  layout->addWidget(titleLabel_);
  layout->addWidget(subtitleLabel_);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // In a vertical layout a strut sets a minimum width, not a height, so a short note does not
  // shrink the box.
  layout->addStrut(372);  // 420 with the margins
  zuv::UseFixedDialogFrame(this);
}

void InfoBox::showFor(int milliseconds, const QString& text, QWidget* parent) {
  InfoBox box(parent);
  box.okButton_->hide();
  box.noteLabel_->setText(text);
  // Started before exec blocks; the timeout is delivered by the event loop that exec runs.
  box.closeTimer_->start(milliseconds);
  box.exec();
}

void InfoBox::Info(QWidget* parent) {
  InfoBox box(parent);
  box.okButton_->show();
  box.exec();
}

}  // namespace quillset
