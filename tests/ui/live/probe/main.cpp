// The live suite's program on a real X display: the application with its main
// window closed prints "launched"; on a "show" line read from its input it sets
// up a recording by hand and shows the live panel as a recording start shows
// it, then prints "panel <window id>", "field <x> <y>" (the title field's
// middle on the screen), "key <x> <y>" (the task mark key's) and "ready".
// Runs until it is ended.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "model/model.h"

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
  app.window()->hide();
  QTimer::singleShot(300, [] { say("launched"); });
  QFile input;
  input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
  QSocketNotifier lines(0, QSocketNotifier::Read);
  QObject::connect(&lines, &QSocketNotifier::activated, [&] {
    const QByteArray line = input.readLine().trimmed();
    if (line.isEmpty() && input.atEnd()) QApplication::quit();
    if (line != "show") return;
    nork::Recorder& r = *app.model().recorder;
    r.stem = QStringLiteral("2026-03-07 10-15 — Запис Nork 101500");
    r.started.set(QDateTime::currentDateTime());
    r.onState(true);
    QTimer::singleShot(500, [&] {
      const auto* field = app.panel()->findChild<QLineEdit*>(QStringLiteral("title"));
      if (!field) {
        say("no title field");
        QApplication::exit(1);
        return;
      }
      const QPoint middle = field->mapToGlobal(field->rect().center());
      const auto* key = app.panel()->findChild<QWidget*>(QStringLiteral("mark-task"));
      const QPoint keyMiddle = key ? key->mapToGlobal(key->rect().center()) : QPoint();
      say("panel " + QString::number(app.panel()->winId()));
      say("field " + QString::number(middle.x()) + " " + QString::number(middle.y()));
      say("key " + QString::number(keyMiddle.x()) + " " + QString::number(keyMiddle.y()));
      say("ready");
    });
  });
  return QApplication::exec();
}
