// The panel-window test's program on a real X display: the application with its
// live panel shown as a recording start shows it. Prints the panel's window id,
// then "ready"; a moment later asks for the hints again on the mapped window and
// prints "hinted". Runs until it is ended.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/app.h"
#include "core/globals.h"
#include "app/live_panel_window.h"
#include "model/model.h"
#include "platform/window_hints.h"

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
