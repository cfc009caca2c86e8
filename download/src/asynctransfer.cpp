/*
 * Lets a client start downloads and read their results. A request goes through forAsyncTransfer to
 * its ctlAsyncTransfer, and the answers come back into the two Raise methods, which turn them into
 * signals of clsAsyncTransfer. Each AsyncProp holds a shared pointer to constant Data, so copying
 * one copies no content.
 */
#include "asynctransfer.h"

#include "ctlasynctransfer.h"
#include "forasynctransfer.h"

namespace Ferrolink {

namespace {
// One shared default Data, from which an AsyncProp without a download takes its read type,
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
// Without data the length is -1, the same as for an unknown length, while the count of bytes read
// is 0.
qint64 AsyncProp::BytesMax() const { return d_ ? d_->bytesMax : -1; }
bool AsyncProp::Complete() const { return d_ && d_->complete; }
int AsyncProp::HttpStatus() const { return d_ ? d_->httpStatus : 0; }
bool AsyncProp::Failed() const { return d_ && d_->complete && !d_->error.isEmpty(); }
QString AsyncProp::Error() const { return d_ ? d_->error : QString(); }

// The three cases are tested in this order because d_ must exist before its fields are read. A
// completed read with an empty error leaves the reason empty and so yields its value.
QVariant AsyncProp::Value(QString* error) const {
  QString why;
  if (!d_) why = QStringLiteral("There is no download.");
  else if (!d_->complete) why = QStringLiteral("The download is still running.");
  else why = d_->error;
  if (!why.isEmpty()) {
    if (error) *error = why;
    return QVariant();
  }
  if (error) error->clear();
  return d_->value;
}

clsAsyncTransfer::clsAsyncTransfer(QObject* parent) : QObject(parent) {
  // The last object constructed wins: it also gets the signals of downloads begun through earlier
  // objects.
  forAsyncTransfer::instance().objAsyncTransfer = this;
}

clsAsyncTransfer::~clsAsyncTransfer() = default;

bool clsAsyncTransfer::DownloadFile(const QString& strFileKey, const QString& strPath, qint32 lngFileType,
                                    const QString& strData) {
  return forAsyncTransfer::instance().asfTransfer()->DownloadFile(strFileKey, strPath, lngFileType, strData);
}

void clsAsyncTransfer::RaiseFileReadComplete(const QString& strFileKey, qint32 lngFileType,
                                             const AsyncProp& asyncProp, const QString& strData) {
  Q_EMIT FileReadComplete(strFileKey, lngFileType, asyncProp, strData);
}

void clsAsyncTransfer::RaiseFileReadProgress(const QString& strFileKey, qint32 lngFileType,
                                             const AsyncProp& asyncProp, const QString& strData) {
  Q_EMIT FileReadProgress(strFileKey, lngFileType, asyncProp, strData);
}

}  // namespace Ferrolink
