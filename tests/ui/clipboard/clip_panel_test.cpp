// The clipboard panel window: where it goes, how it shows, and the keys
// reaching its fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "clip_panel_fixture.h"
#include "typed_keys.h"
#include "ui/bar/flow_panel.h"
#include "ui/clipboard/clip_cards.h"
#include "ui/clipboard/clip_entry_menu.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_search.h"
#include "ui/clipboard/clip_settings.h"
#include "ui/clipboard/clip_sidebar.h"

namespace nork {
namespace {

// Covers the panel from pure geometry up to real key presses. The first test gives clipPanelPlace
// made-up screens and needs no window. The others build a ClipPanel on the fixture's controller,
// show it and wait on the event loop for activation, animation or layout before they check. Keys
// are sent to the widget that has the focus, so they pass through both the panel's key map and its
// fields, and the results are read from the controller, the board and the panel's visibility.
TEST(ClipPanelPlace, SitsAtTheBottomOfThePointersScreen) {
  // Two screens side by side, 1440×900 and 1920×1080 (y downward).
  const QRect left(0, 0, 1440, 900), right(1440, 0, 1920, 1080);
  const struct {
    const char* name;
    QRect leftVisible, rightVisible;
    QPoint pointer;
    // The frame is inset 8 on each side of the visible area and is 190 high, while its bottom is
    // measured from the full screen. With a dock 70 wide on the left, x is 70 + 8 = 78 and the
    // width 1370 - 16 = 1354. With one 80 high below, the top is 900 - 20 - 190 = 690.
    QRect frame;
  } cases[] = {
      // A dock 80 high along the bottom: 20 above the screen's edge.
      {"dock at the bottom", left.adjusted(0, 25, 0, -80), right, {100, 100}, {8, 900 - 20 - 190, 1424, 190}},
      // A dock on the side, or none: 4 above the edge.
      {"dock on the left", left.adjusted(70, 25, 0, 0), right, {100, 100}, {78, 900 - 4 - 190, 1354, 190}},
      {"pointer on the second screen",
       left,
       right.adjusted(0, 0, 0, -40),
       {2000, 500},
       {1448, 1080 - 4 - 190, 1904, 190}},
      // A dock 20 high leaves the panel 60 below its top: 4 above the edge still.
      {"low dock", left.adjusted(0, 0, 0, -20), right, {10, 10}, {8, 900 - 4 - 190, 1424, 190}},
      {"pointer off every screen", left, right, {-500, -500}, {1448, 1080 - 4 - 190, 1904, 190}},
  };
  for (const auto& c : cases) {
    // The second screen is made the primary one, so the case with the pointer off both screens
    // shows a fallback to the primary and not just to the first in the list.
    const ClipPanelPlace place =
        clipPanelPlace(c.pointer, {{left, c.leftVisible}, {right, c.rightVisible}}, /*primary=*/1);
    EXPECT_EQ(place.frame, c.frame) << c.name;
    EXPECT_EQ(place.barWidth, c.frame.width()) << c.name;
  }
}

class ClipPanelWindow : public test::ClipPanelState {
 protected:
  void SetUp() override {
    test::ClipPanelState::SetUp();
    // Built on the controller, so the base SetUp has to run first.
    panel = std::make_unique<ClipPanel>(*clip);
  }
  // The panel goes while the controller it was built on, a member inherited from the base fixture,
  // still exists.
  void TearDown() override { panel.reset(); }
  std::unique_ptr<ClipPanel> panel;
};

TEST_F(ClipPanelWindow, TheHotKeyTogglesAResetPanelThatSlidesIn) {
  fillThree();
  panel->toggle();
  ASSERT_TRUE(panel->visible());
  QWidget* w = panel->window();
  const QRect end = panel->frame();
  QScreen* screen = QGuiApplication::primaryScreen();
  // The real pointer position is used, but with one screen in the list the result is the same
  // wherever the pointer is.
  EXPECT_EQ(end,
            clipPanelPlace(QCursor::pos(), {{screen->geometry(), screen->availableGeometry()}}, 0).frame);
  // The start of the slide can be seen only now, before the wait below lets the event loop move
  // the window.
  EXPECT_EQ(w->geometry(), end.translated(0, 30)) << "starts 30 lower";
  EXPECT_EQ(w->windowOpacity(), 0.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->geometry() == end && w->windowOpacity() == 1.0; }, 5000));
  EXPECT_EQ(panel->bar()->width(), panel->barWidth());

  // Each state gets a value other than its default, so that the checks after reopening prove a
  // reset and do not pass by chance.
  clip->query.set("звіт");
  clip->searching.set(true);
  clip->filter.set({ClipFilter::folder, "f1"});
  clip->kinds.set({"link"});
  clip->app.set(QStringLiteral("Нотатки"));
  clip->adding.set(QStringLiteral("folder"));
  clip->preview.set(clip->db().items[0]);
  clip->sel.set(2);

  panel->toggle();
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(clip->preview().has_value()) << "hiding closes the preview";
  panel->toggle();
  ASSERT_TRUE(panel->visible());
  EXPECT_EQ(clip->query(), "");
  EXPECT_FALSE(clip->searching());
  EXPECT_EQ(clip->filter(), ClipFilter{});
  EXPECT_TRUE(clip->kinds().isEmpty());
  EXPECT_FALSE(clip->app().has_value());
  EXPECT_FALSE(clip->adding().has_value());
  EXPECT_EQ(clip->sel(), 0);
  EXPECT_FALSE(clip->target.has_value()) << "no other window was in front";

  // Using an entry hides the panel through the controller.
  clip->use(clip->db().items[1], false);
  EXPECT_FALSE(panel->visible());
}

TEST_F(ClipPanelWindow, KeysGoThroughTheKeyMapOnlyWhileThePanelShows) {
  fillThree();
  panel->show();
  QWidget* w = panel->window();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QLineEdit* field = panel->bar()->search()->edit();

  // focusWidget() is null when nothing in the window has the focus; the window itself then gets
  // the key.
  QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(clip->searching());
  ASSERT_TRUE(field->hasFocus()) << "search mode takes the keyboard into the field";
  test::typeText(field, QStringLiteral("кт"));
  // The Latin "a" came through the key map and the two Cyrillic letters through the field. A
  // letter handled by both would appear twice.
  EXPECT_EQ(clip->query(), "aкт") << "the field typed the rest";
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(clip->query(), "aк");
  // Three Escapes take the panel down step by step: the first clears the query, the second leaves
  // search mode and the field, and the third, no longer sent to the field, hides the panel.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(clip->query(), "");
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(clip->searching());
  EXPECT_FALSE(field->hasFocus());
  QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
  EXPECT_FALSE(panel->visible());

  // Hidden, the panel's keys act no more, in no window.
  QWidget other;
  auto* edit = new QLineEdit(&other);
  other.show();
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(clip->query(), "");
  EXPECT_EQ(edit->text(), "b");
}

TEST_F(ClipPanelWindow, AnotherWindowTakingTheKeyboardHidesItButItsOwnMenuDoesNot) {
  fillThree();
  panel->show();
  QWidget* w = panel->window();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  QMenu* menu = panel->bar()->more()->menu();
  // popup() returns at once, unlike exec(), so the test can go on and wait for the menu to become
  // the active popup.
  menu->popup(w->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, 5000));
  // Proving that nothing happens takes the full half second: the wait is expected to time out.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !panel->visible(); }, 500)) << "its menu is part of the panel";
  menu->close();
  // The panel gets the keyboard back first, so that the hide expected below can be put down to the
  // other window alone.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_TRUE(panel->visible());

  QWidget other;
  other.setWindowTitle(QStringLiteral("Інша програма"));
  other.show();
  other.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->visible(); }, 5000));
}

TEST_F(ClipPanelWindow, TheSettingsEntryHidesThePanelAndShowsTheSettings) {
  panel->show();
  // Builds the entries without opening the menu. The settings entry is then taken by position, so
  // the size is checked before indexing.
  panel->bar()->more()->fill();
  const QList<QAction*> entries = panel->bar()->more()->menu()->actions();
  ASSERT_GE(entries.size(), 2);
  EXPECT_EQ(entries[1]->text(), "Налаштування…");
  entries[1]->trigger();
  EXPECT_FALSE(panel->visible());
  ASSERT_NE(clipSettingsWindow(), nullptr);
  EXPECT_TRUE(clipSettingsWindow()->isVisible());
}

// What a user presses in the panel's own fields, with the panel's filter in
// place: the field has the key, and the panel does not act on it a second time.
TEST_F(ClipPanelWindow, KeysTypedInThePanelsFieldsArriveOnce) {
  fillThree();
  // The first card's menu, choosing one item of a submenu.
  const auto fromCardMenu = [&](const QString& group, const QString& title) {
    // The menu has the window as its parent but is deleted here at the end of the call; a QMenu
    // destroyed early detaches itself from its parent, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(clipEntryMenu(*clip, clip->visible().first(), panel->window()));
    for (const QAction* a : menu->actions())
      if (a->menu() && a->text() == group)
        for (QAction* item : a->menu()->actions())
          if (item->text() == title) item->trigger();
  };
  // The fields are fetched through functions because the table below is built before any case has
  // run; each is looked up after its case's start step.
  const auto nameField = [&] { return panel->bar()->sidebar()->nameField(); };
  const auto searchField = [&] { return panel->bar()->search()->edit(); };
  const struct {
    const char* name;
    std::function<void()> start;
    std::function<QLineEdit*()> field;
    QString typed;
    Qt::Key key;
    // Left empty, these mean that no group with the typed name may exist afterwards, as when
    // Escape gives the name up.
    QString folder, tag;  // made, and holding the first card
    QString pasted;       // on the clipboard afterwards
    bool shown;           // the panel after the key
    QString used;         // the entry counted as used once
  } cases[] = {
      {"a folder named from the card's menu, Return",
       [&] { fromCardMenu("Папка", "＋ Нова папка…"); },
       nameField,
       "Проєкти — квартал",
       Qt::Key_Return,
       "Проєкти — квартал",
       {},
       {},
       true,
       {}},
      {"a tag named from the card's menu, Enter",
       [&] { fromCardMenu("Теги", "＋ Новий тег…"); },
       nameField,
       "Терміново сьогодні",
       Qt::Key_Enter,
       {},
       "Терміново сьогодні",
       {},
       true,
       {}},
      {"a folder named from the sidebar, Escape",
       [&] { QTest::mouseClick(panel->bar()->sidebar()->addFolder(), Qt::LeftButton); },
       nameField,
       "Чернетка",
       Qt::Key_Escape,
       {},
       {},
       {},
       true,
       {}},
      {"a search, Escape",
       [&] { QTest::mouseClick(searchField(), Qt::LeftButton); },
       searchField,
       "звіт",
       Qt::Key_Escape,
       {},
       {},
       {},
       true,
       {}},
      {"a search, Return",
       [&] { QTest::mouseClick(searchField(), Qt::LeftButton); },
       searchField,
       "звіт",
       Qt::Key_Return,
       {},
       {},
       "Звіт — квартал",
       false,
       "b"},
  };
  for (const auto& c : cases) {
    // Refilling drops the groups and use counts left by the previous case, and the empty copy
    // clears its text from the board.
    fillThree();
    board.copy({});
    panel->show();
    QWidget* w = panel->window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << c.name;
    c.start();
    QLineEdit* field = c.field();
    ASSERT_TRUE(test::typingInto(field)) << c.name;
    test::typeThenPress(field, c.typed, c.key);

    const ClipDB& db = clip->db();
    // Finds a group's id by name, or an empty string if there is none. It looks for the typed text
    // in each case, so a search text that wrongly became a folder or tag would be noticed too.
    const auto named = [](const auto& groups, const QString& name) -> QString {
      for (const auto& g : groups)
        if (g.name == name) return g.id;
      return {};
    };
    const QString folder = named(db.folders, c.typed), tag = named(db.tags, c.typed);
    EXPECT_EQ(!folder.isEmpty(), !c.folder.isEmpty()) << c.name;
    EXPECT_EQ(!tag.isEmpty(), !c.tag.isEmpty()) << c.name;
    if (!folder.isEmpty()) {
      EXPECT_TRUE(entry("a")->folders.contains(folder)) << c.name;
    }
    if (!tag.isEmpty()) {
      EXPECT_TRUE(entry("a")->tags.contains(tag)) << c.name;
    }
    EXPECT_FALSE(clip->adding().has_value()) << c.name;
    // In the last case "звіт" finds "Звіт — квартал" despite the capital letter, and Return copies
    // that entry.
    EXPECT_EQ(onBoard(), c.pasted) << c.name;
    EXPECT_EQ(panel->visible(), c.shown) << c.name;
    // Counts uses for the three entries: one for the entry named by the case, none for the others.
    // A Return acted on by both the field and the panel would show up here as 2.
    for (const QString id : {"a", "b", "c"})
      EXPECT_EQ(entry(id)->uses, id == c.used ? 1 : 0) << c.name << " " << id.toStdString();
  }
}

// However far the sidebar was scrolled, the panel opens with "Історія" in view.
TEST_F(ClipPanelWindow, EachShowStartsTheSidebarAtTheTop) {
  ClipDB d;
  d.items = {test::clipEntry("a", "Купити хліб")};
  for (int i = 1; i <= 30; ++i)
    d.folders.append({QStringLiteral("f%1").arg(i), QStringLiteral("Папка № %1 — архів").arg(i)});
  fill(d);
  panel->show();
  QScrollBar* bar = panel->bar()->sidebar()->scrollArea()->verticalScrollBar();
  // The scroll range is known only after layout, so the test waits for it; with a maximum of 0 the
  // scroll below would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000)) << "thirty folders overflow";
  bar->setValue(bar->maximum());
  panel->hide();
  panel->show();
  // Checked right after show(), with no wait, so the list must already be at the top when the
  // panel opens.
  EXPECT_EQ(bar->value(), 0);
  ClipSpaceRow* history = panel->bar()->sidebar()->row({ClipFilter::all, {}});
  ASSERT_TRUE(history);
  QWidget* port = panel->bar()->sidebar()->scrollArea()->viewport();
  // A bar at 0 does not by itself show that the row is in view, so the row's centre is converted
  // to viewport coordinates and tested against the viewport's own rectangle.
  EXPECT_TRUE(port->rect().contains(history->mapTo(port, history->rect().center())));
}

}  // namespace
}  // namespace nork
