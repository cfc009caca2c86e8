#pragma once
// The hidden relay: holds the one download engine of the process and hands
// its signals to the AsyncTransfer object that was created last.
#include "asynctransfer.h"

#include <QObject>
#include <QPointer>

namespace Ferrolink {

class TransferEngine;

class TransferRelay : public QObject {
  Q_OBJECT
 public:
  // The default instance, made on first use. It lives as long as the
  // application object (or the process, without one).
  static TransferRelay& instance();

  TransferEngine* engine() const { return engine_; }
  // The AsyncTransfer object created last; it receives every signal.
  QPointer<AsyncTransfer> receiver;

 private:
  TransferRelay();
  // The engine's signals, handed to the receiver.
  void relayComplete(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp, const QString& data);
  void relayProgress(const QString& fileKey, qint32 fileType, const AsyncProp& asyncProp, const QString& data);

  TransferEngine* engine_ = nullptr;
};

}  // namespace Ferrolink
