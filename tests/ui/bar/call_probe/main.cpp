// The call test's program: the bar controller on the xcb platform with the real
// hot-key service, fed a call of Zoom that lasts past the offer's wait. Prints
// "offered" once Ctrl+Return is grabbed, "record" when the recording of the
// call is asked for, and "hotkey <id>" for every key that arrives. Runs until
// it is ended. With "--titles" it shows two windows of its own instead and
// prints "title <title>" once the window list names the longer one.
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "core/globals.h"
#include "flow/call_probe.h"
#include "flow_cfg_file.h"
#include "hotkeys/fixed_hotkeys.h"
#include "quiet_needs.h"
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
  if (application.arguments().contains("--titles")) {
    QWidget short_, long_;
    short_.setWindowTitle(QStringLiteral("Zoom"));
    long_.setWindowTitle(QStringLiteral("Щотижнева нарада — відділ продажів, Київ (Zoom Meeting)"));
    short_.show();
    long_.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
      const QString title = nork::flowWindowTitle(::getpid());
      if (!title.contains(QStringLiteral("нарада"))) return;
      poll.stop();
      say("title " + title);
    });
    poll.start(100);
    return QApplication::exec();
  }
  nork::test::editFlowCfg([&](nork::FlowCfg& c) {
    c.calls = true;
    c.sound = false;
  });
  QDateTime now = QDateTime::currentDateTime();
  bool recording = false;
  nork::FlowCallSeams s;
  s.now = [&now] { return now; };
  s.icon = [](const nork::FlowMicUser&) { return QIcon(); };
  s.title = [](qint64) { return QString(); };
  s.hasRecorder = [] { return true; };
  s.started = [&] { return recording ? std::optional<QDateTime>(now) : std::nullopt; };
  s.startWithSystemAudio = [&recording] {
    recording = true;
    say("record");
  };
  nork::Flow flow(nork::mainLoopAfter(), nullptr, nork::test::quietFlowNeeds(), nork::FlowSeams{.calls = s});

  nork::HotKeyTargets targets;
  // The bar's own key, as it offers it to the program.
  for (const nork::DeskKey& key : flow.hotKeys()) targets.tools.insert(key.id, key.press);
  const auto dispatch = nork::makeHotKeyDispatcher(targets);
  nork::hotKeyAction = [dispatch](quint32 id) {
    say(QStringLiteral("hotkey %1").arg(id));
    dispatch(id);
  };

  const QList<nork::FlowMicUser> zoom{{"Zoom", "zoom", 4242, ""}};
  flow.callPoll(zoom);
  now = now.addSecs(6);
  flow.callPoll(zoom);
  say(flow.callKeyRef() ? "offered" : "no key");
  return QApplication::exec();
}
