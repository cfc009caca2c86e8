#include "cddb.h"

#include "cddbaboutbox.h"
#include "cddbtext.h"
#include "discidreader.h"

#include <QHostInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTcpSocket>
#include <QTimer>

namespace tunefetch {

QPixmap TunefetchLogo() {
  QPixmap pm(58, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // A disc with its hole, and the name of the service beside it.
  QRadialGradient g(QPointF(18, 20), 17);
  g.setColorAt(0.0, QColor(235, 240, 250));
  g.setColorAt(0.55, QColor(170, 190, 225));
  g.setColorAt(1.0, QColor(95, 120, 175));
  p.setPen(QPen(QColor(60, 75, 120), 1));
  p.setBrush(g);
  p.drawEllipse(QPointF(18, 20), 16, 16);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(18, 20), 3.5, 3.5);
  QFont f = p.font();
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(40, 55, 100));
  p.drawText(QRect(34, 6, 24, 14), Qt::AlignCenter, QStringLiteral("CD"));
  p.drawText(QRect(34, 20, 24, 14), Qt::AlignCenter, QStringLiteral("DB"));
  return pm;
}

CDDB::CDDB(QWidget* parent) : QWidget(parent), logo_(TunefetchLogo()) {
  setObjectName(QStringLiteral("CDDB1"));
  setFixedSize(logo_.size());
  // The logo is the way to the about box.
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Tunefetch CDDB lookup - click for the about box"));
  servers_ = QStringList{QStringLiteral("gnudb.gnudb.org"), QString(), QString()};
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &CDDB::timedOut);
}

CDDB::~CDDB() {
  // The host goes away: nothing is reported any more.
  running_ = false;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
  }
}

QSize CDDB::sizeHint() const { return logo_.size(); }

void CDDB::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, logo_);
}

void CDDB::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) About();
  QWidget::mouseReleaseEvent(event);
}

void CDDB::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (size() != logo_.size()) resize(logo_.size());
}

bool CDDB::LoadDisk(const QString& drive) {
  if (drive.isEmpty()) {
    lastError_ = QStringLiteral("No drive was chosen.");
    return false;
  }
  lastError_.clear();
  // A fresh reader object for every disc.
  DiscIdReader cd(reader_);
  cd.Init(drive);
  discId_ = cd.DiscID();
  const std::optional<QString> query = cd.QueryString();
  if (!query || !IsDiscId(discId_)) {
    // A table read only in part gives no disc ID: no server could answer it.
    lastError_ = cd.ErrorText();
    if (lastError_.isEmpty()) lastError_ = CdErrorText(CdError::ReadFailed);
    queryLine_ = query.value_or(QString());
    return false;
  }
  queryLine_ = *query;
  Q_EMIT DiskLoaded();
  return true;
}

bool CDDB::Connect(CDDB_Server Server) {
  if (running_) {
    lastError_ = QStringLiteral("A CDDB lookup is already running.");
    return false;
  }
  if (discId_.isEmpty()) {
    const QString title = QStringLiteral("Tunefetch Control"), text = QStringLiteral("You must load a CD.");
    if (warn) warn(title, text);
    else QMessageBox::warning(this, title, text);
    return true;
  }
  if (!IsDiscId(discId_)) {
    lastError_ = CdErrorText(CdError::ReadFailed);
    return false;
  }
  const int index = int(Server) - 1;
  host_ = index >= 0 && index < servers_.size() ? servers_.at(index).trimmed() : QString();
  if (host_.isEmpty()) {
    lastError_ = QStringLiteral("No CDDB server is set as server %1.").arg(int(Server));
    return false;
  }
  lastError_.clear();

  CddbDialogue::Callbacks cb;
  cb.send = [this](const QByteArray& line) {
    if (socket_) socket_->write(line);
  };
  cb.discInfo = [this](QString& artist, QString& title, QString& category) { Q_EMIT CDInfo(artist, title, category); };
  cb.track = [this](qint16& number, QString& title) { Q_EMIT Tracks(number, title); };
  cb.finished = [this](CddbDialogue::Outcome outcome, const QString& message) { dialogueFinished(outcome, message); };
  dialogue_ = std::make_shared<CddbDialogue>(discId_, queryLine_, std::move(cb));
  lastReplies_ = 0;

  socket_ = new QTcpSocket(this);
  connect(socket_, &QTcpSocket::connected, this, &CDDB::socketConnected);
  connect(socket_, &QTcpSocket::readyRead, this, &CDDB::socketReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &CDDB::socketClosed);
  connect(socket_, &QTcpSocket::errorOccurred, this, &CDDB::socketError);
  running_ = true;
  restartTimer();
  socket_->connectToHost(host_, port_);
  return true;
}

void CDDB::About() {
  // A box that was closed may still wait for its deletion: a new one comes.
  if (!about_ || !about_->isVisible()) {
    about_ = new AboutBox(window());
    about_->setAttribute(Qt::WA_DeleteOnClose);
    // Its failures reach the user the way the control's own warnings do.
    if (warn) about_->warn = warn;
  }
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void CDDB::restartTimer() { timer_->start(timeoutMs_); }

void CDDB::socketConnected() {
  if (!running_ || !socket_) return;
  socket_->write(CddbDialogue::HelloCommand(QHostInfo::localHostName(), socket_->localAddress().toString()));
  Q_EMIT Connected();
}

void CDDB::socketReadyRead() {
  if (!running_ || !socket_) return;
  // The dialogue may end, and a handler may start the next lookup, while it
  // reads: it stays alive until it returns.
  std::shared_ptr<CddbDialogue> d = dialogue_;
  d->feed(socket_->readAll());
  if (running_ && d == dialogue_ && d->repliesHandled() != lastReplies_) {
    lastReplies_ = d->repliesHandled();
    restartTimer();
  }
}

void CDDB::socketClosed() {
  if (!running_ || !socket_) return;
  std::shared_ptr<CddbDialogue> d = dialogue_;
  d->feed(socket_->readAll());
  if (running_ && d == dialogue_) d->endOfStream();
}

void CDDB::socketError() {
  if (!running_ || !socket_) return;
  const QAbstractSocket::SocketError e = socket_->error();
  // A close by the server is handled when the socket reports it.
  if (e == QAbstractSocket::RemoteHostClosedError) return;
  const bool wasConnected = socket_->state() == QAbstractSocket::ConnectedState || dialogue_->repliesHandled() > 0;
  const QString why = socket_->errorString();
  endLookup((wasConnected ? QStringLiteral("The connection to the CDDB server %1 failed: %2")
                          : QStringLiteral("The CDDB server %1 could not be reached: %2"))
                .arg(host_, why));
}

void CDDB::timedOut() {
  if (!running_) return;
  endLookup(QStringLiteral("The CDDB server %1 did not answer within %2 seconds.").arg(host_).arg(timeoutMs_ / 1000.0));
}

void CDDB::dialogueFinished(CddbDialogue::Outcome outcome, const QString& message) {
  if (outcome == CddbDialogue::Outcome::Done) {
    // The titles are in: the next lookup needs the disc read again.
    discId_.clear();
    endLookup(QString());
  } else {
    endLookup(message.isEmpty() ? OutcomeText(outcome) : message);
  }
}

void CDDB::dropSocket(bool graceful) {
  QTcpSocket* s = socket_;
  socket_ = nullptr;
  if (!s) return;
  s->disconnect(this);
  if (graceful && s->state() == QAbstractSocket::ConnectedState) {
    // Lets a QUIT still in the buffer go out before the socket closes.
    connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(5000, s, [s] {
      s->abort();
      s->deleteLater();
    });
    s->disconnectFromHost();
  } else {
    s->abort();
    s->deleteLater();
  }
}

void CDDB::endLookup(const QString& failure) {
  if (!running_) return;
  running_ = false;
  timer_->stop();
  dropSocket(failure.isEmpty() || dialogue_->isFinished());
  if (!failure.isEmpty()) Q_EMIT Failed(failure);
  Q_EMIT Disconnected();
}

}  // namespace tunefetch
