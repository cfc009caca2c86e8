#pragma once
// How long a test waits for what it expects to happen. Tests wait for a
// condition, never for a time: the limit is far above what any run needs,
// also on a busy machine or under the thread checker, and is reached only
// when something hangs.
#include <functional>

namespace zuvtest {

inline constexpr int kPatienceMs = 60000;

// Runs the event loop until the condition holds; false when it still did not
// after ms milliseconds.
bool EventsUntil(const std::function<bool()>& condition, int ms = kPatienceMs);

}  // namespace zuvtest
