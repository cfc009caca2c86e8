#pragma once
// Ferrolink: downloads addresses in the background, each request under a key
// that the client chooses, and reports progress and completion as signals.
#include "ferrolink_global.h"

#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace Ferrolink {

// The download type: the form in which the content is handed back.
enum DownloadFileType : qint32 {
  AsFile = 1,       // a temporary file holding the content; Value is its path
  AsPicture = 2,    // a decoded picture; Value is a QImage
  AsPicture16 = 3,  // the same, with 16 bits per pixel
  AsPicture32 = 4,  // the same, with 32 bits per pixel
  AsByteArray = 5,  // the bytes; Value is a QByteArray
};

// What is read for a download type.
enum class AsyncReadType : qint32 {
  Picture = 0,
  File = 1,
  ByteArray = 2,
};

// What turns a download into a failed one. Beyond these, an HTTP status of
// 400 or more and any network error fail it too.
struct TransferLimits {
  int stallMs = 30000;                      // no data for this long
  int deadlineMs = 60000;                   // the whole request, however the data trickles in
  qint64 maxBodyBytes = 4 * 1024 * 1024;    // a longer body is cut off
};
// Limits for downloads started from now on (tests shorten the times).
FERROLINK_EXPORT TransferLimits CurrentTransferLimits();
FERROLINK_EXPORT void SetTransferLimits(const TransferLimits& limits);

// The result object of one read, handed out with every progress and
// completion signal. Copies share the content (and an AsFile download's
// file, which is deleted when the last copy goes).
class FERROLINK_EXPORT AsyncProp {
 public:
  AsyncProp();

  // The request key the read was started with ("key|type").
  QString PropertyName() const;
  AsyncReadType AsyncType() const;
  // Bytes received so far and the announced length (-1 when unknown).
  qint64 BytesRead() const;
  qint64 BytesMax() const;
  // True on the completion signal, false on progress signals.
  bool Complete() const;
  // The HTTP status of the answer, 0 when there was none.
  int HttpStatus() const;

  // A completed read that failed has no value; Error says why.
  bool Failed() const;
  QString Error() const;
  // The content in the form of the read type. A failed or unfinished read
  // gives an invalid QVariant and puts the reason into *error.
  QVariant Value(QString* error = nullptr) const;

  struct Data;

 private:
  friend class TransferEngine;
  explicit AsyncProp(QSharedPointer<const Data> d);
  QSharedPointer<const Data> d_;
};

// The one public class of the library. Every object receives the signals of
// every download in the process, but only the object created last does: a
// newer object takes the downloads of older ones over.
class FERROLINK_EXPORT AsyncTransfer : public QObject {
  Q_OBJECT
 public:
  explicit AsyncTransfer(QObject* parent = nullptr);
  ~AsyncTransfer() override;

  // Used to begin a download of a file. The key is trimmed of blanks and
  // compared without regard to case; together with the type it names the
  // request ("key|type"). False, with no signal to follow, for an empty key,
  // a type outside 1 to 5, an address that is not http or https, or a request
  // that is still running under the same key and type.
  bool DownloadFile(const QString& fileKey, const QString& address, qint32 fileType,
                    const QString& data = QString());

 Q_SIGNALS:
  // Fires when a transfer is complete (also when it failed: see AsyncProp).
  void FileReadComplete(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& data);
  // Fires when some progress has been made in the transfer.
  void FileReadProgress(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& data);

 private:
  friend class TransferRelay;
  void RaiseFileReadComplete(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                             const QString& data);
  void RaiseFileReadProgress(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                             const QString& data);
};

}  // namespace Ferrolink

Q_DECLARE_METATYPE(Ferrolink::AsyncProp)
