/*
 * Times readText on one transcript file, written once before the timed loop, at two sizes.
 */
#include <benchmark/benchmark.h>
#include <QDir>
#include <QTemporaryDir>

#include "core/stored_files.h"

// A two-hour transcript is about 150 KB; the meeting list reads many of them.
static void BM_ReadTextTranscript(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("t.txt");
  QByteArray line = QByteArray("[00:12:31] Мирдан: обговорюємо бюджет на наступний квартал\n");
  QByteArray bytes;
  while (bytes.size() < state.range(0)) bytes += line;
  // After SkipWithError the timed loop runs zero times, so no return is needed.
  if (!nork::writeFileAtomic(path, bytes)) state.SkipWithError("the transcript could not be written");
  for (auto _ : state) benchmark::DoNotOptimize(nork::readText(path));
  // Whole lines can overshoot the asked size, so the rate counts the real length.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadTextTranscript)->Arg(150 * 1024)->Arg(2 * 1024 * 1024);
