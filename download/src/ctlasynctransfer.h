#pragma once
// The private download control: runs the reads and keeps the running
// requests and their attached data. One instance per process, held by
// forAsyncTransfer.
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
  std::shared_ptr<void> keepAlive;  // a dftFile's temporary file
};

class ctlAsyncTransfer : public QObject {
  Q_OBJECT
 public:
  explicit ctlAsyncTransfer(QObject* parent = nullptr);
  ~ctlAsyncTransfer() override;

  bool DownloadFile(const QString& strFileKey, const QString& strPath, qint32 lngFileType,
                    const QString& strData = QString());

  // The read type asked for with a download type.
  static AsyncReadType ReadTypeOf(qint32 fileType);
  // "key|5" -> "key" and 5. The key is cut at the last "|", so a client key
  // that holds "|" itself comes back whole.
  static bool SplitRequestKey(const QString& requestKey, QString* key, qint32* type);

 Q_SIGNALS:
  void FileReadComplete(const QString& strFileKey, qint32 lngFileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& strData);
  void FileReadProgress(const QString& strFileKey, qint32 lngFileType, const Ferrolink::AsyncProp& asyncProp,
                        const QString& strData);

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
