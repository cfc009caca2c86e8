#include "patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace zuvtest {

bool EventsUntil(const std::function<bool()>& condition, int ms) {
  QDeadlineTimer deadline(ms);
  if (!QCoreApplication::instance()) {
    // No event loop to run: the condition is only looked at now and then.
    while (!condition()) {
      if (deadline.hasExpired()) return condition();
      QThread::msleep(10);
    }
    return true;
  }
  // Wakes the loop now and then for conditions that no event announces.
  QTimer tick;
  tick.start(10);
  while (!condition()) {
    if (deadline.hasExpired()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace zuvtest
