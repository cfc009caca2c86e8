#pragma once
// The hidden relay: holds the one download control of the process and hands
// its signals to the class object that was created last.
#include "asynctransfer.h"

#include <QObject>
#include <QPointer>

namespace Ferrolink {

class ctlAsyncTransfer;

class forAsyncTransfer : public QObject {
  Q_OBJECT
 public:
  // The default instance, made on first use. It lives as long as the
  // application object (or the process, without one).
  static forAsyncTransfer& instance();

  ctlAsyncTransfer* asfTransfer() const { return asfTransfer_; }
  // The class object created last; it receives every signal.
  QPointer<clsAsyncTransfer> objAsyncTransfer;

 private:
  forAsyncTransfer();
  void asfTransfer_FileReadComplete(const QString& strFileKey, qint32 lngFileType, const AsyncProp& asyncProp,
                                    const QString& strData);
  void asfTransfer_FileReadProgress(const QString& strFileKey, qint32 lngFileType, const AsyncProp& asyncProp,
                                    const QString& strData);

  ctlAsyncTransfer* asfTransfer_ = nullptr;
};

}  // namespace Ferrolink
