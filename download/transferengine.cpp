/*
 * Fetches web addresses over one network manager and turns each answer into bytes, a temporary
 * file or a picture. DownloadFile checks and registers a request, startRead opens the reply and
 * connects its signals and two timers, and progress reports what has arrived so far. Normal ends,
 * timeouts, refused redirects and oversized bodies all lead to complete(), the failures by way of
 * fail(). A read's entries in running_ and attached_ last from its start until just before
 * FileReadComplete is emitted.
 */
#include "transferengine.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace Ferrolink {
namespace {

// Created on first use and shared by the process; each download takes its own copy when it starts.
TransferLimits& limits() {
  static TransferLimits l;
  return l;
}

// Strips only the space character, so tabs and line breaks stay. For "  a b " b stops at 2 and e
// at 5, which gives "a b"; a string of blanks gives an empty one.
QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

// Only web addresses are fetched: no local files, no other schemes.
QUrl webAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A default QUrl is invalid, so callers need only test isValid() to learn of a refusal.
  if (!url.isValid() || url.host().isEmpty()) return QUrl();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return url;
}

// Whole multiples are shortened: 4194304 gives "4 MiB", while 1500000 gives "1500000 bytes".
QString mebibytes(qint64 bytes) {
  return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                    : QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

TransferLimits CurrentTransferLimits() { return limits(); }
void SetTransferLimits(const TransferLimits& l) { limits() = l; }

// The state of one request, kept alive by the shared pointers in the lambdas of startRead. The
// QPointers turn null when the reply goes, which takes its child timers with it.
struct TransferEngine::Read {
  QString requestKey;
  qint32 fileType = AsByteArray;
  TransferLimits limits;
  QPointer<QNetworkReply> reply;
  QPointer<QTimer> stall;
  QPointer<QTimer> deadline;
  QByteArray body;
  QString error;
  // Set once, by complete(); later signals of the same read are then ignored.
  bool done = false;
};

TransferEngine::TransferEngine(QObject* parent) : QObject(parent) {
  // Nothing is kept between downloads: every news list is fetched afresh.
  nam_.setCookieJar(nullptr);
}

TransferEngine::~TransferEngine() {
  // Reads still running go with the network object; none of them may call
  // back into an engine that is being taken apart.
  for (QNetworkReply* reply : nam_.findChildren<QNetworkReply*>()) {
    // The timers are children of the reply and call this engine too. running_ and attached_ are
    // declared after nam_ and so destroyed before it, and a late callback would touch them.
    for (QTimer* timer : reply->findChildren<QTimer*>()) timer->disconnect(this);
    reply->disconnect(this);
  }
}

// The three picture types share one read type; complete() looks at fileType again to choose the
// pixel format.
AsyncReadType TransferEngine::ReadTypeOf(qint32 fileType) {
  switch (fileType) {
    case AsFile: return AsyncReadType::File;
    case AsPicture:
    case AsPicture16:
    case AsPicture32: return AsyncReadType::Picture;
    default: return AsyncReadType::ByteArray;
  }
}

// For "a|b|2" the last bar is at 3, which gives "a|b" and 2. Without a bar or a number after it
// the result is false and both outputs are left untouched.
bool TransferEngine::SplitRequestKey(const QString& requestKey, QString* key, qint32* type) {
  const qsizetype bar = requestKey.lastIndexOf(u'|');
  if (bar < 0) return false;
  bool ok = false;
  const int t = requestKey.mid(bar + 1).toInt(&ok);
  if (!ok) return false;
  *key = requestKey.left(bar);
  *type = t;
  return true;
}

bool TransferEngine::DownloadFile(const QString& fileKey, const QString& address, qint32 fileType,
                                  const QString& data) {
  const QString key = trimBlanks(fileKey);
  if (key.isEmpty()) return false;
  if (fileType < AsFile || fileType > AsByteArray) return false;
  // An address we would not fetch is refused before it takes the key, so
  // it never blocks a later request.
  const QUrl url = webAddress(address);
  if (!url.isValid()) return false;
  const QString requestKey = key + u'|' + QString::number(fileType);
  // Folding happens after the type is added: "News" and "news" with type 5 both become "news|5"
  // and clash, while "news|1" may run beside them.
  const QString folded = requestKey.toLower();
  if (running_.contains(folded)) return false;
  // Both entries are made before the read starts, because progress() and complete() look the data
  // up by the folded key. The unfolded key is kept for the client.
  running_.insert(folded, requestKey);
  attached_.insert(folded, data);

  auto read = std::make_shared<Read>();
  read->requestKey = requestKey;
  read->fileType = fileType;
  // A copy, so a later SetTransferLimits leaves this read alone.
  read->limits = limits();
  startRead(read, url);
  return true;
}

void TransferEngine::startRead(const std::shared_ptr<Read>& read, const QUrl& url) {
  QNetworkRequest request(url);
  // Redirects are followed only to other web addresses (checked below).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ferrolink/1.0"));
  QNetworkReply* reply = nam_.get(request);
  read->reply = reply;

  // Owned by the reply, so the timer is deleted along with it.
  auto* stall = new QTimer(reply);
  read->stall = stall;
  stall->setSingleShot(true);
  stall->setInterval(read->limits.stallMs);
  connect(stall, &QTimer::timeout, this, [this, read]() {
    fail(read, QStringLiteral("The server sent nothing for %1 seconds.").arg(read->limits.stallMs / 1000.0));
  });
  stall->start();

  // The stall timer alone lets a server that sends a byte now and then hold
  // a request open for ever: the whole request has a deadline too.
  auto* deadline = new QTimer(reply);
  read->deadline = deadline;
  deadline->setSingleShot(true);
  deadline->setInterval(read->limits.deadlineMs);
  connect(deadline, &QTimer::timeout, this, [this, read]() {
    fail(read, QStringLiteral("The download did not finish within %1 seconds.").arg(read->limits.deadlineMs / 1000.0));
  });
  deadline->start();

  connect(reply, &QNetworkReply::redirected, this, [this, read](const QUrl& to) {
    if (webAddress(to.toString()).isValid()) {
      // Under this policy the reply waits for the signal before it follows the redirect.
      if (read->reply) Q_EMIT read->reply->redirectAllowed();
    } else {
      fail(read, QStringLiteral("The server redirected to an address that is not http or https."));
    }
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, read]() {
    if (read->done || !read->reply) return;
    read->body += read->reply->readAll();
    // Starting a running timer begins its full interval again; the deadline timer is never
    // restarted.
    if (read->stall) read->stall->start();
    // A body of exactly the limit passes; one byte more fails.
    if (read->body.size() > read->limits.maxBodyBytes)
      fail(read, QStringLiteral("The download is larger than %1.").arg(mebibytes(read->limits.maxBodyBytes)));
  });
  connect(reply, &QNetworkReply::downloadProgress, this,
          [this, read](qint64 received, qint64 total) { progress(read, received, total); });
  connect(reply, &QNetworkReply::finished, this, [this, read]() { complete(read); });
}

// Ends a read early. The first reason given is kept, and it must be stored before the abort, since
// complete() would otherwise report the network error that aborting causes.
void TransferEngine::fail(const std::shared_ptr<Read>& read, const QString& why) {
  if (read->done) return;
  if (read->error.isEmpty()) read->error = why;
  // abort() finishes the reply, which completes the read.
  if (read->reply) read->reply->abort();
  // Covers a reply that is already gone, where no finished signal will come.
  if (!read->done) complete(read);
}

void TransferEngine::progress(const std::shared_ptr<Read>& read, qint64 received, qint64 total) {
  if (read->done) return;
  if (read->stall) read->stall->start();
  // An announced length over the limit ends the read before the body is fetched: with 4 MiB
  // allowed, a total of 5000000 fails at once. An unknown total is -1 and passes, so the received
  // count is tested too.
  if (total > read->limits.maxBodyBytes || received > read->limits.maxBodyBytes) {
    fail(read, QStringLiteral("The download is larger than %1.").arg(mebibytes(read->limits.maxBodyBytes)));
    return;
  }
  if (received <= 0 && total <= 0) return;
  auto d = QSharedPointer<AsyncProp::Data>::create();
  d->propertyName = read->requestKey;
  d->readType = ReadTypeOf(read->fileType);
  d->bytesRead = received;
  d->bytesMax = total;
  d->httpStatus = read->reply ? read->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
  const QString folded = read->requestKey.toLower();
  // Reads the data without removing it, because further progress and the completion need it again.
  const QString data = attached_.value(folded);
  QString key;
  qint32 type = 0;
  SplitRequestKey(read->requestKey, &key, &type);
  Q_EMIT FileReadProgress(key, type, AsyncProp(d), data);
}

void TransferEngine::complete(const std::shared_ptr<Read>& read) {
  if (read->done) return;
  // Set before anything else, so that signals raised from here on cannot complete the read twice.
  read->done = true;
  if (read->stall) read->stall->stop();
  if (read->deadline) read->deadline->stop();
  auto d = QSharedPointer<AsyncProp::Data>::create();
  d->propertyName = read->requestKey;
  d->readType = ReadTypeOf(read->fileType);
  d->complete = true;
  QNetworkReply* reply = read->reply;
  if (reply) {
    d->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (read->error.isEmpty()) {
      // Collects bytes that arrived after the last readyRead.
      read->body += reply->readAll();
      // Tested before the network error, because Qt also reports such statuses as errors and the
      // status makes the clearer message.
      if (d->httpStatus >= 400) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        read->error = QStringLiteral("The server answered %1 %2.").arg(d->httpStatus).arg(reason).trimmed();
      } else if (reply->error() != QNetworkReply::NoError) {
        read->error = reply->errorString();
      } else if (read->body.size() > read->limits.maxBodyBytes) {
        read->error = QStringLiteral("The download is larger than %1.").arg(mebibytes(read->limits.maxBodyBytes));
      }
    }
    // This may run inside one of the reply's own signals, so deletion has to wait for the event
    // loop.
    reply->deleteLater();
  } else if (read->error.isEmpty()) {
    read->error = QStringLiteral("The download was lost.");
  }
  // Both counts are the size of the body held, so they agree even when a failure cut the read
  // short.
  d->bytesRead = read->body.size();
  d->bytesMax = read->body.size();

  if (read->error.isEmpty()) {
    switch (d->readType) {
      case AsyncReadType::ByteArray: d->value = read->body; break;
      case AsyncReadType::File: {
        auto file = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("ferrolink-XXXXXX")));
        // The flush brings a write error to light here, before the path is handed out.
        if (file->open() && file->write(read->body) == read->body.size() && file->flush()) {
          file->close();
          d->value = file->fileName();
          // QTemporaryFile deletes its file when destroyed; holding it in the shared Data keeps
          // the path valid as long as a copy of the result exists.
          d->keepAlive = file;
        } else {
          read->error = QStringLiteral("The download could not be written to a file: %1").arg(file->errorString());
        }
        break;
      }
      case AsyncReadType::Picture: {
        QImage image;
        if (!image.loadFromData(read->body)) {
          read->error = QStringLiteral("The download is not a picture.");
        } else {
          // AsPicture keeps whatever format the decoder chose.
          if (read->fileType == AsPicture16) image = image.convertToFormat(QImage::Format_RGB16);
          else if (read->fileType == AsPicture32) image = image.convertToFormat(QImage::Format_ARGB32);
          d->value = image;
        }
        break;
      }
    }
  }
  // Copied only now, because storing the file or decoding the picture may have added an error.
  d->error = read->error;
  read->body.clear();

  // The request is over before the client hears of it, so that the client
  // may ask for the same key again from its handler.
  const QString folded = read->requestKey.toLower();
  const QString data = attached_.take(folded);
  running_.remove(folded);
  QString key;
  qint32 type = 0;
  SplitRequestKey(read->requestKey, &key, &type);
  Q_EMIT FileReadComplete(key, type, AsyncProp(d), data);
}

}  // namespace Ferrolink
