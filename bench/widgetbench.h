#pragma once
// The main() of a benchmark that needs widgets: an offscreen application
// unless a platform is set, then the registered benchmarks.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace zuvbench {

// after: runs once the benchmarks are done, while the application still exists.
inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& after = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (after) after();
  return 0;
}

}  // namespace zuvbench
