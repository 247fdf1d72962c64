// The hot-key tests' program on a real X display: the real service and dispatcher,
// with targets that print what they are asked to do. Prints "ready" once the fixed
// keys are registered and runs until it is ended. With "--slots" it registers the
// three changeable keys too, prints their toasts, and takes the lines
// "register <slot>" and "unregister <slot>" on standard input.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/dialogs.h"
#include "core/globals.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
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
  t.tools = {{nork::clipHotKeyId, [] { say("clip"); }},
             {nork::shotHotKeyId, [] { say("shot"); }},
             {nork::shotClipHotKeyId, [] { say("shot quick"); }}};
  nork::hotKeyAction = nork::makeHotKeyDispatcher(t);

  if (!nork::globalHotKeys().available()) {
    say("unavailable");
    return 1;
  }
  nork::installHotKey();
  QSocketNotifier input(0, QSocketNotifier::Read);
  if (app.arguments().contains("--slots")) {
    nork::installToast(
        [](const QString& text, double seconds) { say(QString("toast %1 %2").arg(text).arg(seconds)); });
    for (const QString name : {"shotclip", "shot", "clip"})
      say(QString("status %1 %2").arg(name).arg(nork::HotKeys::registerSlot(name)));
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
      std::string line;
      if (!std::getline(std::cin, line)) {
        input.setEnabled(false);
        return;
      }
      const QStringList words = QString::fromStdString(line).split(' ');
      if (words.size() != 2) return;
      if (words[0] == "register")
        say(QString("status %1 %2").arg(words[1]).arg(nork::HotKeys::registerSlot(words[1])));
      if (words[0] == "unregister") {
        nork::HotKeys::unregister(words[1]);
        say("unregistered " + words[1]);
      }
    });
  } else {
    input.setEnabled(false);
  }
  say("ready");
  return app.exec();
}
