#pragma once
// A CDDB server on 127.0.0.1 that plays a scripted dialogue: a banner on
// connect, then one reply per command, each sent in chunks of chosen sizes
// with a pause between them so that they arrive apart.
#include "patience.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace cddbtest {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms = zuvtest::kPatienceMs) {
  return zuvtest::EventsUntil(done, ms);
}

inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class FakeCddbServer : public QObject {
 public:
  struct Reply {
    Reply() = default;
    Reply(QByteArray b, QList<int> p = {}, int pause = 2, bool close = false, bool none = false)
        : bytes(std::move(b)), chunkSizes(std::move(p)), pauseMs(pause), closeAfter(close), silent(none) {}
    QByteArray bytes;
    QList<int> chunkSizes;     // sizes of the chunks; the last size repeats; empty: all at once
    int pauseMs = 2;           // between chunks
    bool closeAfter = false;   // close the connection once it is sent
    bool silent = false;       // never answer
  };

  FakeCddbServer() {
    server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
  }
  quint16 port() const { return server_.serverPort(); }

  // The reply to the command line that starts with this text (compared
  // without regard to case).
  void on(const QByteArray& commandPrefix, Reply reply) { script_.append({commandPrefix.toLower(), reply}); }

  Reply banner{QByteArray("201 fake.example CDDBP server v1.5.2 ready at Mon Jan 1 00:00:00 2024\r\n")};
  bool closeOnConnect = false;
  QList<QByteArray> received;  // command lines without line end
  int connections = 0;
  bool clientClosed = false;

  static QByteArray QueryAnswer(const QByteArray& category, const QByteArray& id, const QByteArray& discTitle) {
    return "200 " + category + ' ' + id + ' ' + discTitle + "\r\n";
  }
  static QByteArray ReadAnswer(const QByteArray& category, const QByteArray& id, const QList<QByteArray>& titles,
                               const QByteArray& discTitle = "Artist / Album") {
    QByteArray r = "210 " + category + ' ' + id + " CD database entry follows (until terminating `.')\r\n";
    r += "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\r\n";
    r += "DISCID=" + id + "\r\nDTITLE=" + discTitle + "\r\nDYEAR=1999\r\nDGENRE=Rock\r\n";
    for (int i = 0; i < titles.size(); ++i) r += "TTITLE" + QByteArray::number(i) + '=' + titles[i] + "\r\n";
    r += "EXTD=\r\n";
    for (int i = 0; i < titles.size(); ++i) r += "EXTT" + QByteArray::number(i) + "=\r\n";
    r += "PLAYORDER=\r\n.\r\n";
    return r;
  }
  static QByteArray Hello() { return "200 Hello and welcome tester@host running TunefetchControl 1.0.\r\n"; }

  // The usual script for a disc: hello, exact match, entry, quit.
  void playDisc(const QByteArray& id, const QByteArray& discTitle, const QList<QByteArray>& titles,
                const QList<int>& chunkSizes = {}) {
    on("cddb hello", {Hello(), chunkSizes});
    on("cddb query", {QueryAnswer("rock", id, discTitle), chunkSizes});
    on("cddb read", {ReadAnswer("rock", id, titles, discTitle), chunkSizes});
    on("quit", {"230 fake.example Closing connection.  Goodbye.\r\n", {}, 0, true});
  }

 private:
  void accept() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      ++connections;
      s->setParent(this);
      QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
      QObject::connect(s, &QTcpSocket::disconnected, this, [this] { clientClosed = true; });
      if (closeOnConnect) {
        s->disconnectFromHost();
        continue;
      }
      send(s, banner);
    }
  }
  void readFrom(QTcpSocket* s) {
    buffer_ += s->readAll();
    qsizetype lf;
    while ((lf = buffer_.indexOf('\n')) >= 0) {
      QByteArray line = buffer_.left(lf);
      buffer_.remove(0, lf + 1);
      if (line.endsWith('\r')) line.chop(1);
      received.append(line);
      const QByteArray lower = line.toLower();
      for (const auto& [prefix, reply] : script_)
        if (lower.startsWith(prefix)) {
          send(s, reply);
          break;
        }
    }
  }
  void send(QTcpSocket* s, const Reply& r) {
    if (r.silent) return;
    QList<QByteArray> chunks;
    if (r.chunkSizes.isEmpty()) {
      chunks.append(r.bytes);
    } else {
      qsizetype pos = 0;
      int i = 0;
      while (pos < r.bytes.size()) {
        const int n = qMax(1, r.chunkSizes.at(qMin<qsizetype>(i++, r.chunkSizes.size() - 1)));
        chunks.append(r.bytes.mid(pos, n));
        pos += n;
      }
    }
    sendChunks(s, chunks, 0, r.pauseMs, r.closeAfter);
  }
  void sendChunks(QPointer<QTcpSocket> s, QList<QByteArray> chunks, int i, int pause, bool close) {
    if (!s || s->state() != QAbstractSocket::ConnectedState) return;
    if (i >= chunks.size()) {
      if (close) s->disconnectFromHost();
      return;
    }
    s->write(chunks.at(i));
    s->flush();
    QTimer::singleShot(pause, this, [=, this] { sendChunks(s, chunks, i + 1, pause, close); });
  }

  QTcpServer server_;
  QList<std::pair<QByteArray, Reply>> script_;
  QByteArray buffer_;
};

}  // namespace cddbtest
