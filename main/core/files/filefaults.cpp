/*
 * Holds one process-wide hook that can make a file step fail; with none set, InjectedFault()
 * answers 0.
 */
#include "files/filefaults.h"

namespace zuv {

namespace {

FileFaultHook& faultHook() {
  static FileFaultHook hook;
  return hook;
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) { faultHook() = std::move(hook); }

int InjectedFault(FileStep step, const QString& path) {
  const FileFaultHook& hook = faultHook();
  return hook ? hook(step, path) : 0;
}

}  // namespace zuv
