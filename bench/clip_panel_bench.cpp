/*
 * Measures how the clipboard panel responds over a full history: once when it is shown, once for
 * an arrow key. Each benchmark builds a PanelBench, which points the program's folders at a
 * temporary directory, fills the clipboard model and puts a real panel on it. The benchmarks
 * change the model or send key events, then call settle so that the resulting layout and paint
 * fall inside the timing. The panel is shown once before each loop, which leaves the first show
 * unmeasured.
 */
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>

#include "clipboard/clip.h"
#include "core/globals.h"
#include "platform/clipboard_source.h"
#include "ui/bar/flow_panel.h"
#include "ui/clipboard/clip_panel.h"

namespace {

// A clipboard source whose change count stays at 0 and whose read never calls back, so nothing
// copied on the machine can enter the history during a run.
class StillBoard : public nork::ClipboardSource {
 public:
  quint64 changeCount() const override { return 0; }
  void read(std::function<void(nork::ClipboardReading&)>) override {}
  nork::FrontApp frontApp() const override { return {}; }
  // The data passed in is owned from here on, so it is deleted instead of being put on a
  // clipboard.
  void write(QMimeData* data) override { delete data; }
};

// A full history: 5,000 entries of every kind, in folders and under tags.
nork::ClipDB fullHistory() {
  nork::ClipDB db;
  db.folders = {{"F1", QStringLiteral("Робота")}, {"F2", QStringLiteral("Дім — ремонт")}};
  db.tags = {{"T1", QStringLiteral("Терміново"), 3}, {"T2", QStringLiteral("Клієнти"), 1}};
  const QString prose =
      QStringLiteral("Домовились перенести зустріч з клієнтом на четвер — підготувати звіт. ");
  const char* apps[] = {"Веб-переглядач", "Телеграм", "Термінал", "Нотатки"};
  // The size follows the model's own limit, so the history stays full if that limit changes.
  for (int i = 0; i < nork::Clip::keep; ++i) {
    nork::ClipItem item = nork::ClipItem::make();
    item.app = QString::fromUtf8(apps[i % 4]);
    // Entries are a minute apart with the newest first: i = 60 is an hour old.
    item.at = QDateTime::currentDateTimeUtc().addSecs(-60 * i);
    // Code, links and files take a sixth each; the remaining half are plain texts.
    switch (i % 6) {
      case 0:
        item.kind = "code";
        item.text = QStringLiteral("function total(items) {\n  return items.reduce((a, b) => a + b, 0);\n}\n")
                        .repeated(10);
        break;
      case 1:
        item.kind = "link";
        item.text = QStringLiteral("https://nork.example/tasks/%1?tab=notes").arg(i);
        break;
      case 2:
        item.kind = "doc";
        item.files = QStringList{QStringLiteral("/home/олена/Документи/Звіт — %1.docx").arg(i)};
        item.text = QStringLiteral("Звіт — %1.docx").arg(i);
        break;
      default:
        // One to eight sentences, with the index keeping the texts distinct: i = 15 gives eight
        // sentences and then "15".
        item.text = prose.repeated(1 + i % 8) + QString::number(i);
        break;
    }
    // The three steps overlap on purpose of coverage: i = 77 has both a tag and a folder, and i =
    // 0 has a tag, a folder and a pin.
    if (i % 7 == 0) item.tags = {"T1"};
    if (i % 11 == 0) item.folders = {"F1"};
    if (i % 50 == 0) item.pinned = true;
    db.items.append(item);
  }
  return db;
}

struct PanelBench {
  PanelBench() {
    // Set before the globals, the model and the panel are made, so that configuration looked up
    // through this variable lands in the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
    nork::StartInput in;
    in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
    in.realHome = dir.path();
    nork::installGlobals(nork::computeGlobals(in));
    clip = std::make_unique<nork::Clip>(board, dir.path() + "/clipboard");
    clip->db.set(fullHistory());
    panel = std::make_unique<nork::ClipPanel>(*clip);
  }
  // Until the panel has laid itself out and painted.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // The order matters: the model is built on the board and the panel on the model, and members are
  // destroyed in reverse, so the panel goes first and the directory last.
  QTemporaryDir dir;
  StillBoard board;
  std::unique_ptr<nork::Clip> clip;
  std::unique_ptr<nork::ClipPanel> panel;
};

// The hot key over a full history, the panel last left searching in a folder:
// showing resets its state, lists the history and paints it.
void BM_ClipPanelOpen(benchmark::State& state) {
  PanelBench b;
  b.panel->show();
  PanelBench::settle();
  for (auto _ : state) {
    // Hiding the panel and restoring the folder search are untimed. The settle before the clock
    // resumes uses up the events they cause, which would otherwise be counted as part of the
    // opening.
    state.PauseTiming();
    b.panel->hide();
    b.clip->filter.set({nork::ClipFilter::folder, "F1"});
    b.clip->searching.set(true);
    b.clip->query.set(QStringLiteral("звіт"));
    PanelBench::settle();
    state.ResumeTiming();
    b.panel->show();
    PanelBench::settle();
  }
  state.counters["entries"] = double(b.clip->db().items.size());
  // Read after the last show, so this counts the entries listed once the panel has opened.
  state.counters["cards"] = double(b.clip->visible().size());
}
BENCHMARK(BM_ClipPanelOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// An arrow key in the open panel over a full history, as the key arrives:
// through the panel's filter to the focused widget, then the strip follows.
void BM_ClipPanelArrow(benchmark::State& state) {
  PanelBench b;
  b.panel->show();
  PanelBench::settle();
  QWidget* window = b.panel->window();
  int step = 1;
  for (auto _ : state) {
    // The selection walks back and forth between 0 and 200, so every press has a neighbour to move
    // to, however many iterations run.
    if (b.clip->sel() >= 200) step = -1;
    if (b.clip->sel() <= 0) step = 1;
    // Looked up for each press, as focus may move; with no focused widget the window itself gets
    // the key.
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, step > 0 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, step > 0 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
    PanelBench::settle();
  }
  state.counters["entries"] = double(b.clip->db().items.size());
}
BENCHMARK(BM_ClipPanelArrow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
