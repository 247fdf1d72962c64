// The main window as the program wires it: every place of every view that
// the window shows has its view, but the places kept for parts of the
// program not built yet; and those are still empty, so the list stays true.
#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTest>

#include "app/desk_tools.h"
#include "app/window_views.h"
#include "hub_stub.h"
#include "library/meeting_files.h"
#include "model_fixture.h"
#include "quiet_needs.h"
#include "ui/kit/places.h"
#include "ui/window/root.h"

namespace nork::test {
namespace {

class WindowViews : public ModelFixture {
 protected:
  void SetUp() override {
    hubBase_ = hub.apiBase();
    ModelFixture::SetUp();
  }

  // A place the window shows now: its holder is on screen and, in a stack,
  // it is the page on top. A place may hide itself while empty.
  static bool shown(const QWidget* place) {
    const QWidget* holder = place->parentWidget();
    if (!holder || !holder->isVisible()) return false;
    if (const auto* stack = qobject_cast<const QStackedWidget*>(holder))
      return stack->currentWidget() == place;
    return true;
  }

  // Notes every empty place shown in this state.
  void look(const QString& state) {
    QCoreApplication::processEvents();
    for (QWidget* place : placesIn(root.get())) {
      if (!shown(place) || filled(place)) continue;
      if (laterPlaces().contains(place->objectName()))
        later.insert(place->objectName());
      else
        missing << state + ": " + place->objectName();
    }
  }

  HubStub hub;
  DeskTools tools{nullptr, test::quietDeskNeeds()};
  std::unique_ptr<Root> root;
  QStringList missing;
  QSet<QString> later;
};

TEST_F(WindowViews, EveryPlaceHasItsViewButThoseOfPartsNotBuiltYet) {
  const QString t = transcriber.transcript("2025-03-07 10-00 — Бюджет відділу", "[00:01] Олена: бюджет\n");
  // A problem without a task, so the task split shows its row.
  put(descFile(t, Kind::Problems), "- **Брак техніки.** Ноутбуків не вистачає.\n");
  const QString pending = g().folder + "/2025-03-08 09-00 — Нарада — друга.txt";
  QFile problems(descFile(t, Kind::Problems));  // the overview keeps a place for its problems block
  ASSERT_TRUE(problems.open(QIODevice::WriteOnly));
  problems.write("- **Бюджет** не погоджено\n");
  problems.close();
  m->reload();
  m->importing.set({{"2025-03-08 09-00 — Нарада — друга", "Запис", ""}});
  root.reset(mainWindowView(*m, tools));
  root->resize(1500, 980);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  look("no meeting");

  m->selected.set(t);
  for (int tab = 0; tab <= 7; ++tab) {
    m->tab.set(MeetingTab(tab));
    look(QString("tab %1").arg(tab));
  }
  m->tab.set(MeetingTab::transcript);
  m->pdfOpen.set(true);
  look("the PDF choice");
  m->pdfOpen.set(false);
  m->chatOpen.set(true);
  look("the chat");
  m->chatOpen.set(false);
  m->syncing.set(true);
  look("filing");
  m->syncing.set(false);
  m->card.set(CardRef{t, "задача"});
  look("a task card");
  m->card.set(std::nullopt);

  m->selected.set(pending);
  look("a pending meeting");

  m->query.set("бюджет");
  look("the search");
  m->query.set("");
  m->showCal.set(true);
  look("the calendar");
  m->showCal.set(false);
  m->showAll.set(true);
  look("the task board");
  m->taskMode.set("calendar");
  look("the board's calendar");
  m->taskMode.set("proto");
  look("the board's protocol");
  m->taskMode.set("table");
  m->showAll.set(false);

  m->settingsOpen.set(true);
  look("the settings");
  m->settingsOpen.set(false);

  EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
  QStringList unseen;
  for (const QString& name : laterPlaces())
    if (!later.contains(name)) unseen << name;
  EXPECT_TRUE(unseen.isEmpty()) << "listed as not built yet, yet filled or gone: "
                                << unseen.join(", ").toStdString();
}

}  // namespace
}  // namespace nork::test
