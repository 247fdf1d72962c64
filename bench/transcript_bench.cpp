#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/globals.h"
#include "model/model.h"
#include "ui/meeting/transcript_list.h"
#include "ui/meeting/transcript_view.h"

namespace {

// A three-hour meeting of six people: `turns` turns of about 75 characters
// each in runs of one to three, a topic line every 150 turns.
QString meetingText(int turns) {
  const QStringList people{"Олена", "Спікер 2", "Марія", "Андрій", "Спікер 5", "Ігор"};
  const QString words = QStringLiteral("Домовились про бюджет на квартал і строки постачання обладнання ");
  QString text;
  for (int i = 0; i < turns; ++i) {
    const int s = i * 5;  // five seconds a turn
    if (i % 150 == 149) {
      text += QStringLiteral("## Тема ") + QString::number(i / 150) + u'\n';
      continue;
    }
    const QString clock = QString::asprintf("[%d:%02d:%02d] ", s / 3600, s / 60 % 60, s % 60);
    text += clock + people[(i / 2 + i % 3) % people.size()] + QStringLiteral(": ") + words.left(60 + i % 20) +
            QString::number(i) + u'\n';
  }
  return text;
}

// A meeting in a temporary home; its path.
QString writeMeeting(const QTemporaryDir& dir, const QString& raw) {
  nork::StartInput in;
  in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
  in.realHome = dir.path();
  nork::installGlobals(nork::computeGlobals(in));
  QDir().mkpath(nork::globals().folder);
  const QString path = nork::globals().folder + "/2025-03-07 09-00 — Довга нарада.txt";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(raw.toUtf8());
  return path;
}

// Opening the transcript tab of a long meeting: reading its files, building
// the turns and laying the whole document out, as the first scroll to the end
// would.
void BM_Transcript(benchmark::State& state) {
  QTemporaryDir dir;
  const QString raw = meetingText(2000);
  const QString path = writeMeeting(dir, raw);
  nork::Model m;
  for (auto _ : state) {
    nork::TranscriptView view(m, path);
    view.resize(1000, 760);
    view.setRaw(raw);
    view.show();
    benchmark::DoNotOptimize(view.turnsList()->document()->documentLayout()->documentSize());
  }
  state.counters["chars"] = double(raw.size());
}
BENCHMARK(BM_Transcript)->Name("BM_Transcript/2000turns")->Unit(benchmark::kMillisecond);

// The transcript of the long meeting, open and laid out to its end.
struct OpenView {
  QTemporaryDir dir;
  QString raw = meetingText(2000);
  QString path = writeMeeting(dir, raw);
  nork::Model m;
  nork::TranscriptView view{m, path};
  OpenView() {
    view.resize(1000, 760);
    view.setRaw(raw);
    view.show();
    view.turnsList()->document()->documentLayout()->documentSize();
  }
};

// One step of scrolling through the open list: a page down and the repaint
// of the visible part, decorations included.
void BM_TranscriptScroll(benchmark::State& state) {
  OpenView open;
  nork::TranscriptTurns* list = open.view.turnsList();
  QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = list->verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    list->viewport()->render(&frame);
  }
}
BENCHMARK(BM_TranscriptScroll)->Name("BM_TranscriptScroll/2000turns")->Unit(benchmark::kMicrosecond);

// What the open view costs each time a job or a typed note bumps the model's
// counter while nothing it shows changed.
void BM_TranscriptTick(benchmark::State& state) {
  OpenView open;
  const bool hidden = state.range(0) != 0;
  if (hidden) open.view.hide();
  for (auto _ : state) open.m.tick.set(open.m.tick() + 1);
  state.SetLabel(hidden ? "hidden" : "shown");
}
BENCHMARK(BM_TranscriptTick)
    ->Name("BM_TranscriptTick/2000turns")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
