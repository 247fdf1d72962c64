// The clipboard settings: the keep pickers, counts, pause switch and key hint
// follow the controller, and every choice reaches the controller, its stored
// settings and the history.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "clipboard/clip_history_fixture.h"
#include "core/settings.h"
#include "fake_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/clipboard/clip_settings.h"

namespace nork {
namespace {

using test::clipEntry;

// Builds the settings view on a real controller and checks both directions: a choice or click must
// reach the controller and the stored settings, and a change made in the controller must show in
// the view. A fake hot key service stands behind HotKeys during each test, so the key hint can be
// changed without grabbing a real key. Most tests make a ClipSettings of their own, while the last
// goes through showClipSettings and the one window it keeps.
class ClipSettingsView : public test::ClipHistory {
 protected:
  void SetUp() override {
    test::ClipHistory::SetUp();
    HotKeys::useService(&keys);
  }
  // HotKeys was given the address of a fixture member, so it has to let go before the fixture is
  // destroyed.
  void TearDown() override { HotKeys::useService(nullptr); }

  // As the user picks a choice from the menu.
  static void choose(QComboBox* picker, const QString& title) {
    const int at = picker->findText(title);
    ASSERT_GE(at, 0) << title.toStdString();
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand after the index is in place.
    picker->setCurrentIndex(at);
    Q_EMIT picker->activated(at);
  }

  static QStringList kindIds(const QList<ClipKindInfo>& kinds) {
    QStringList out;
    for (const ClipKindInfo& k : kinds) out.append(k.id);
    return out;
  }

  ClipItem aged(const QString& id, const QString& kind, int days) {
    ClipItem i = clipEntry(id, "Запис " + id, kind);
    i.at = QDateTime::currentDateTimeUtc().addDays(-days);
    return i;
  }

  test::FakeHotKeys keys;
};

TEST_F(ClipSettingsView, AFreshHistoryShowsTheDefaultsAndNoCounts) {
  // Colour entries are in the history, yet the kind has no row.
  ClipDB d;
  d.items = {clipEntry("c", "#4DABFC", "color")};
  fill(d);
  ClipSettings view(*clip);

  EXPECT_EQ(kindIds(ClipSettings::textKinds()), (QStringList{"text", "link", "code", "term", "mail", "req"}));
  EXPECT_EQ(kindIds(ClipSettings::mediaKinds()),
            (QStringList{"shot", "image", "doc", "sheet", "video", "audio", "archive", "file"}));
  // A kind without a row gives a null picker, so callers must check before using it.
  EXPECT_EQ(view.picker("color"), nullptr);

  const QMap<QString, QString> shown{{"text", "Місяць"},    {"link", "Місяць"},  {"code", "Місяць"},
                                     {"term", "Місяць"},    {"mail", "Місяць"},  {"req", "Місяць"},
                                     {"shot", "10 днів"},   {"image", "5 днів"}, {"doc", "Місяць"},
                                     {"sheet", "Місяць"},   {"video", "5 днів"}, {"audio", "5 днів"},
                                     {"archive", "5 днів"}, {"file", "Місяць"}};
  for (const auto& [kind, title] : shown.asKeyValueRange()) {
    SCOPED_TRACE(kind.toStdString());
    ASSERT_NE(view.picker(kind), nullptr);
    EXPECT_EQ(view.picker(kind)->currentText(), title);
    EXPECT_EQ(view.picker(kind)->count(), 10);
    // The view is never shown here, so isVisible() would be false for every label. isHidden()
    // tells whether the label itself was hidden.
    EXPECT_TRUE(view.count(kind)->isHidden());
  }
  EXPECT_FALSE(view.pause()->isChecked());
}

TEST_F(ClipSettingsView, AShorterKeepRemovesOldEntriesAtOnceAndTheCountDrops) {
  // Same age and kind as "old", so the pin alone decides which of the two survives.
  ClipItem pinned = aged("p", "text", 3);
  pinned.pinned = true;
  ClipDB d;
  d.items = {clipEntry("new", "Свіжий текст"), aged("old", "text", 3), pinned};
  fill(d);
  ClipSettings view(*clip);
  view.show();
  EXPECT_EQ(view.count("text")->text(), "3");
  EXPECT_TRUE(view.count("text")->isVisibleTo(&view));

  // With a limit of one day the three-day-old entry goes at once, while the new and the pinned
  // ones stay: 3 becomes 2.
  choose(view.picker("text"), "1 день");
  EXPECT_EQ(clip->keepDays().value("text"), 1);
  EXPECT_EQ(readClipKeepDays().value("text"), 1);
  EXPECT_EQ(ids(clip->db().items), (QStringList{"new", "p"})) << "the pinned entry stays";
  EXPECT_EQ(view.count("text")->text(), "2");

  // "Завжди" is stored as 0: screenshots no longer expire by age.
  choose(view.picker("shot"), "Завжди");
  // Only the kinds that were chosen are stored. The 0 has to be written, since a missing "shot"
  // would fall back to its default of 10 days.
  EXPECT_EQ(readClipKeepDays(), (ClipKeepDays{{"text", 1}, {"shot", 0}}));
  EXPECT_EQ(view.picker("shot")->currentText(), "Завжди");

  // A value set elsewhere shows; one that is no choice leaves the picker empty.
  clip->keepDays.update([](ClipKeepDays& d) {
    d["doc"] = 365;
    d["mail"] = 2;
  });
  EXPECT_EQ(view.picker("doc")->currentText(), "Рік");
  // 2 days is not among the choices, and -1 is how a combo box reports no selection. 365 is one of
  // them and shows as a year.
  EXPECT_EQ(view.picker("mail")->currentIndex(), -1);
}

TEST_F(ClipSettingsView, NewEntriesAndThePauseFollowTheControllerBothWays) {
  ClipSettings view(*clip);
  view.show();
  // Added after the view was built, so the count has to follow the history by itself and its label
  // has to appear as 0 becomes 1.
  clip->add(clipEntry("a", "https://приклад.укр/сторінка", "link"));
  EXPECT_EQ(view.count("link")->text(), "1");
  EXPECT_TRUE(view.count("link")->isVisibleTo(&view));

  // A check box answers clicks on its indicator and label, not on the empty space a layout may
  // add, so the click goes near the left edge.
  QTest::mouseClick(view.pause(), Qt::LeftButton, {}, QPoint(8, view.pause()->height() / 2));
  EXPECT_TRUE(clip->paused());
  EXPECT_TRUE(Setting<bool>{"clipPaused"}.value());
  // The way back: no click, just the controller's value changing.
  clip->paused.set(false);
  EXPECT_FALSE(view.pause()->isChecked());
}

TEST_F(ClipSettingsView, TheHintNamesTheClipboardKeyAsItIsWhenShown) {
  ClipSettings view(*clip);
  view.show();
  EXPECT_EQ(view.hint()->text(), "Відкрити буфер — " + HotKeys::label("clip") + " з будь-якої програми");

  view.hide();
  // Changed while the view is hidden, so the new label has to be read when the view is shown
  // again.
  HotKeys::set("clip", HotKey{49, hotKeyControl, "Ctrl+Пробіл"});
  view.show();
  EXPECT_EQ(view.hint()->text(), "Відкрити буфер — Ctrl+Пробіл з будь-якої програми");
}

TEST_F(ClipSettingsView, TheWindowIsMadeOnceHidesThePanelAndKeepsItsPlace) {
  int hidden = 0;
  clip->hide = [&] { ++hidden; };
  showClipSettings(*clip);
  QWidget* window = clipSettingsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(window->windowTitle(), "Буфер Nork — налаштування");
  EXPECT_EQ(window->size(), QSize(460, 600));
  EXPECT_TRUE(window->isVisible());
  // Whatever the content needs, all of it is reached: the last line scrolls
  // into the window, and nothing is cut at the side.
  auto* scroll = window->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  auto* view = dynamic_cast<ClipSettings*>(scroll->widget());
  ASSERT_NE(view, nullptr);
  scroll->ensureWidgetVisible(view->hint());
  // The hint lives inside the scrolled content, so its place is mapped to the window before the
  // two are compared.
  const QRect hint(view->hint()->mapTo(window, QPoint(0, 0)), view->hint()->size());
  EXPECT_TRUE(window->rect().contains(hint)) << hint.y() << "+" << hint.height();
  // A maximum of 0 means there is nothing to scroll sideways.
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);

  window->close();
  // Moved while closed, so a window centred again on its second showing would not be at this
  // position.
  window->move(window->pos() + QPoint(40, 30));
  const QPoint moved = window->pos();
  showClipSettings(*clip);
  EXPECT_EQ(clipSettingsWindow(), window) << "the closed window comes back";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->pos(), moved) << "not centred again";
  EXPECT_EQ(hidden, 2);
  // The callback refers to the local counter, so it is removed before that goes out of scope.
  clip->hide = nullptr;
}

}  // namespace
}  // namespace nork
