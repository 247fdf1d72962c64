// The clipboard panel's keyboard, on the controller's state.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "clip_panel_fixture.h"
#include "core/dialogs.h"
#include "ui/clipboard/clip_panel_keys.h"

namespace nork {
namespace {

// Feeds key events straight to clipPanelKey, with no window or focus involved, and checks the
// controller's state afterwards. The returned bool is half of each check: true means the panel
// consumed the key, false leaves it to whichever field has the keyboard. What a key does depends
// on the controller's mode (naming, preview, search or plain browsing), so the tests set that mode
// directly before pressing. Copies are read from the board, and requests to hide are counted by
// the fixture.
class ClipKeys : public test::ClipPanelState {
 protected:
  bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {},
             quint32 scanCode = 0) {
    // The scan code travels as the event's native one, which lets a test name a key by position;
    // the zeros after it are the native virtual key and modifiers.
    const QKeyEvent e(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
    return clipPanelKey(*clip, e);
  }
  // Key 0 matches no shortcut, so the text alone decides what happens.
  bool type(const QString& text) { return press(0, Qt::NoModifier, text); }
};

TEST_F(ClipKeys, TypingStartsASearchAndFurtherKeysGoToTheField) {
  fillThree();
  // Starts away from the first card so that the reset to 0 below can be seen.
  clip->sel.set(2);
  EXPECT_TRUE(press(Qt::Key_A, Qt::NoModifier, "a"));
  EXPECT_TRUE(clip->searching());
  EXPECT_EQ(clip->query(), "a");
  EXPECT_EQ(clip->sel(), 0);
  EXPECT_FALSE(press(Qt::Key_B, Qt::NoModifier, "b")) << "the search field takes it";
  EXPECT_EQ(clip->query(), "a");

  clip->searching.set(false);
  clip->query.set({});
  // What may start a search: one letter, mark, digit or punctuation.
  const struct {
    QString text;
    bool starts;
  } typed[] = {{"ї", true}, {"7", true}, {",", true}, {"+", false}, {" ", false}, {"ab", false}, {"", false}};
  // "+" is refused because Unicode classes it as a symbol, not punctuation as it does ",". "ab" is
  // refused for being two characters. A refused text must leave the query empty too.
  for (const auto& t : typed) {
    clip->searching.set(false);
    clip->query.set({});
    EXPECT_EQ(type(t.text), t.starts) << t.text.toStdString();
    EXPECT_EQ(clip->query(), t.starts ? t.text : QString()) << t.text.toStdString();
  }
}

TEST_F(ClipKeys, EscapeUndoesOneStateAtATime) {
  fillThree();
  clip->searching.set(true);
  clip->query.set("звіт");
  // Three states are stacked here, so hiding takes four presses: preview, query, search mode, then
  // the panel itself.
  clip->preview.set(clip->db().items[1]);

  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_FALSE(clip->preview().has_value()) << "the preview closes first";
  EXPECT_EQ(clip->query(), "звіт");
  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_EQ(clip->query(), "");
  EXPECT_TRUE(clip->searching());
  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_FALSE(clip->searching());
  EXPECT_EQ(hides, 0);
  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_EQ(hides, 1);
}

TEST_F(ClipKeys, SpaceTogglesThePreviewAndArrowsMoveItWithTheSelection) {
  fillThree();
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));
  ASSERT_TRUE(clip->preview().has_value());
  EXPECT_EQ(clip->preview()->id, "a");

  EXPECT_TRUE(press(Qt::Key_Left));
  EXPECT_EQ(clip->sel(), 0) << "stays at the first card";
  // Four presses from card 0 go 1, 2, 2, 2: the selection stops at the end without wrapping, and
  // the key still counts as consumed there.
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(press(Qt::Key_Right));
  EXPECT_EQ(clip->sel(), 2) << "stays at the last card";
  ASSERT_TRUE(clip->preview().has_value());
  EXPECT_EQ(clip->preview()->id, "c");
  EXPECT_TRUE(press(Qt::Key_Left));
  EXPECT_EQ(clip->preview()->id, "b");

  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_FALSE(clip->preview().has_value());
  EXPECT_TRUE(press(Qt::Key_Right));
  EXPECT_FALSE(clip->preview().has_value()) << "moving does not open it";

  clip->searching.set(true);
  // Refused so that the search field can receive the space, but only while no preview is open, as
  // the last presses of this test show.
  EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, " ")) << "a space in the search text";
  EXPECT_FALSE(clip->preview().has_value());
  clip->preview.set(clip->db().items[0]);
  EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " ")) << "closes the preview in search mode too";
  EXPECT_FALSE(clip->preview().has_value());
}

TEST_F(ClipKeys, ReturnAndTheDigitsUseTheEntryOnlyWhenItIsThere) {
  ClipDB d;
  d.items = {test::clipEntry("a", "Перший"), test::clipEntry("b", "Другий — рядок")};
  fill(d);
  QStringList toasts;
  // The recorder writes to the local list above, so the previous toast is put back at the end of
  // the test, before that list is gone.
  const Toast previousToast = installToast([&](const QString& text, double) { toasts.append(text); });

  // Ctrl+3 means the third card, index 2. It is consumed even when that card does not exist,
  // whereas Ctrl+0 stands for no card and is passed on.
  EXPECT_TRUE(press(Qt::Key_3, Qt::ControlModifier, "3"));
  EXPECT_EQ(onBoard(), "") << "two cards: Ctrl+3 does nothing";
  EXPECT_EQ(hides, 0);
  EXPECT_FALSE(press(Qt::Key_0, Qt::ControlModifier, "0"));

  // Shift+Return only copies; Return then pastes, which here (no synthetic
  // keys off a display) ends in exactly one message.
  clip->sel.set(1);
  EXPECT_TRUE(press(Qt::Key_Return, Qt::ShiftModifier));
  EXPECT_EQ(onBoard(), "Другий — рядок");
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(press(Qt::Key_Enter));
  EXPECT_EQ(hides, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
  // Had Shift+Return pasted too, its message would follow within moments.
  EXPECT_FALSE(QTest::qWaitFor([&] { return toasts.size() > 1; }, 1000)) << "Shift+Return asked for no paste";

  d.items.append(test::clipEntry("c", "Третій"));
  fill(d);
  EXPECT_TRUE(press(Qt::Key_3, Qt::ControlModifier, "3"));
  EXPECT_EQ(onBoard(), "Третій");

  fill({});
  // Hides have piled up by now, so the check compares with the count at this point.
  const int before = hides;
  EXPECT_TRUE(press(Qt::Key_Return)) << "consumed without a card";
  EXPECT_EQ(hides, before);
  installToast(previousToast);
}

TEST_F(ClipKeys, CtrlShortcutsNeedAFittingEntry) {
  fillThree();
  ClipDB d = clip->db();
  // Going in front, the screenshot takes index 0 and moves the text entries to 1, 2 and 3;
  // selection 1 is therefore "a".
  d.items.prepend(test::clipEntry("s", "Скрін 40×30", "shot"));
  fill(d);

  clip->sel.set(1);
  EXPECT_FALSE(press(Qt::Key_T, Qt::ControlModifier, "t")) << "no text recognition on text";
  EXPECT_FALSE(clip->ocrBusy().has_value());
  clip->sel.set(0);
  EXPECT_TRUE(press(Qt::Key_T, Qt::ControlModifier, "t")) << "a screenshot entry takes it";

  clip->sel.set(1);
  EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier, "p"));
  // Pinning leaves the stored order alone, so index 1 is still the entry just pinned. Only the
  // visible list puts it first.
  EXPECT_TRUE(clip->db().items[1].pinned);
  // Pinned entries lead the history: the card at the selection is another now.
  const QString current = visibleIds().value(clip->sel());
  EXPECT_TRUE(press(Qt::Key_Backspace, Qt::ControlModifier));
  EXPECT_FALSE(visibleIds().contains(current));

  EXPECT_TRUE(press(Qt::Key_F, Qt::ControlModifier, "f"));
  EXPECT_TRUE(clip->searching());
  EXPECT_FALSE(press(Qt::Key_Backspace)) << "plain Backspace edits the search text";
  EXPECT_TRUE(press(Qt::Key_Backspace, Qt::ControlModifier)) << "Ctrl+Backspace still removes";

  clip->searching.set(false);
  clip->query.set({});
  // Earlier presses removed entries, so the expected size is taken from here and not from the four
  // filled in.
  const qsizetype count = clip->visible().size();
  EXPECT_TRUE(press(Qt::Key_Delete));
  EXPECT_EQ(clip->visible().size(), count - 1);
  // On an empty history Delete and Ctrl+P are not consumed, unlike Return, which is.
  fill({});
  EXPECT_FALSE(press(Qt::Key_Delete)) << "nothing to remove";
  EXPECT_FALSE(press(Qt::Key_P, Qt::ControlModifier, "p"));
}

TEST_F(ClipKeys, BracketsCycleTheSpacesByKeyPosition) {
  fillThree();
  // Spaces: all, pinned, folder f1, tag t1.
  const ClipFilter tag{ClipFilter::tag, "t1"};
  // Starts on the last space with both filters set, to show in one press that stepping wraps
  // (index 3 to 0) and drops the filters.
  clip->filter.set(tag);
  clip->kinds.set({"text"});
  clip->app.set(QStringLiteral("Нотатки"));
  EXPECT_TRUE(press(Qt::Key_BracketRight, Qt::ControlModifier, "]"));
  EXPECT_EQ(clip->filter(), ClipFilter{}) << "wraps to the first";
  EXPECT_TRUE(clip->kinds().isEmpty());
  EXPECT_FALSE(clip->app().has_value());
  EXPECT_TRUE(press(Qt::Key_BracketLeft, Qt::ControlModifier, "["));
  EXPECT_EQ(clip->filter(), tag) << "wraps to the last";

  // Under the Ukrainian layout the same keys give "ї" and "х": their
  // position still counts (X keycodes 35 and 34).
  EXPECT_TRUE(press(0x457, Qt::ControlModifier, "ї", 35));
  EXPECT_EQ(clip->filter(), ClipFilter{});
  // Neither 0x457 nor 0x445 is a bracket's key code, so these presses can match by scan code
  // alone.
  EXPECT_TRUE(press(0x445, Qt::ControlModifier, "х", 34));
  EXPECT_EQ(clip->filter(), tag);

  // No folder "gone" is stored, so there is no position to step from; the step lands on the first
  // space and, unlike a normal one, keeps the kinds.
  clip->filter.set({ClipFilter::folder, "gone"});
  clip->kinds.set({"text"});
  clipStep(*clip, 1);
  EXPECT_EQ(clip->filter(), ClipFilter{}) << "a space not in the sidebar gives way to the history";
  EXPECT_EQ(clip->kinds(), QSet<QString>{"text"}) << "and the filters stay";
}

TEST_F(ClipKeys, NamingModeLetsOnlyEscapeThrough) {
  fillThree();
  clip->adding.set(QStringLiteral("tag"));
  clip->newName.set(QStringLiteral("Нова — назва"));
  clip->assignTo = QStringLiteral("a");
  // While a name is being typed these keys belong to its field. The empty board below confirms
  // that Return did not copy the selected card.
  EXPECT_FALSE(press(Qt::Key_Return));
  EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_FALSE(press(Qt::Key_A, Qt::NoModifier, "a"));
  EXPECT_EQ(onBoard(), "");
  // A single Escape drops the mode, the typed name and the entry it was meant for, and goes no
  // further: the panel is not asked to hide.
  EXPECT_TRUE(press(Qt::Key_Escape));
  EXPECT_FALSE(clip->adding().has_value());
  EXPECT_EQ(clip->newName(), "");
  EXPECT_FALSE(clip->assignTo.has_value());
  EXPECT_EQ(hides, 0);
}

}  // namespace
}  // namespace nork
