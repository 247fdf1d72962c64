// The paste test's program: a window with one line edit on the xcb platform.
//   paste <text> <0|1>  once the edit has the keyboard, pastes the text with
//                        flowPaste (Return after it with 1); prints "text <…>"
//                        whenever the edit's text changes and "return <…>"
//                        when Return reaches it.
//   copy <text>          the edit holds the text, all selected (none selected
//                        when the text is empty); once it has the keyboard,
//                        flowCopySelection runs off the main thread and
//                        "copied <ms> <…>" tells what it gave and how long it
//                        took.
// Prints "ready" when the edit has the keyboard. Runs until it is ended.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

#include "core/globals.h"
#include "flow/flow_paste.h"
#include "platform/clipboard_source.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() < 3) return 2;
  const QString what = args[1];
  const QString text = args[2];
  nork::clipboardSource();

  QLineEdit edit;
  edit.setWindowTitle(QStringLiteral("Поле — вставка"));
  edit.resize(500, 40);
  if (what == QLatin1String("copy")) {
    edit.setText(text);
    edit.selectAll();
  }
  QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& now) { say("text " + now); });
  QObject::connect(&edit, &QLineEdit::returnPressed, [&] { say("return " + edit.text()); });
  edit.show();

  bool started = false;
  auto* poll = new QTimer(&application);
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (started || !edit.isActiveWindow() || !edit.hasFocus()) return;
    started = true;
    say(QStringLiteral("ready"));
    if (what == QLatin1String("paste")) {
      nork::flowPaste(text, args.value(3) == QLatin1String("1"));
    } else {
      QThreadPool::globalInstance()->start([] {
        QElapsedTimer took;
        took.start();
        const QString got = nork::flowCopySelection();
        const qint64 ms = took.elapsed();
        QMetaObject::invokeMethod(qApp, [ms, got] { say(QStringLiteral("copied %1 %2").arg(ms).arg(got)); });
      });
    }
  });
  poll->start(20);
  return QApplication::exec();
}
