// The clipboard panel suite's programs on a real X display.
// "panel": the clipboard history with its panel and hot key, as the
// application wires them, and a window of its own; prints "ready <own window>"
// once the key is grabbed, then "shown <target window or 0>" and "hidden" as
// the panel comes and goes; a line on its input prints its trace.
// "target": a window with a text field that another program pastes into;
// prints "target <window id>", then "text <text>" on every change.
#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "clipboard/clip.h"
#include "core/globals.h"
#include "core/log.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "platform/clipboard_source.h"
#include "platform/global_hotkeys.h"
#include "probe_lines.h"
#include "ui/clipboard/clip_panel.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// The program's quiet diagnostics, kept in memory with their times and
// printed as "trace <ms> <text>" lines when "trace" comes on standard input:
// writing them out as they come would change the timing being traced.
QStringList traceLines;

void keepTrace(QtMsgType, const QMessageLogContext&, const QString& text) {
  traceLines << nork::test::traceClock() + ' ' + text;
}

int panel() {
  QLoggingCategory::setFilterRules(QStringLiteral("nork.clipboard.debug=true\nnork.platform.debug=true"));
  qInstallMessageHandler(keepTrace);
  auto* asked = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  QObject::connect(asked, &QSocketNotifier::activated, [asked] {
    char line[64];
    if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
      asked->setEnabled(false);  // the test has gone
      return;
    }
    for (const QString& l : traceLines) say("trace " + l);
    say("trace end");
  });
  nork::Clip clip(nork::clipboardSource(), nork::globals().home + QStringLiteral("/whisper/clipboard"));
  nork::ClipPanel panel(clip);
  nork::HotKeyTargets targets;
  // The panel's own key, as it offers it to the program.
  for (const nork::DeskKey& key : panel.hotKeys()) targets.tools.insert(key.id, key.press);
  nork::hotKeyAction = nork::makeHotKeyDispatcher(std::move(targets));
  clip.start();
  if (!nork::HotKeys::registered(QStringLiteral("clip"))) return 3;
  bool shown = false;
  auto* watch = new QTimer(&clip);
  QObject::connect(watch, &QTimer::timeout, [&] {
    if (panel.visible() == shown) return;
    shown = panel.visible();
    qCDebug(nork::lcClip) << (shown ? "the panel shows" : "the panel is hidden");
    say(shown ? "shown " + QString::number(clip.target ? clip.target->window : 0) : QStringLiteral("hidden"));
  });
  watch->start(20);
  QWidget own;
  own.setWindowTitle(QStringLiteral("Nork — головне вікно"));
  own.resize(300, 200);
  own.move(600, 40);
  own.show();
  say("ready " + QString::number(own.winId()));
  return QApplication::exec();
}

int target() {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Нотатки — чернетка"));
  auto* edit = new QLineEdit(&window);
  (new QVBoxLayout(&window))->addWidget(edit);
  window.resize(500, 200);
  window.move(40, 40);
  window.show();
  QObject::connect(edit, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
  say("target " + QString::number(window.winId()));
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.value(0) == "panel") return panel();
  if (args.value(0) == "target") return target();
  return 2;
}
