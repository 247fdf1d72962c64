// The hot-key tests' program on a real X display: the real service and dispatcher,
// with targets that print what they are asked to do. Prints "ready" once the fixed
// keys are registered and runs until it is ended.
#include <QGuiApplication>
#include <cstdio>

#include "core/globals.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/fixed_hotkeys.h"
#include "platform/global_hotkeys.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);

  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QObject delegate;
  nork::HotKeyTargets t;
  t.delegate = &delegate;
  t.toggle = [] { say("toggle"); };
  t.mark = [](const QString& kind) { say("mark " + kind); };
  t.nextSection = [] { say("section"); };
  t.setSpeaker = [](const QString& name) { say("speaker " + name); };
  t.recorderStem = [] { return QStringLiteral("probe"); };
  t.participants = [](const QString& transcript) {
    say("participants " + transcript);
    return QStringList{"Мирдан", "Олена"};
  };
  nork::hotKeyAction = nork::makeHotKeyDispatcher(t);

  if (!nork::globalHotKeys().available()) {
    say("unavailable");
    return 1;
  }
  nork::installHotKey();
  say("ready");
  return app.exec();
}
