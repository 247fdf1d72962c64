// The X11 tests' program on a real X display. Without arguments: the application
// with its live panel shown as a recording start shows it; prints the panel's
// window id, then "ready"; a moment later asks for the hints again on the mapped
// window and prints "hinted". With "front": the application with its main window
// closed; prints "main <id>" and "ready", and on each "front" line read from its
// input brings the window forward as the stop question does and prints
// "fronted". With "keyboard": a window and the keyboard watch the clipboard
// panel keeps on it; prints "window <id>" and "ready", and for each "look" read
// from its input prints "seen had=B has=B". A "look across" lets the question
// reach the server, prints "asked" and reads one more line before the answer
// is read, so the test moves the keyboard meanwhile. Runs until it is ended.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <utility>

#include <poll.h>
#include <xcb/xcb.h>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "model/model.h"
#include "platform/window_hints.h"
#include "platform/x11/window_hints.h"
#include "ui/kit/qt_dialogs.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QByteArray readLine() {
  char line[256];
  if (!std::fgets(line, sizeof line, stdin)) return {};
  return QByteArray(line).trimmed();
}

// The clipboard panel's own watch on a window, asked as the test says.
int watchKeyboard() {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Буфер Nork"));
  window.setGeometry(100, 100, 300, 200);
  window.show();
  while (!window.windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  bool across = false;
  nork::X11KeyboardWatch watch(window.windowHandle(), [&](xcb_connection_t* c) {
    if (!std::exchange(across, false)) return;
    // Nothing else is due on the watch's connection: what comes is the answer.
    pollfd answer = {xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&answer, 1, 60000);
    say("asked");
    readLine();
  });
  if (!watch.ok()) return 1;
  say("window " + QString::number(window.winId()));
  say("ready");
  for (QByteArray line; !(line = readLine()).isEmpty();) {
    across = line == "look across";
    const auto seen = watch.look();
    const auto yes = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    say(seen ? QStringLiteral("seen had=%1 has=%2").arg(yes(seen->first), yes(seen->second))
             : QStringLiteral("seen none"));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
  if (argc > 1 && QByteArray(argv[1]) == "keyboard") return watchKeyboard();
  nork::App app;
  app.launch();
  if (argc > 1 && QByteArray(argv[1]) == "front") {
    app.window()->hide();
    QFile input;
    input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
    QSocketNotifier lines(0, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, [&] {
      const QByteArray line = input.readLine().trimmed();
      if (line.isEmpty() && input.atEnd()) QApplication::quit();
      if (line != "front") return;
      nork::raiseMainWindow();
      say("fronted");
    });
    QTimer::singleShot(200, [&] {
      say("main " + QString::number(app.window()->winId()));
      say("ready");
    });
    return QApplication::exec();
  }
  app.model().recorder->onState(true);
  QTimer::singleShot(200, [&] {
    say("panel " + QString::number(app.panel()->winId()));
    say("ready");
  });
  QTimer::singleShot(600, [&] {
    nork::keepAboveOnAllDesktops(app.panel()->windowHandle());
    say("hinted");
  });
  return QApplication::exec();
}
