// The window suite's program on a real X display: the application as a user
// starts it, whose meeting row is dragged with the mouse onto a folder row and
// then onto "Усі записи". Arguments: the meeting's transcript file name and
// the folder's name. After each drop it prints "filed <folder ids>" (the
// meeting's folders, comma-separated). Then it opens the tag bar's new-tag
// popover and prints "popover <1 or 0>": whether it cut its corners off,
// which a display without a compositor would paint black, and ends with "done".
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/app.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "model/model.h"
#include "ui/kit/popover.h"
#include "ui/window/folder_list.h"
#include "ui/window/meeting_list.h"
#include "ui/window/root.h"
#include "ui/window/sidebar.h"
#include "ui/window/tag_bar.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

nork::FolderRow* folderRow(nork::Sidebar& side, const QString& title) {
  for (QAbstractButton* b : side.findChildren<QAbstractButton*>())
    if (auto* row = dynamic_cast<nork::FolderRow*>(b); row && row->title() == title) return row;
  return nullptr;
}

// Waits until the window has stopped moving things: a drop relays the list
// out, and the hub's answer changes the sidebar below it.
void settle(nork::MeetingList& list, int row, QWidget* target) {
  const auto where = [&] {
    return std::pair(list.viewport()->mapToGlobal(list.visualRect(list.model()->index(row, 0)).center()),
                     target->mapToGlobal(target->rect().center()));
  };
  auto last = where();
  int same = 0;
  const bool still = QTest::qWaitFor(
      [&] {
        const auto now = where();
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 5;
      },
      10000);
  if (!still) std::fputs("the window kept moving\n", stderr);
}

// Presses on the meeting's row, moves far enough to start a drag and lets go
// over `target`: the moves after the press run inside the drag's own loop.
void drag(nork::MeetingList& list, int row, QWidget* target) {
  settle(list, row, target);
  const QPoint from = list.visualRect(list.model()->index(row, 0)).center();
  const QPoint to = target->rect().center();
  QTimer::singleShot(300, target, [target, to] {
    QTest::mouseMove(target, to - QPoint(4, 0));
    QTest::mouseMove(target, to);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to);
  });
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(list.viewport(), from + QPoint(0, 6));
  QTest::mouseMove(list.viewport(), from + QPoint(0, 24));
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    say("usage: nork-window-probe <transcript file name> <folder name>");
    return 2;
  }
  nork::App app;
  app.launch();
  QMainWindow* window = app.window();
  window->move(0, 0);
  if (!QTest::qWaitForWindowExposed(window, 20000)) {
    say("no window");
    return 1;
  }
  nork::Sidebar& side = *app.root()->sidebar();
  nork::MeetingList& list = *side.list();
  if (!QTest::qWaitFor([&] { return list.height() > 0; }, 10000)) {
    say("no meetings listed");
    return 1;
  }
  int row = -1;
  const auto& rows = list.rowsModel()->rows();
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].kind == nork::ListRow::meeting && nork::fileNameOf(rows[i].key) == args[1]) row = i;
  nork::FolderRow* folder = folderRow(side, args[2]);
  nork::FolderRow* all = folderRow(side, QStringLiteral("Усі записи"));
  if (row < 0 || !folder || !all) {
    say("not found");
    return 1;
  }
  const QString t = rows[row].key;
  const auto filed = [&] { say("filed " + app.model().placement(t).folders.join(',')); };
  drag(list, row, folder);
  filed();
  drag(list, row, all);
  filed();
  nork::TagBar* tags = nullptr;
  for (QWidget* w : side.findChildren<QWidget*>())
    if (!tags) tags = dynamic_cast<nork::TagBar*>(w);
  if (!tags) {
    say("no tag bar");
    return 1;
  }
  tags->openAdding();
  nork::Popover* popover = tags->adding();
  if (!QTest::qWaitFor([&] { return popover && popover->isVisible(); }, 10000)) {
    say("no popover");
    return 1;
  }
  say(QStringLiteral("popover ") + (popover && !popover->mask().isEmpty() &&
                                            !popover->mask().contains(QPoint(0, 0)) &&
                                            popover->mask().contains(popover->rect().center())
                                        ? "1"
                                        : "0"));
  say("done");
  return 0;
}
