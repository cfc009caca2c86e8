/*
 * Shows a frameless picture with a status line while the program loads. The loader changes the
 * text through setStatus, hands the window to the main window with setOwner, and ends it with
 * startCloseTimer or lets a click end it early.
 */
#include "splashwindow.h"

#include "icons.h"
#include "linklabel.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

namespace {
constexpr Qt::WindowFlags kSplashFlags = Qt::SplashScreen | Qt::FramelessWindowHint;
}

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, kSplashFlags) {
  setObjectName(QStringLiteral("frmSplash"));
  // Closing also deletes the object, so it must be created with new and held through a pointer
  // that notices the deletion.
  setAttribute(Qt::WA_DeleteOnClose);
  image1_ = new LinkLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setPixmap(SplashPicture(QSize(420, 220)));
  label1_ = new LinkLabel(QStringLiteral("Loading..."), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setTextFormat(Qt::PlainText);
  label1_->setContentsMargins(8, 4, 8, 6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(image1_);
  layout->addWidget(label1_);
  setStyleSheet(QStringLiteral("#frmSplash { background: #f4f6f9; border: 1px solid #4a5a70; }"));
  connect(image1_, &LinkLabel::clicked, this, &SplashWindow::clicko);
  connect(static_cast<LinkLabel*>(label1_), &LinkLabel::clicked, this, &SplashWindow::clicko);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(800);
  timer1_->setSingleShot(true);
  connect(timer1_, &QTimer::timeout, this, &QWidget::close);
}

void SplashWindow::setStatus(const QString& text) {
  label1_->setText(text);
  // Paints at once, since a loader that is busy does not return to the event loop to have the
  // label redrawn.
  label1_->repaint();
}

QString SplashWindow::statusText() const { return label1_->text(); }

void SplashWindow::setOwner(QWidget* owner) {
  // Remembered first, because setParent hides the widget; the flags are passed again so that it
  // stays a separate frameless window.
  const bool visible = isVisible();
  setParent(owner, kSplashFlags);
  if (owner) {
    const QRect r = owner->frameGeometry();
    move(r.center() - rect().center());
  }
  if (visible) show();
  raise();
  repaint();
}

void SplashWindow::startCloseTimer() { timer1_->start(); }

bool SplashWindow::closeTimerActive() const { return timer1_->isActive(); }

void SplashWindow::clicko() {
  // Clicks are ignored until loading has ended, which is recognised by the status text alone.
  if (label1_->text() == QLatin1String("All done.")) close();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  clicko();
  // Still valid after a close in clicko, as delete-on-close defers the deletion to the event loop.
  QWidget::mousePressEvent(event);
}

}  // namespace zuv
