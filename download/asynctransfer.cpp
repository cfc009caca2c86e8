/*
 * Gives clients the object they start downloads from and the result object they get back.
 * DownloadFile goes straight to the engine held by TransferRelay; results return through the two
 * Raise methods, which emit them as signals. AsyncProp's getters read a shared constant Data, or
 * answer with defaults when there is none.
 */
#include "asynctransfer.h"

#include "transferengine.h"
#include "transferrelay.h"

namespace Ferrolink {

namespace {
// Stands in for absent data, so an empty AsyncProp reports the initial read type of Data,
// ByteArray.
const AsyncProp::Data& emptyData() {
  static const AsyncProp::Data d;
  return d;
}
}  // namespace

AsyncProp::AsyncProp() = default;
AsyncProp::AsyncProp(QSharedPointer<const Data> d) : d_(std::move(d)) {}

QString AsyncProp::PropertyName() const { return d_ ? d_->propertyName : QString(); }
AsyncReadType AsyncProp::AsyncType() const { return (d_ ? *d_ : emptyData()).readType; }
qint64 AsyncProp::BytesRead() const { return d_ ? d_->bytesRead : 0; }
qint64 AsyncProp::BytesMax() const { return d_ ? d_->bytesMax : -1; }
bool AsyncProp::Complete() const { return d_ && d_->complete; }
int AsyncProp::HttpStatus() const { return d_ ? d_->httpStatus : 0; }
// Needs completion as well as an error text: a running read has not failed.
bool AsyncProp::Failed() const { return d_ && d_->complete && !d_->error.isEmpty(); }
QString AsyncProp::Error() const { return d_ ? d_->error : QString(); }

QVariant AsyncProp::Value(QString* error) const {
  QString why;
  if (!d_) why = QStringLiteral("There is no download.");
  else if (!d_->complete) why = QStringLiteral("The download is still running.");
  else why = d_->error;
  // An empty reason means success, and only then is *error cleared and the value returned.
  if (!why.isEmpty()) {
    if (error) *error = why;
    return QVariant();
  }
  if (error) error->clear();
  return d_->value;
}

AsyncTransfer::AsyncTransfer(QObject* parent) : QObject(parent) {
  // Replaces the receiver an older object had set, so downloads already running report here from
  // now on.
  TransferRelay::instance().receiver = this;
}

AsyncTransfer::~AsyncTransfer() = default;

bool AsyncTransfer::DownloadFile(const QString& fileKey, const QString& address, qint32 fileType,
                                 const QString& data) {
  return TransferRelay::instance().engine()->DownloadFile(fileKey, address, fileType, data);
}

void AsyncTransfer::RaiseFileReadComplete(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                                          const QString& data) {
  Q_EMIT FileReadComplete(fileKey, fileType, asyncProp, data);
}

void AsyncTransfer::RaiseFileReadProgress(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                                          const QString& data) {
  Q_EMIT FileReadProgress(fileKey, fileType, asyncProp, data);
}

}  // namespace Ferrolink
