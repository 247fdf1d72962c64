// The X11 tests' program on a real X display. Without arguments: the application
// with its live panel shown as a recording start shows it; prints the panel's
// window id, then "ready"; a moment later asks for the hints again on the mapped
// window and prints "hinted". With "front": the application with its main window
// closed; prints "main <id>" and "ready", and on each "front" line read from its
// input brings the window forward as the stop question does and prints
// "fronted". Runs until it is ended.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "model/model.h"
#include "platform/window_hints.h"
#include "ui/kit/qt_dialogs.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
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
