#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "clipboard/clip.h"
#include "core/globals.h"
#include "platform/clipboard_source.h"
#include "ui/clipboard/clip_cards.h"

namespace {

// A clipboard that never changes: the strip only reads the history.
class StillClipboard : public nork::ClipboardSource {
 public:
  quint64 changeCount() const override { return 0; }
  void read(std::function<void(nork::ClipboardReading&)>) override {}
  nork::FrontApp frontApp() const override { return {}; }
  void write(QMimeData* data) override { delete data; }
};

// 300 cards of every kind, pictures among them, as the panel shows at most.
nork::ClipDB cardsOfEveryKind(const QString& imgDir) {
  QImage picture(1920, 1080, QImage::Format_RGB32);
  picture.fill(QColor("#3A7BD5"));
  {
    QPainter p(&picture);
    p.fillRect(200, 200, 900, 500, QColor("#F26B6B"));
  }
  nork::ClipDB db;
  db.tags = {{"T1", QStringLiteral("Терміново"), 3}, {"T2", QStringLiteral("Робота"), 1}};
  const QString prose =
      QStringLiteral("Домовились перенести зустріч з клієнтом на четвер — підготувати звіт. ");
  for (int i = 0; i < 300; ++i) {
    nork::ClipItem item = nork::ClipItem::make();
    item.app = QStringLiteral("Браузер");
    item.bundle = QStringLiteral("firefox");
    item.at = QDateTime::currentDateTimeUtc().addSecs(-60 * i);
    switch (i % 8) {
      case 0:
        item.kind = "code";
        item.text = QStringLiteral("function total(items) {\n  return items.reduce((a, b) => a + b, 0);\n}\n")
                        .repeated(20);
        break;
      case 1:
        item.kind = "link";
        item.text = QStringLiteral("https://nork.example/tasks/%1?tab=notes").arg(i);
        break;
      case 2: {
        item.kind = "shot";
        item.text = QStringLiteral("Скрін 1920×1080");
        item.image = QStringLiteral("%1.png").arg(i, 20, 10, QLatin1Char('0'));
        picture.save(imgDir + QLatin1Char('/') + *item.image);
        break;
      }
      case 3:
        item.kind = "doc";
        item.files = QStringList{QStringLiteral("/home/олена/Документи/Звіт — %1.docx").arg(i),
                                 QStringLiteral("/home/олена/Документи/Бюджет %1.xlsx").arg(i)};
        item.text = QStringLiteral("Звіт — %1.docx").arg(i);
        break;
      case 4:
        item.kind = "color";
        item.text = QStringLiteral("#4DC78C");
        break;
      case 5:
        item.kind = "term";
        item.text = QStringLiteral("$ cmake --build --preset dev -j 3");
        break;
      default:
        item.text = prose.repeated(1 + i % 15);
        break;
    }
    if (i % 7 == 0) item.tags = {"T1", "T2"};
    if (i % 50 == 0) item.pinned = true;
    db.items.append(item);
  }
  return db;
}

// A scroll through the whole strip of 300 cards, 40 pixels a frame, each
// frame painted as the screen would get it. Pictures are decoded and scaled
// in a first pass (timed on its own) and come from the caches after, as in a
// panel kept open.
void BM_ClipCards(benchmark::State& state) {
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
  nork::StartInput in;
  in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
  in.realHome = dir.path();
  nork::installGlobals(nork::computeGlobals(in));
  StillClipboard board;
  nork::Clip clip(board, dir.path());
  QDir().mkpath(clip.imgDir());
  clip.thumbs.setMaxCost(500);
  clip.db.set(cardsOfEveryKind(clip.imgDir()));
  nork::ClipCards strip(clip, nullptr);
  strip.resize(1216 - 214, nork::clipStripHeight);
  strip.show();
  QWidget* viewport = strip.list()->viewport();
  QScrollBar* bar = strip.list()->horizontalScrollBar();
  QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  constexpr int stride = 40;
  const auto pass = [&] {
    int frames = 0;
    for (int x = 0; x <= bar->maximum(); x += stride, ++frames) {
      bar->setValue(x);
      frame.fill(Qt::transparent);
      viewport->render(&frame);
    }
    return frames;
  };
  // The first pass decodes and scales every picture once.
  QElapsedTimer first;
  first.start();
  int frames = pass();
  state.counters["first_pass_ms"] = double(first.nsecsElapsed()) / 1e6;
  for (auto _ : state) {
    frames = pass();
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.counters["cards"] = strip.model()->rowCount();
  state.counters["frames"] = frames;
  // Frames a second, so a frame's time is its inverse.
  state.SetItemsProcessed(int64_t(frames) * state.iterations());
}
BENCHMARK(BM_ClipCards)->Unit(benchmark::kMillisecond);

}  // namespace
