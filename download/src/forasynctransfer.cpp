/*
 * Keeps one relay per process, which owns the download control and forwards its signals. The
 * control's two signals are connected once, in the constructor, and each handler calls the
 * matching Raise method of the object in objAsyncTransfer.
 */
#include "forasynctransfer.h"

#include "ctlasynctransfer.h"

#include <QCoreApplication>

namespace Ferrolink {

forAsyncTransfer& forAsyncTransfer::instance() {
  // A QPointer turns null when the application deletes the relay, so a later call builds a new one
  // instead of using a dangling pointer.
  static QPointer<forAsyncTransfer> form;
  if (!form) {
    form = new forAsyncTransfer;
    // Gone with the application, so that no network object outlives it.
    if (QCoreApplication* app = QCoreApplication::instance()) form->setParent(app);
  }
  return *form;
}

forAsyncTransfer::forAsyncTransfer() : asfTransfer_(new ctlAsyncTransfer(this)) {
  // Registration lets AsyncProp travel as an argument of queued signal connections.
  qRegisterMetaType<Ferrolink::AsyncProp>();
  connect(asfTransfer_, &ctlAsyncTransfer::FileReadComplete, this, &forAsyncTransfer::asfTransfer_FileReadComplete);
  connect(asfTransfer_, &ctlAsyncTransfer::FileReadProgress, this, &forAsyncTransfer::asfTransfer_FileReadProgress);
}

void forAsyncTransfer::asfTransfer_FileReadComplete(const QString& strFileKey, qint32 lngFileType,
                                                    const AsyncProp& asyncProp, const QString& strData) {
  // With no living receiver the result is dropped.
  if (objAsyncTransfer) objAsyncTransfer->RaiseFileReadComplete(strFileKey, lngFileType, asyncProp, strData);
}

void forAsyncTransfer::asfTransfer_FileReadProgress(const QString& strFileKey, qint32 lngFileType,
                                                    const AsyncProp& asyncProp, const QString& strData) {
  if (objAsyncTransfer) objAsyncTransfer->RaiseFileReadProgress(strFileKey, lngFileType, asyncProp, strData);
}

}  // namespace Ferrolink
