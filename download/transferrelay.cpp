/*
 * Creates the process's one relay with its engine and forwards the engine's signals to the current
 * receiver. Control goes from AsyncTransfer through engine() to the download, and results return
 * through relayComplete and relayProgress.
 */
#include "transferrelay.h"

#include "transferengine.h"

#include <QCoreApplication>

namespace Ferrolink {

TransferRelay& TransferRelay::instance() {
  static QPointer<TransferRelay> relay;
  // Null on the first call and again after the application has deleted the relay; either way a new
  // one is made.
  if (!relay) {
    relay = new TransferRelay;
    // Gone with the application, so that no network object outlives it.
    if (QCoreApplication* app = QCoreApplication::instance()) relay->setParent(app);
  }
  return *relay;
}

TransferRelay::TransferRelay() : engine_(new TransferEngine(this)) {
  qRegisterMetaType<Ferrolink::AsyncProp>();
  connect(engine_, &TransferEngine::FileReadComplete, this, &TransferRelay::relayComplete);
  connect(engine_, &TransferEngine::FileReadProgress, this, &TransferRelay::relayProgress);
}

void TransferRelay::relayComplete(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                                  const QString& data) {
  // The QPointer is null once the receiver is destroyed, and the result then reaches nobody.
  if (receiver) receiver->RaiseFileReadComplete(fileKey, fileType, asyncProp, data);
}

void TransferRelay::relayProgress(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp,
                                  const QString& data) {
  if (receiver) receiver->RaiseFileReadProgress(fileKey, fileType, asyncProp, data);
}

}  // namespace Ferrolink
