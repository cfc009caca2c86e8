#pragma once
#include "cddbaboutbox.h"
#include "cddbdialogue.h"
#include "cdtoc.h"
#include "tunefetch_export.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

namespace tunefetch {

// The server number of the lookup control.
enum CDDB_Server : qint32 { Server1 = 1, Server2 = 2, Server3 = 3 };

// The CDDB lookup control: LoadDisk reads an audio CD's table of contents and
// computes its disc ID, Connect asks a CDDB server for the disc and track
// titles, and the answers come back as signals. It shows only its logo.
//
// Every Connect that starts a lookup ends with exactly one Disconnected,
// whatever happens: the titles arrived, the server knew nothing or failed,
// closed early, sent garbage or nothing for kReplyTimeoutMs. A lookup that
// did not deliver the titles reports why through Failed just before.
class TUNEFETCH_EXPORT CDDB : public QWidget {
  Q_OBJECT
 public:
  // The default port of CDDB servers.
  static constexpr quint16 kDefaultPort = 8880;
  // How long one step of the dialogue may take.
  static constexpr int kReplyTimeoutMs = 30000;

  explicit CDDB(QWidget* parent = nullptr);
  ~CDDB() override;

  // Reads the disc in the drive (a CD device node, "/dev/sr0") and raises
  // DiskLoaded. An empty drive does nothing. False, without DiskLoaded, when
  // the disc cannot be read; lastError() says why.
  bool LoadDisk(const QString& drive);
  // Starts the lookup on the server of that number. Without a loaded disc the
  // control warns "You must load a CD." and does nothing else (true). False,
  // with lastError(), when no lookup could be started: one is running
  // already, or no server is set for that number.
  bool Connect(CDDB_Server Server);
  // The disc ID of the loaded disc: 8 hex digits, "(unavailable)", or "" when
  // no disc is loaded or its titles have been delivered.
  QString DiskID() const { return discId_; }
  // Shows the about box without waiting for it.
  void About();

  // The server table (host names for Server1..Server3) and the port.
  void setServers(const QStringList& hosts) { servers_ = hosts; }
  QStringList servers() const { return servers_; }
  void setPort(quint16 port) { port_ = port; }
  quint16 port() const { return port_; }
  // How the table of contents is read; null: the program's reader.
  void setTocReader(std::shared_ptr<TocReader> reader) { reader_ = std::move(reader); }
  void setReplyTimeout(int ms) { timeoutMs_ = ms; }
  // Shows the control's warning; tests and hosts may route it elsewhere.
  std::function<void(const QString& title, const QString& text)> warn;

  bool isLookupRunning() const { return running_; }
  QString lastError() const { return lastError_; }
  QString queryLine() const { return queryLine_; }
  AboutBox* aboutBox() const { return about_.data(); }

  QSize sizeHint() const override;

 Q_SIGNALS:
  void CDInfo(QString& Artist, QString& Title, QString& Genre);
  void Tracks(qint16& Number, QString& Title);
  void Connected();
  void Disconnected();
  void DiskLoaded();
  // Why a lookup ended without the titles; Disconnected follows.
  void Failed(const QString& message);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void socketConnected();
  void socketReadyRead();
  void socketClosed();
  void socketError();
  void timedOut();
  void dialogueFinished(CddbDialogue::Outcome outcome, const QString& message);
  void endLookup(const QString& failure);
  void dropSocket(bool graceful);
  void restartTimer();

  QString discId_;
  QString queryLine_;
  QString lastError_;
  QStringList servers_;
  quint16 port_ = kDefaultPort;
  int timeoutMs_ = kReplyTimeoutMs;
  std::shared_ptr<TocReader> reader_;
  QPixmap logo_;

  bool running_ = false;
  QString host_;
  QTcpSocket* socket_ = nullptr;
  QTimer* timer_ = nullptr;
  std::shared_ptr<CddbDialogue> dialogue_;
  int lastReplies_ = 0;
  QPointer<AboutBox> about_;
};

// The control's logo, 58 by 40 pixels.
TUNEFETCH_EXPORT QPixmap TunefetchLogo();

}  // namespace tunefetch
