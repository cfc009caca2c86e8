#pragma once
// The private download engine: runs the reads and keeps the running
// requests and their attached data. One instance per process, held by
// TransferRelay.
#include "asynctransfer.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>

#include <memory>

namespace Ferrolink {

struct AsyncProp::Data {
  QString propertyName;
  AsyncReadType readType = AsyncReadType::ByteArray;
  qint64 bytesRead = 0;
  qint64 bytesMax = -1;
  bool complete = false;
  int httpStatus = 0;
  QString error;
  QVariant value;
  std::shared_ptr<void> keepAlive;  // an AsFile download's temporary file
};

class TransferEngine : public QObject {
  Q_OBJECT
 public:
  explicit TransferEngine(QObject* parent = nullptr);
  ~TransferEngine() override;

  bool DownloadFile(const QString& fileKey, const QString& address, qint32 fileType,
                    const QString& data = QString());

  // The read type asked for with a download type.
  static AsyncReadType ReadTypeOf(qint32 fileType);
  // "key|5" -> "key" and 5. The key is cut at the last "|", so a client key
  // that holds "|" itself comes back whole.
  static bool SplitRequestKey(const QString& requestKey, QString* key, qint32* type);

 Q_SIGNALS:
  void FileReadComplete(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& data);
  void FileReadProgress(const QString& fileKey, qint32 fileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& data);

 private:
  struct Read;
  void startRead(const std::shared_ptr<Read>& read, const QUrl& url);
  void fail(const std::shared_ptr<Read>& read, const QString& why);
  void progress(const std::shared_ptr<Read>& read, qint64 received, qint64 total);
  void complete(const std::shared_ptr<Read>& read);

  QNetworkAccessManager nam_;
  // Running set and attached data, keyed by the lower-cased request key.
  QHash<QString, QString> running_;
  QHash<QString, QString> attached_;
};

}  // namespace Ferrolink
