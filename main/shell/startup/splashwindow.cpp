#include "splashwindow.h"

#include "icons.h"
#include "linklabel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zuv {

namespace {
// Stays in front of the main window, which comes up while the splash shows.
constexpr Qt::WindowFlags kSplashFlags = Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, kSplashFlags) {
  setObjectName(QStringLiteral("frmSplash"));
  setAttribute(Qt::WA_DeleteOnClose);
  picture_ = new LinkLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setPixmap(SplashPicture(QSize(420, 220)));
  statusLine_ = new LinkLabel(QStringLiteral("Loading..."), this);
  statusLine_->setObjectName(QStringLiteral("Label1"));
  statusLine_->setTextFormat(Qt::PlainText);
  statusLine_->setContentsMargins(8, 4, 8, 6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(picture_);
  layout->addWidget(statusLine_);
  setStyleSheet(QStringLiteral("#frmSplash { background: #f4f6f9; border: 1px solid #4a5a70; }"));
  connect(picture_, &LinkLabel::clicked, this, &SplashWindow::clicko);
  connect(static_cast<LinkLabel*>(statusLine_), &LinkLabel::clicked, this, &SplashWindow::clicko);

  closeTimer_ = new QTimer(this);
  closeTimer_->setObjectName(QStringLiteral("Timer1"));
  closeTimer_->setInterval(800);
  closeTimer_->setSingleShot(true);
  connect(closeTimer_, &QTimer::timeout, this, &QWidget::close);
  // Watches every window that is shown while the splash lives.
  qApp->installEventFilter(this);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && (qobject_cast<QDialog*>(w) || w->isModal()) && isVisible()) {
      // Deferred: the dialog's own show must not be cut short.
      QTimer::singleShot(0, this, &QWidget::close);
      hide();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SplashWindow::setStatus(const QString& text) {
  statusLine_->setText(text);
  statusLine_->repaint();
}

QString SplashWindow::statusText() const { return statusLine_->text(); }

void SplashWindow::setOwner(QWidget* owner) {
  // Kept a window of its own and where it is: a new parent would make a new
  // native window, and a move would leave a trace, both blank until the busy
  // start-up lets them be painted. It stays on top of the owner anyway.
  Q_UNUSED(owner);
  raise();
  repaint();
}

void SplashWindow::startCloseTimer() { closeTimer_->start(); }

bool SplashWindow::closeTimerActive() const { return closeTimer_->isActive(); }

void SplashWindow::clicko() {
  if (statusLine_->text() == QLatin1String("All done.")) close();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  clicko();
  QWidget::mousePressEvent(event);
}

}  // namespace zuv
