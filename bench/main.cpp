// nork-bench: timings of work that must stay fast enough for the UI thread.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // The views measured here need a widget application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The report's printer is a web page, which wants this before the application.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
