/*
 * Answers HTTP requests on a free local port with responses the test has set up. Bytes gather per
 * socket until the blank line that ends the headers; the path then picks a response, which is sent
 * at once, byte by byte, in part, or kept until release(). Everything runs on signals and timers,
 * so the thread's event loop must be turning.
 */
#include "httptestserver.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

namespace zuvtest {

HttpTestServer::HttpTestServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

HttpTestServer::~HttpTestServer() {
  // Connections still open go with the server, after the members they would
  // report to (a connection that ends removes itself from pending_): they
  // report nothing any more.
  for (QTcpSocket* s : server_.findChildren<QTcpSocket*>()) {
    s->disconnect(this);
    s->abort();
  }
}

QString HttpTestServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

// The query does not matter: "/a" counts "/a" and "/a?x=1", but not "/ab".
int HttpTestServer::requestCount(const QString& path) const {
  int n = 0;
  for (const QString& r : requests)
    if (r == path || r.startsWith(path + u'?')) ++n;
  return n;
}

quint16 HttpTestServer::UnusedPort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port; once the probe is closed, nothing listens there.
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

void HttpTestServer::onConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket]() { pending_.remove(socket); });
  }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = pending_[socket];
  buffer += socket->readAll();
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
  buffer.clear();
  const QList<QByteArray> parts = requestLine.split(' ');
  const QString target = parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
  requests.append(target);
  // "GET /a?x=1 HTTP/1.1" is recorded with its query but looked up as "/a". Queued responses are
  // used up first, one per request, then the fixed one repeats.
  const QString path = target.section(u'?', 0, 0);

  Response response;
  auto q = queued_.find(path);
  if (q != queued_.end() && !q->empty()) {
    response = q->front();
    q->pop_front();
  } else if (fixed_.contains(path)) {
    response = fixed_.value(path);
  } else {
    response.status = 404;
    response.body = "not here";
  }
  if (response.hold) held_.append({QPointer<QTcpSocket>(socket), response});
  else answer(socket, response);
}

void HttpTestServer::release() {
  // The list is emptied before answering, so no response goes out twice. The QPointer is null when
  // the client's socket is already deleted.
  const auto held = held_;
  held_.clear();
  for (const auto& h : held)
    if (h.first) answer(h.first, h.second);
}

void HttpTestServer::answer(QTcpSocket* socket, const Response& r) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 400 ? " OK" : " Not Found") + "\r\n";
  head += "Content-Type: text/plain\r\nConnection: close\r\n" + r.headers;
  if (!r.noLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
  head += "\r\n";
  socket->write(head);
  if (r.dripMs > 0) {
    socket->flush();
    drip(QPointer<QTcpSocket>(socket), r.body, r.dripMs);
    return;
  }
  // The length header still announces the whole body and the connection stays open, so the client
  // keeps waiting for the rest. With 0 only the head is sent.
  if (r.stallAfter >= 0) {
    socket->write(r.body.left(r.stallAfter));
    socket->flush();
    return;
  }
  socket->write(r.body);
  socket->disconnectFromHost();
}

void HttpTestServer::drip(QPointer<QTcpSocket> socket, QByteArray rest, int ms) {
  // Each step sends one byte and schedules the next: "abc" at 10 ms goes out at about 10, 20 and
  // 30, and the connection closes at 40.
  QTimer::singleShot(ms, this, [this, socket, rest, ms]() {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    if (rest.isEmpty()) {
      socket->disconnectFromHost();
      return;
    }
    socket->write(rest.left(1));
    socket->flush();
    drip(socket, rest.mid(1), ms);
  });
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) { return EventsUntil(condition, timeoutMs); }

}  // namespace zuvtest
