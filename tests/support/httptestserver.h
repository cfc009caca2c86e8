#pragma once
// A small HTTP server on 127.0.0.1 for download tests: it answers GET
// requests by path from responses the test sets up, records every request,
// and can hold an answer back, stall in the middle of a body or close the
// connection without a length.
#include "patience.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <deque>
#include <functional>

class QTcpSocket;

namespace zuvtest {

class HttpTestServer : public QObject {
  Q_OBJECT
 public:
  struct Response {
    int status = 200;
    QByteArray body;
    // Send the headers and this many bytes of the body, then nothing more
    // (the connection stays open). -1: the whole body.
    qsizetype stallAfter = -1;
    // No Content-Length: the body ends when the connection closes.
    bool noLength = false;
    // Keep the answer back until release() is called.
    bool hold = false;
    // More header lines, each ending in CR LF ("Location: ...\r\n").
    QByteArray headers;
    // Send the body one byte at a time, this many milliseconds apart (a
    // server that is never quite silent). 0: at once.
    int dripMs = 0;
  };

  HttpTestServer();
  ~HttpTestServer() override;

  quint16 port() const { return server_.serverPort(); }
  // "http://127.0.0.1:<port>"
  QString base() const;
  QString url(const QString& path) const { return base() + path; }

  // The answer for a path (without the query). Queued answers are used
  // once each, in order; after them the set answer; without one, 404.
  void setResponse(const QString& path, const Response& response) { fixed_.insert(path, response); }
  void queueResponse(const QString& path, const Response& response) { queued_[path].push_back(response); }

  // Sends every answer held back so far.
  void release();

  // Every request target (path and query), in the order they came in.
  QStringList requests;
  int requestCount(const QString& path) const;

  // A port on 127.0.0.1 where nothing listens.
  static quint16 UnusedPort();

 private:
  void onConnection();
  void onReadyRead(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const Response& response);

  QTcpServer server_;
  QHash<QString, Response> fixed_;
  QHash<QString, std::deque<Response>> queued_;
  QHash<QTcpSocket*, QByteArray> pending_;
  QList<QPair<QPointer<QTcpSocket>, Response>> held_;
  void drip(QPointer<QTcpSocket> socket, QByteArray rest, int ms);
};

// Runs the event loop until the condition holds or the time is up; returns
// the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs);

}  // namespace zuvtest
