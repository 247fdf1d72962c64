// The recording screenshot test's program: the bar controller on the xcb
// platform beside a meeting recording that stands paused at 59.9 s, with the
// bar and a toast on the screen. Prints "toast <x> <y> <w> <h>" once both show.
// A line "shot" on its input takes two screenshots, one after the other; then
// it prints "file <name>" and "at <second>" for each record of the meeting's
// index, and "tip <text>" with the toast that followed once it shows. Runs until it is ended.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/globals.h"
#include "flow_cfg_file.h"
#include "library/attachments.h"
#include "quiet_needs.h"
#include "recorder/recorder.h"
#include "recorder/recorder_doubles.h"
#include "ui/bar/flow.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);

  nork::test::FakeClock clock;
  auto writers = std::make_shared<nork::test::WriterLog>();
  auto audio = std::make_shared<nork::test::AudioLog>();
  nork::RecorderSeams seams;
  seams.now = clock.fn();
  seams.newWriter = [writers](const QString& path) -> std::unique_ptr<nork::ChunkWriter> {
    return std::make_unique<nork::test::FakeWriter>(path, writers);
  };
  seams.newSystemAudio = [audio] { return std::make_unique<nork::test::FakeSystemAudio>(audio); };
  seams.freeBytes = [](const QString&) { return std::optional<qint64>(qint64(50'000'000'000)); };
  seams.play = [](const QString&) {};
  seams.badge = [](const QString&) {};
  seams.keepAwake = [](const QString&) { return std::make_shared<int>(0); };
  seams.watchWake = [](std::function<void()>) { return std::make_shared<int>(0); };
  nork::Recorder recorder(seams);
  recorder.begin();
  clock.advance(59.9);
  recorder.pause();

  nork::test::editFlowCfg([&](nork::FlowCfg& c) {
    c.tour = true;
    c.sound = false;
  });
  nork::Flow flow(nork::mainLoopAfter(), &recorder, nork::test::quietFlowNeeds());
  flow.makePanel();
  flow.flash(QStringLiteral("Тост, якого не буде на знімку"), 600);
  QTimer::singleShot(500, [&flow] {
    const QRect r = flow.tipPanel()->geometry();
    say(QStringLiteral("toast %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
  });

  const QString index = nork::globals().folder + "/" + recorder.stem + ".txt";
  QTimer watch;
  int shots = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QList<nork::Attachment> list = nork::attachments(index);
    if (list.size() == shots) return;
    shots = int(list.size());
    if (shots == 1) {
      flow.screenshot();
      return;
    }
    watch.stop();
    for (const nork::Attachment& a : list) {
      say("file " + a.name);
      say("at " + QString::number(a.at.value_or(-1)));
    }
    // The first toast keeps the screen for a moment after it came: the
    // shot's own waits its turn.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    auto* tip = new QTimer(&flow);
    QObject::connect(tip, &QTimer::timeout, [&flow, tip, waited] {
      if (flow.bar().tip() == QStringLiteral("Тост, якого не буде на знімку") && waited->elapsed() < 10000)
        return;
      tip->stop();
      tip->deleteLater();
      say("tip " + flow.bar().tip());
    });
    tip->start(50);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64] = {};
    if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) return input.setEnabled(false);
    if (QByteArray(line).startsWith("shot")) {
      flow.screenshot();
      watch.start(50);
    }
  });
  return QApplication::exec();
}
