/*
 * Measures how long a stored clipboard history takes to load, against the cost of plain JSON
 * parsing. Both benchmarks build a synthetic history, encode it and write it to a temporary
 * directory before the timed loop. Each iteration then reads the file again from disk, so neither
 * building nor writing is part of the result.
 */
#include <benchmark/benchmark.h>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "clipboard/clip_store.h"
#include "core/json_codec.h"
#include "core/stored_files.h"

// A full history as a year of copying leaves it: mostly short texts, some
// code and long texts, links, pictures and files.
static nork::ClipDB history(int entries) {
  const QString code =
      QStringLiteral("function total(items) {\n  return items.reduce((a, b) => a + b.price, 0);\n}\n")
          .repeated(20);
  const QString prose =
      QStringLiteral("Домовились перенести зустріч з клієнтом на четвер — підготувати звіт. ");
  nork::ClipDB db;
  db.folders.append({nork::newId(), QStringLiteral("Робота")});
  for (int i = 0; i < entries; ++i) {
    nork::ClipItem item = nork::ClipItem::make();
    item.app = QStringLiteral("Браузер");
    item.bundle = QStringLiteral("firefox");
    // Of every ten entries one is code, one a link, one a picture, one a file and one a long text;
    // the other five are short texts that keep the kind set by make().
    switch (i % 10) {
      case 0:
        item.kind = "code";
        item.text = code;
        break;
      case 1:
        item.kind = "link";
        item.text = QStringLiteral("https://nork.example/tasks/%1?tab=notes").arg(i);
        break;
      case 2:
        item.kind = "shot";
        item.text = QStringLiteral("Скрін 1920×1080");
        // The index is padded with zeros to 20 digits, so i = 2 names a file ending in 02.png. No
        // picture is written, as the benchmarks here touch the JSON alone.
        item.image = QStringLiteral("%1.png").arg(i, 20, 10, QLatin1Char('0'));
        break;
      case 3:
        item.kind = "doc";
        item.files = QStringList{QStringLiteral("/home/олена/Документи/Звіт — %1.docx").arg(i)};
        item.text = QStringLiteral("Звіт — %1.docx").arg(i);
        break;
      case 4:
        item.text = prose.repeated(15);
        break;
      default:
        // The sentence is 70 characters long, so cutting it at 40 to 69 always shortens it. The
        // index at the end keeps the texts distinct: i = 5 gives 45 characters and then "5".
        item.text = prose.left(40 + i % 30) + QString::number(i);
        break;
    }
    // Multiples of 50 are also multiples of 10, so the pinned entries are all code: 100 of them in
    // 5,000.
    if (i % 50 == 0) item.pinned = true;
    db.items.append(item);
  }
  return db;
}

// Loading it (reading, strict decoding and the kind update of every text
// entry) runs at launch.
static void BM_ClipLoad(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.json");
  const nork::ClipDB db = history(int(state.range(0)));
  // An error reported before the loop makes it run zero times, so a failed write yields no timing.
  if (!nork::writeFileAtomic(path, nork::encodeClipDB(db)))
    state.SkipWithError("the store could not be written");
  for (auto _ : state) {
    const nork::ClipLoad load = nork::loadClipStore(path);
    // The count is compared with the history that was written, so a load that dropped entries is
    // not reported as a fast one.
    if (load.db.items.size() != db.items.size()) state.SkipWithError("the store did not load whole");
    benchmark::DoNotOptimize(load);
  }
}
BENCHMARK(BM_ClipLoad)->Arg(5000)->Unit(benchmark::kMillisecond);

// The floor beside it: the same bytes read and parsed by QJsonDocument alone,
// with no decoding into records.
static void BM_ClipLoadFloor(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.json");
  if (!nork::writeFileAtomic(path, nork::encodeClipDB(history(int(state.range(0))))))
    state.SkipWithError("the store could not be written");
  for (auto _ : state) {
    // The file is opened anew in each iteration, so that reading it is timed along with the
    // parsing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("the store could not be read");
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) state.SkipWithError("the store did not parse");
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_ClipLoadFloor)->Arg(5000)->Unit(benchmark::kMillisecond);
