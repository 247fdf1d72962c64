// The split suite's program on a real X display: a meeting page on its split
// tab, for the transcript given as the argument. Prints "ready <window> <x>
// <y>" (a point of the split page on the screen) once the window is shown,
// "range <max>" whenever the page's scroll range changes and "scrolled
// <value>" whenever the page scrolled. On its standard input, "look" lets
// the window finish what it has to draw, answered with "done" once the X
// server has it, and "render" draws the whole window afresh into a picture
// of its own, written to the PNG file named as the second argument, then
// answers "done".
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "core/globals.h"
#include "model/model.h"
#include "ui/meeting/detail.h"
#include "ui/split/split_view.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// Waits until the X server has carried out every request sent so far.
void syncX() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (c) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QString transcript = QApplication::arguments().value(1);
  nork::Model m;
  m.items.set({transcript});
  nork::Detail page(m);
  // Low enough that the page has to scroll.
  page.resize(1100, 400);
  page.setTranscript(transcript);
  m.tab.set(nork::MeetingTab::split);
  page.show();
  if (!QTest::qWaitForWindowExposed(&page) || !page.splitView()) return 1;
  nork::SplitView* split = page.splitView();
  QObject::connect(split->verticalScrollBar(), &QScrollBar::valueChanged,
                   [](int value) { say(QStringLiteral("scrolled %1").arg(value)); });
  const QPoint at = split->viewport()->mapToGlobal(split->viewport()->rect().center());
  say(QStringLiteral("ready %1 %2 %3").arg(page.winId()).arg(at.x()).arg(at.y()));
  // The page's tasks arrive after it shows: the range says when there is room to scroll.
  QObject::connect(split->verticalScrollBar(), &QScrollBar::rangeChanged,
                   [](int, int max) { say(QStringLiteral("range %1").arg(max)); });
  say(QStringLiteral("range %1").arg(split->verticalScrollBar()->maximum()));

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      return;
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    syncX();
    // Drawn on nothing that was there before: what the window should show.
    if (QByteArray(buffer, int(n)).startsWith("render") &&
        !page.grab().save(QApplication::arguments().value(2)))
      return;
    say(QStringLiteral("done"));
  });
  return QApplication::exec();
}
