// The chat and the viewer in the running window: the chat in the right-hand
// pane for the open meeting, the viewer over everything else.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "app/desk_tools.h"
#include "app/window_views.h"
#include "file_fixture.h"
#include "model_fixture.h"
#include "quiet_needs.h"
#include "ui/board/all_row.h"
#include "ui/board/all_tasks.h"
#include "ui/board/board_table.h"
#include "ui/board/task_card.h"
#include "ui/kit/chips.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"
#include "ui/meeting/chat_view.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/viewer.h"
#include "ui/window/root.h"
#include "ui/window/search_view.h"

namespace nork::test {
namespace {

class WindowWiring : public ModelFixture {};

TEST_F(WindowWiring, ChatPaneAndViewerOverlay) {
  const QString a = transcriber.transcript("2025-03-07 10-00 — Бюджет");
  const QString b = transcriber.transcript("2025-03-07 11-00 — Люди");
  m->items.set({a, b});
  m->selected.set(a);
  DeskTools tools{nullptr, test::quietDeskNeeds()};
  std::unique_ptr<Root> window(mainWindowView(*m, tools));
  Root& root = *window;
  root.resize(1180, 760);
  root.show();

  m->chatOpen.set(true);
  root.refresh();
  auto* chat = dynamic_cast<ChatView*>(root.paneContent());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->transcript(), a);
  chat->field()->insert("чернетка");

  // Another meeting: a panel of its own with an empty field.
  m->selected.set(b);
  root.refresh();
  chat = dynamic_cast<ChatView*>(root.paneContent());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->transcript(), b);
  EXPECT_EQ(chat->field()->text(), "");

  // The viewer covers the whole window, above the sidebar and the pane, and
  // stays on top when the window lays itself out again.
  auto* host = root.findChild<ViewerHost*>("viewerHost");
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->isVisible());
  m->viewer.set(Viewer({put(home.file("files/a.txt"), "Текст")}, 0, false));
  QCoreApplication::processEvents();
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->geometry(), root.rect());
  m->tab.set(MeetingTab::shortDescription);
  root.refresh();
  EXPECT_EQ(root.childAt(5, 5), host->viewer());
  EXPECT_EQ(root.childAt(root.width() - 5, root.height() - 5), host->viewer());

  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    setLook(*qApp);
    m->viewer.set(std::nullopt);
    QTest::qWait(200);
    root.grab().save(dir + "/window_chat.png");
    m->viewer.set(Viewer({home.file("files/a.txt")}, 0, false));
    QTest::qWait(300);
    root.grab().save(dir + "/window_viewer.png");
  }

  // "✕" closes the pane.
  chat->closeButton()->click();
  root.refresh();
  EXPECT_EQ(root.paneContent(), nullptr);
}

// A task opened from the board or from the search shows its card in the
// pane, and the window widens for it.
TEST_F(WindowWiring, TasksOpenTheirCardFromTheBoardAndTheSearch) {
  const QString a = transcriber.transcript("2025-03-07 10-00 — Бюджет відділу");
  MeetItem task("task", true, "Кошторис на обладнання", "Три пропозиції", "Олена", "20.03.2026", "manual");
  ASSERT_TRUE(m->saveItems(a, {task}).ok());
  m->reload();
  DeskTools tools{nullptr, test::quietDeskNeeds()};
  std::unique_ptr<Root> window(mainWindowView(*m, tools));
  Root& root = *window;
  root.resize(1180, 760);
  root.show();

  m->showAll.set(true);
  auto* board = dynamic_cast<AllTasks*>(root.page());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (board = dynamic_cast<AllTasks*>(root.page())) && board->loaded(); }));
  board->refresh();
  AllRow* row = board->table()->row(a, task.id);
  ASSERT_NE(row, nullptr);
  row->titleCell()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.paneKind() == Pane::card; }));
  auto* card = dynamic_cast<TaskCardPanel*>(root.paneContent());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->titleField()->toPlainText(), "Кошторис на обладнання");
  EXPECT_TRUE(card->isVisible());
  // The panel's width on top of the page's, as far as the screen allows.
  EXPECT_EQ(root.minimumSize().width(),
            std::max(1120, std::min(1520, root.screen()->availableGeometry().width())));
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    root.resize(1520, 900);
    QCoreApplication::processEvents();
    root.grab().save(dir + "/window_task_card.png");
  }

  card->closeButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.paneKind() == Pane::none; }));
  m->query.set("кошторис");
  ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<SearchView*>(root.page()) != nullptr; }));
  const QList<Hit> hits = m->search("кошторис");
  const auto hit = std::find_if(hits.begin(), hits.end(), [](const Hit& h) { return h.task.has_value(); });
  ASSERT_NE(hit, hits.end());
  qobject_cast<SearchView*>(root.page())->open(*hit);
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.paneKind() == Pane::card; }));
  card = dynamic_cast<TaskCardPanel*>(root.paneContent());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->ref().id, task.id);
  EXPECT_EQ(root.page(), static_cast<QWidget*>(root.meetingPage())) << "the meeting opens beside its task";
}

}  // namespace
}  // namespace nork::test
