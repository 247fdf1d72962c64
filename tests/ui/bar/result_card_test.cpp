// The AI result card offscreen over a stand-in AI tool: revisions and the
// versions they leave, revisions that fail or are refused, a second show,
// copy, insert with its focus hand-over and delayed paste, the card's keys,
// and the controller's side of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

#include "core/globals.h"
#include "flow/edit_styles.h"
#include "flow/flow_cfg.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "record_printers.h"
#include "standin.h"
#include "temp_home.h"
#include "typed_keys.h"
#include "ui/bar/flow.h"
#include "ui/bar/flow_panel.h"
#include "ui/bar/result_card.h"

namespace nork {
namespace {

using test::StandIn;

// Stands in for the desktop during an insertion. It reports no front window and refuses key
// presses, and its press methods do nothing, so activate is the one call that leaves a trace. A
// test reads that trace to see which window was handed the focus.
class RecordingDesk : public PasteDesk {
 public:
  std::optional<PasteWindow> front() const override { return std::nullopt; }
  void activate(const PasteWindow& window) override { activated << window.window; }
  bool canPress() const override { return false; }
  void pressPaste() override {}
  void pressTerminalPaste() override {}
  void pressCopy() override {}
  void pressReturn() override {}

  QList<quint32> activated;
};

const QString shownText = QStringLiteral("Привіт, команді — зустріч о 10:00 у «Переговорній №2».");

class ResultCard : public ::testing::Test {
 protected:
  // The members, card included, are already built when this runs, so the callbacks are put on the
  // finished card. The globals must be installed before tool(), which reads the tool's path from
  // them.
  void SetUp() override {
    home.installGlobals();
    card.flash = [this](const QString& text, double seconds) { toasts << qMakePair(text, seconds); };
    card.paste = [this](const QString& text) { pasted << text; };
  }

  StandIn tool(const QJsonArray& steps) { return StandIn::install(globals().claude, steps); }
  // Waits until the revision that runs has been applied.
  bool settled() {
    // Runs the event loop until the card is idle, and gives false after 20 s. A card that is not
    // busy gives true at once, so this cannot be used to wait for a revision the card has already
    // let go of.
    return QTest::qWaitFor([this] { return !card.busy(); }, 20000);
  }
  AICardView& view() { return *card.panel->findChild<AICardView*>(); }
  // Typed at the end of the editor, as a user would.
  void type(const QString& more) {
    // insertPlainText writes at the cursor, so without this move the text would land wherever the
    // cursor happened to stand.
    view().editor()->moveCursor(QTextCursor::End);
    view().editor()->insertPlainText(more);
  }
  QAbstractButton* button(const QString& text) {
    // Compares the whole caption, so "Вставити" does not match "Вставити й надіслати". Hidden
    // buttons are found too, which is why the tests ask for visibility separately; null means that
    // no button has the caption.
    for (auto* b : card.panel->findChildren<QAbstractButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  bool shows(const QString& text) {
    // isVisibleTo asks whether the label would be seen if the panel were shown, so the answer does
    // not depend on the panel itself being on the screen.
    for (auto* l : card.panel->findChildren<QLabel*>())
      if (l->text() == text && l->isVisibleTo(card.panel)) return true;
    return false;
  }

  test::TempHome home;
  test::ManualAfter clock;
  RecordingDesk desk;
  // Must stay below clock and desk: members are built in the order of declaration and card takes
  // both, and in destruction card goes before them.
  AICard card{desk, clock.after()};
  QList<QPair<QString, double>> toasts;
  QStringList pasted;
};

TEST_F(ResultCard, RevisionsStackUpAndUndoStepsBack) {
  StandIn claude =
      tool({StandIn::step("Зустріч о 10:00.\n"), StandIn::step("Шановні колеги, зустріч о 10:00.")});
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  ASSERT_TRUE(card.open());
  EXPECT_FALSE(button("↶ Назад")->isVisibleTo(card.panel));

  QTest::mouseClick(button("Коротше"), Qt::LeftButton);
  // The first answer has to be applied before the next click, because a request made while the
  // card is busy is dropped.
  ASSERT_TRUE(settled());
  QTest::mouseClick(button("Професійніше"), Qt::LeftButton);
  ASSERT_TRUE(settled());
  EXPECT_EQ(card.text(), "Шановні колеги, зустріч о 10:00.");
  EXPECT_EQ(view().editor()->toPlainText(), card.text());
  // Versions are kept oldest first: the shown text, then the first answer. The tool printed that
  // answer with a line break at its end, and the version is stored without it.
  EXPECT_EQ(card.prev(), QStringList({shownText, "Зустріч о 10:00."}));
  EXPECT_TRUE(toasts.isEmpty());

  // Each request carries the text as it stood, and the button's instruction.
  const auto calls = claude.calls();
  ASSERT_EQ(calls.size(), 2);
  // The text to revise is not among the arguments; it goes in on standard input together with the
  // instruction, as the next two checks show.
  EXPECT_EQ(calls[0].argv,
            (QStringList{"-p", flowRevise, "--tools", "", "--no-session-persistence", "--model", "haiku"}));
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData), flowReviseInput("Зроби коротше, лише суть", shownText));
  EXPECT_EQ(QString::fromUtf8(calls[1].stdinData), flowReviseInput(PRO_PROMPT, "Зустріч о 10:00."));

  ASSERT_TRUE(button("↶ Назад")->isVisibleTo(card.panel));
  QTest::mouseClick(button("↶ Назад"), Qt::LeftButton);
  EXPECT_EQ(card.text(), "Зустріч о 10:00.");
  QTest::mouseClick(button("↶ Назад"), Qt::LeftButton);
  EXPECT_EQ(card.text(), shownText);
  EXPECT_EQ(view().editor()->toPlainText(), shownText);
  EXPECT_FALSE(button("↶ Назад")->isVisibleTo(card.panel));
  // With no versions left, undo must leave the text alone rather than empty it. The button is
  // hidden by now, so the method is called directly.
  card.undo();
  EXPECT_EQ(card.text(), shownText);
  EXPECT_TRUE(card.prev().isEmpty());
}

TEST_F(ResultCard, FailedRevisionKeepsTextAndVersions) {
  // One way for a revision to fail. A single expected outcome covers the three: same text, same
  // versions, one toast.
  struct Case {
    const char* name;
    std::optional<QJsonObject> step;  // none: no tool installed
  };
  const QList<Case> cases{
      {"no tool", std::nullopt},
      {"exit status 1", StandIn::step("Інший текст", 1)},
      {"prints only blanks", StandIn::step(" \n\t\n")},
  };
  for (const Case& c : cases) {
    // Takes away the tool of the round before, so a case without a step really runs with none.
    QFile::remove(globals().claude);
    if (c.step) tool({*c.step});
    card.show(shownText, "Nork AI · Команда", false, std::nullopt);
    // Text and versions are set to values that show() did not give, so a failure that restored the
    // shown text or cleared the versions would be noticed.
    card.text.set("Моя правка");
    card.prev.set({"раніше"});
    toasts.clear();
    card.revise("Дружніше");
    ASSERT_TRUE(settled()) << c.name;
    EXPECT_EQ(card.text(), "Моя правка") << c.name;
    EXPECT_EQ(card.prev(), QStringList{"раніше"}) << c.name;
    EXPECT_EQ(toasts, (QList<QPair<QString, double>>{{"Nork AI не відповів", 2.0}})) << c.name;
  }
}

TEST_F(ResultCard, RevisionWhileBusyOrEmptyIsIgnoredAndAnEditDuringItIsLost) {
  // The gated step holds its answer until openGate is called with the same name, which keeps the
  // card busy for as long as the test needs.
  StandIn claude = tool({StandIn::gated("відповідь", StandIn::step("Тепліший текст"))});
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  card.revise("");
  EXPECT_FALSE(card.busy());

  card.revise("Зроби тон дружнішим і теплішим");
  ASSERT_TRUE(card.busy());
  // Waits until the tool has recorded the request, so the typing below surely comes after the text
  // was sent.
  ASSERT_TRUE(claude.waitForCalls(1));
  EXPECT_TRUE(shows("думаю…"));
  EXPECT_FALSE(button("Коротше")->isEnabled());
  // The user types while the tool thinks, and asks again.
  type(" Дякую!");
  EXPECT_EQ(card.text(), shownText + " Дякую!");
  QTest::mouseClick(button("Коротше"), Qt::LeftButton);
  // The click above meets a disabled button; this call goes past the button and checks that
  // revise() itself refuses while busy. The count of one call below covers both.
  card.revise("Ширше");

  claude.openGate("відповідь");
  ASSERT_TRUE(settled());
  EXPECT_EQ(claude.calls().size(), 1);
  EXPECT_EQ(card.text(), "Тепліший текст");
  // The version kept is the text that was sent, without " Дякую!". Undo therefore brings back the
  // text from before the typing, and the typed words are in neither place.
  EXPECT_EQ(card.prev(), QStringList{shownText});
  EXPECT_FALSE(shows("думаю…"));
  EXPECT_TRUE(button("Коротше")->isEnabled());
}

TEST_F(ResultCard, SecondShowStartsAfreshAndDropsTheOldRevision) {
  StandIn claude =
      tool({StandIn::step("Перша правка"), StandIn::gated("пізно", StandIn::step("Запізніла правка"))});
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  card.revise("Коротше");
  ASSERT_TRUE(settled());
  card.revise("Ширше");
  // The second request must be running before the card is shown again; otherwise there would be no
  // late answer to drop.
  ASSERT_TRUE(claude.waitForCalls(2));

  card.show("Новий результат", "Nork AI · Команда", true, PasteWindow{42, 0, "kate"});
  EXPECT_TRUE(card.open());
  // The card is free at once, although the earlier tool is still held at its gate.
  EXPECT_FALSE(card.busy());
  EXPECT_TRUE(card.prev().isEmpty());
  EXPECT_EQ(view().editor()->toPlainText(), "Новий результат");
  EXPECT_TRUE(button("Вставити й надіслати"));
  EXPECT_FALSE(button("Вставити"));

  // The answer asked for the earlier text must not land on the new one.
  claude.openGate("пізно");
  // busy() is already false here, so settled() would return too early. The future tells when the
  // dropped revision has really ended, and only after that do the checks below prove anything.
  const QFuture<void> late = card.revising();
  ASSERT_TRUE(QTest::qWaitFor([&] { return late.isFinished(); }, 20000));
  EXPECT_EQ(card.text(), "Новий результат");
  EXPECT_TRUE(card.prev().isEmpty());
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ResultCard, CopyLeavesTheCardOpenAndTheTextOnTheClipboard) {
  // An older clipboard text makes sure that the check below sees what the click put there.
  QGuiApplication::clipboard()->setText("старе");
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  type("!");
  QTest::mouseClick(button("Копіювати"), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shownText + "!");
  EXPECT_TRUE(card.open());
  EXPECT_EQ(toasts, (QList<QPair<QString, double>>{{"Скопійовано", 1.5}}));
  EXPECT_TRUE(pasted.isEmpty());
}

TEST_F(ResultCard, InsertHandsTheFocusBackThenPastesAfterAPause) {
  card.show(shownText, "Nork AI · Команда", false, PasteWindow{0x2a00007, 4242, "org.kde.kate"});
  type(" Ок.");
  QTest::mouseClick(button("Вставити"), Qt::LeftButton);
  EXPECT_FALSE(card.open());
  // The clock has not moved yet: the window is activated within the click itself, and the paste
  // alone is delayed.
  EXPECT_EQ(desk.activated, QList<quint32>{0x2a00007});
  // Typing after the click does not change what goes in.
  card.text.set("інше");
  // The pause is 0.3 s: at 0.29 nothing may have been pasted, at 0.3 the text must be there. The
  // window uses this time to take the focus.
  clock.runUntil(0.29);
  EXPECT_TRUE(pasted.isEmpty());
  clock.runUntil(0.3);
  EXPECT_EQ(pasted, QStringList{shownText + " Ок."});

  // With no window to return to, the text goes wherever the focus is.
  card.show("Без цілі", "Nork AI · Команда", false, std::nullopt);
  card.insert();
  // runUntil takes a point in time, not a length. The clock stands at 0.3, so the second paste
  // falls due at 0.6 and 1 is well past it.
  clock.runUntil(1);
  // Still the one activation from the first insertion: without a target window the desk is not
  // asked to activate anything.
  EXPECT_EQ(desk.activated.size(), 1);
  EXPECT_EQ(pasted.last(), "Без цілі");
}

TEST_F(ResultCard, EscapeClosesAndCtrlEnterInsertsFromTheEditor) {
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  // Keys reach the card's shortcuts once it has the keyboard.
  ASSERT_TRUE(QTest::qWaitFor([this] { return card.focused(); }));
  QTest::keyClick(view().editor(), Qt::Key_Escape);
  EXPECT_FALSE(card.open());
  EXPECT_EQ(card.text(), shownText);  // the state outlives the hiding

  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([this] { return card.focused(); }));
  QTest::keyClick(view().editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(card.open());
  clock.runUntil(0.3);
  EXPECT_EQ(pasted, QStringList{shownText});
  EXPECT_EQ(view().editor()->toPlainText(), shownText);  // no line break typed

  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  QTest::mouseClick(card.panel->findChild<QAbstractButton*>("cardClose"), Qt::LeftButton);
  EXPECT_FALSE(card.open());
}

// What a user presses in the shown card's editor, as real keys: each key acts
// once, and what must stay the same does.
TEST_F(ResultCard, KeysInTheShownCardActOnceAndOnlyAsTheyShould) {
  // One key press and the state it must leave. The text is checked after closing keys too, since
  // the card keeps it while hidden.
  struct Row {
    const char* what;
    std::function<void(QWidget*)> press;
    bool open;     // the card after the key
    int pastes;    // insertions handed over
    QString text;  // the card's text after the key
  };
  const QList<Row> rows{
      {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false, 0, shownText},
      {"Ctrl+Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier); }, false, 1,
       shownText},
      {"Ctrl+Enter on the keypad",
       [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier); }, false,
       1, shownText},
      {"Return alone breaks the line", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, true, 0,
       shownText + "\n"},
      {"typing", [](QWidget* w) { test::typeText(w, " Ок"); }, true, 0, shownText + " Ок"},
      {"Ctrl+A then Delete empties it",
       [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(w, Qt::Key_Delete);
       },
       true, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one card, so pastes from the row before would spoil this row's count.
    pasted.clear();
    // As on a desktop, the keyboard has gone to another window since the card
    // last hid.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    card.show(shownText, "Nork AI · Команда", false, std::nullopt);
    QPlainTextEdit* editor = view().editor();
    // The window can count as active before the application has handed the
    // keyboard to its widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.focused() && QApplication::focusWidget() == editor; }));
    // Return and typed text go in at the cursor; from the end they give exactly shownText plus the
    // addition that the row expects.
    editor->moveCursor(QTextCursor::End);
    row.press(editor);
    // A full second runs past the 0.3 s pause, so a second insertion caused by the same key would
    // also have arrived and been counted.
    clock.runUntil(clock.now() + 1);
    EXPECT_EQ(card.open(), row.open);
    EXPECT_EQ(pasted.size(), row.pastes);
    if (row.pastes > 0) {
      EXPECT_EQ(pasted.first(), row.text);
    }
    EXPECT_EQ(card.text(), row.text);
    if (card.open()) card.close();
  }
}

TEST_F(ResultCard, LooksAsDrawn) {
  card.show(shownText, "Nork AI · Команда", false, std::nullopt);
  const QList<AICardRevision>& quick = aiCardRevisions();
  QStringList labels;
  for (const AICardRevision& r : quick) labels << r.label;
  EXPECT_EQ(labels, QStringList({"Коротше", "Чіткіше", "Ширше", "Дружніше", "Професійніше"}));
  EXPECT_EQ(quick.last().instruction, PRO_PROMPT);
  for (const QString& label : labels) EXPECT_TRUE(button(label)) << qPrintable(label);
  // The card is 468 wide and the editor's frame 440, which leaves 28 for both sides together.
  EXPECT_EQ(view().width(), 468);
  EXPECT_EQ(view().editor()->parentWidget()->size(), QSize(440, 170));
  EXPECT_TRUE(shows("Nork AI · Команда"));
  EXPECT_FALSE(shows("думаю…"));
  EXPECT_EQ(card.panel->findChild<QAbstractButton*>("cardClose")->toolTip(), "Закрити (Esc)");
  // Every row fits in the card.
  for (auto* b : card.panel->findChildren<QAbstractButton*>()) {
    // A hidden button, such as undo on a card with no versions, has no place in the rows to check.
    if (!b->isVisibleTo(card.panel)) continue;
    // Buttons may sit in nested widgets, so the corner is mapped to the card's view before it is
    // compared with the view's rectangle.
    const QRect at(b->mapTo(&view(), QPoint()), b->size());
    EXPECT_TRUE(view().rect().contains(at)) << qPrintable(b->text());
  }
}

// For tests that go through Flow, the bar's controller, instead of a bare card. Each test builds
// its own Flow after the globals are installed and calls makePanel before it shows the card.
class FlowCard : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }

  test::TempHome home;
  test::ManualAfter clock;
};

TEST_F(FlowCard, ShowsBesideTheBarWithTheKeyboardAndOrdersOut) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  EXPECT_FALSE(flow.cardShown());
  EXPECT_FALSE(flow.cardFocused());
  flow.cardOrderOut();  // nothing to hide yet

  flow.cardShow(shownText, "Nork AI · Команда", false, std::nullopt);
  ASSERT_TRUE(flow.cardShown());
  ASSERT_TRUE(QTest::qWaitFor([&] { return flow.cardFocused(); }));
  const QRect card = flow.card().panel->geometry();
  EXPECT_EQ(card.width(), 468);
  // Beside the bar on its left edge, not over it.
  EXPECT_FALSE(card.intersects(flow.panel()->geometry()));
  // QRect::right() is left + width - 1. For a bar at 0 that is 100 wide it is 99, so a card
  // starting at 99 would pass here; the intersects check above is what rules out such an overlap.
  EXPECT_GE(card.left(), flow.panel()->geometry().right());

  // Another window takes the keyboard: the card is still shown, not focused.
  QWidget other;
  other.show();
  other.activateWindow();
  // The loss of the keyboard arrives as an event, so it is waited for and not read straight after
  // activateWindow.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !flow.cardFocused(); }));
  EXPECT_TRUE(flow.cardShown());

  flow.cardOrderOut();
  EXPECT_FALSE(flow.cardShown());
  EXPECT_EQ(flow.card().text(), shownText);
}

TEST_F(FlowCard, RevisionFailureToastsBesideTheBar) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  flow.cardShow(shownText, "Nork AI · Команда", false, std::nullopt);
  flow.cardRevise("Коротше");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !flow.card().busy(); }, 20000));
  EXPECT_EQ(flow.bar().tip(), "Nork AI не відповів");
  EXPECT_EQ(flow.card().text(), shownText);
}

}  // namespace
}  // namespace nork
