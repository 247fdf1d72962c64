// The meeting chat panel against a slow AI stand-in: the hint and the input
// row's rules, the send guard while an answer is awaited, answers landing in
// their own meeting, clearing, closing, the line actions and the scrolling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ai/meeting_chat.h"
#include "core/constants.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model_chat.h"
#include "model_fixture.h"
#include "standin.h"
#include "ui/kit/chips.h"
#include "ui/kit/look.h"
#include "ui/meeting/chat_view.h"

namespace nork::test {
namespace {

const QString kStemA = "2025-03-07 10-00 — Бюджет";
const QString kStemB = "2025-03-07 11-00 — Люди";

// An answer held until the test opens the gate "answer".
QJsonObject slow(const QString& out) {
  return StandIn::gated("answer", StandIn::step(out));
}

class ChatViewTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    tool = std::make_unique<StandIn>(StandIn::install(g().claude, {slow("Бюджет — 120 тисяч.")}));
    a = transcriber.transcript(kStemA, "[00:00:05] Петро: бюджет 120 тисяч.\n");
    b = transcriber.transcript(kStemB, "[00:00:01] Про людей.\n");
    m->items.set({a, b});
  }

  std::unique_ptr<ChatView> panel(const QString& t) {
    auto view = std::make_unique<ChatView>(*m, t);
    view->resize(int(chatWidth), 700);
    view->show();
    QCoreApplication::processEvents();
    return view;
  }

  static void type(ChatView& view, const QString& text) {
    // As typed: the field's text changes (key clicks take ASCII only).
    view.field()->clear();
    view.field()->insert(text);
  }

  QList<ChatLine> onDisk(const QString& t) const {
    return decodeChatLines(bytesOf(chatFile(t)).value_or("")).value_or(QList<ChatLine>{});
  }

  // The calls whose input holds `text`. A job an earlier test in the same
  // process left queued may still reach this test's stand-in; the counts
  // here are of this test's own questions.
  QList<StandInCall> callsWith(const QString& text) const {
    QList<StandInCall> out;
    for (const StandInCall& call : tool->calls())
      if (QString::fromUtf8(call.stdinData).contains(text)) out << call;
    return out;
  }

  std::unique_ptr<StandIn> tool;
  QString a, b;
};

TEST_F(ChatViewTest, EmptyChatAndBlankText) {
  auto view = panel(a);
  EXPECT_TRUE(view->hint()->isVisible());
  EXPECT_EQ(static_cast<QLabel*>(view->hint())->text(),
            "Запитайте що завгодно по цій зустрічі: порахувати, знайти, хто що сказав, скласти задачі.");
  EXPECT_FALSE(view->clearButton()->isVisible());
  EXPECT_FALSE(view->thinking()->isVisible());
  EXPECT_FALSE(view->taskButton()->isVisible());
  EXPECT_FALSE(view->importantButton()->isVisible());
  EXPECT_TRUE(view->sendButton()->isVisible());
  EXPECT_EQ(view->field()->placeholderText(), "Напишіть питання по зустрічі…");
  EXPECT_TRUE(view->bubbles().isEmpty());

  // A single space counts as typed text: the two actions show.
  type(*view, " ");
  EXPECT_TRUE(view->taskButton()->isVisible());
  EXPECT_TRUE(view->importantButton()->isVisible());
  // "Задача" with a blank text starts no job and leaves the text.
  view->taskButton()->click();
  EXPECT_TRUE(m->formingItems().isEmpty());
  EXPECT_EQ(view->field()->text(), " ");
  // Sending it empties the field and adds nothing.
  view->sendButton()->click();
  EXPECT_EQ(view->field()->text(), "");
  EXPECT_FALSE(view->taskButton()->isVisible());
  EXPECT_TRUE(m->asking().isEmpty()) << "a question starts at once, or not at all";
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(chatFile(a)));
  EXPECT_TRUE(view->hint()->isVisible());
}

// While an answer is awaited "Надіслати" is dimmed and does nothing, and the
// text typed meanwhile stays in the field.
TEST_F(ChatViewTest, BusyKeepsTheText) {
  auto view = panel(a);
  type(*view, "Який бюджет?");
  QTest::keyClick(view->field(), Qt::Key_Return);
  EXPECT_EQ(view->field()->text(), "");
  ASSERT_TRUE(view->busy());
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->thinking()->isVisible());
  EXPECT_DOUBLE_EQ(view->sendOpacity(), 0.5);
  ASSERT_EQ(view->bubbles().size(), 1);
  EXPECT_FALSE(view->hint()->isVisible());

  type(*view, "А люди?");
  view->sendButton()->click();
  QTest::keyClick(view->field(), Qt::Key_Return);
  EXPECT_EQ(view->field()->text(), "А люди?");
  EXPECT_TRUE(view->sendButton()->isEnabled());

  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->busy(); }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(callsWith("Який бюджет?").size(), 1);
  EXPECT_EQ(callsWith("А люди?").size(), 0) << "a question sent while busy";
  EXPECT_FALSE(view->thinking()->isVisible());
  EXPECT_DOUBLE_EQ(view->sendOpacity(), 1.0);
  ASSERT_EQ(view->bubbles().size(), 2);
  EXPECT_TRUE(view->clearButton()->isVisible());
  const QList<ChatLine> lines = onDisk(a);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].mine);
  EXPECT_EQ(lines[0].text, "Який бюджет?");
  EXPECT_FALSE(lines[1].mine);
  EXPECT_EQ(lines[1].text, "Бюджет — 120 тисяч.");
  // The answer carries its two actions; the question does not.
  QStringList answerButtons;
  for (auto* button : view->bubbles()[1]->findChildren<QAbstractButton*>()) answerButtons << button->text();
  EXPECT_EQ(answerButtons, QStringList({"→ Задача", "→ Важливо"}));
  EXPECT_TRUE(view->bubbles()[0]->findChildren<QAbstractButton*>().isEmpty());
  // The user's text shows as it was written.
  type(*view, "");
  m->chats.update([&](ChatMap& chats) { chats[a] << ChatLine(true, "<b>не жирний</b>"); });
  QCoreApplication::processEvents();
  bool verbatim = false;
  for (auto* label : view->bubbles().last()->findChildren<QLabel*>())
    verbatim |= label->text() == "<b>не жирний</b>" && label->textFormat() == Qt::PlainText;
  EXPECT_TRUE(verbatim);
}

// An answer that comes after the person moved on lands in its own meeting.
TEST_F(ChatViewTest, LateAnswerLandsInItsMeeting) {
  auto first = panel(a);
  type(*first, "Що з бюджетом?");
  first->sendButton()->click();
  ASSERT_TRUE(first->busy());
  first.reset();  // another meeting opens: the panel is made anew for it

  auto second = panel(b);
  EXPECT_FALSE(second->busy());
  EXPECT_FALSE(second->thinking()->isVisible());
  EXPECT_TRUE(second->hint()->isVisible());

  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->asking().isEmpty(); }, 30000));
  QCoreApplication::processEvents();
  const QList<ChatLine> lines = onDisk(a);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1].text, "Бюджет — 120 тисяч.");
  EXPECT_TRUE(onDisk(b).isEmpty());
  EXPECT_TRUE(second->bubbles().isEmpty());
  EXPECT_TRUE(second->hint()->isVisible());

  // Opening the first chat again shows the answer and an empty field.
  auto again = panel(a);
  EXPECT_EQ(again->bubbles().size(), 2);
  EXPECT_EQ(again->field()->text(), "");
}

TEST_F(ChatViewTest, ClearAndClose) {
  saveChat(*m, a, {ChatLine(true, "Питання"), ChatLine(false, "Відповідь")});
  m->chatOpen.set(true);
  auto view = panel(a);
  ASSERT_EQ(view->bubbles().size(), 2);
  ASSERT_TRUE(view->clearButton()->isVisible());
  EXPECT_EQ(view->clearButton()->text(), "Очистити");
  view->clearButton()->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(bytesOf(chatFile(a)), "[]");
  EXPECT_TRUE(view->bubbles().isEmpty());
  EXPECT_TRUE(view->hint()->isVisible());
  EXPECT_FALSE(view->clearButton()->isVisible());
  EXPECT_TRUE(dialogs.log.isEmpty());  // no question first

  EXPECT_EQ(view->closeButton()->text(), "✕");
  view->closeButton()->click();
  EXPECT_FALSE(m->chatOpen());
}

// "→ Задача" under an answer and "Важливо" in the input row start the item
// job with the text and the source "chat"; the typed text stays.
TEST_F(ChatViewTest, LineActionsFormItems) {
  saveChat(*m, a, {ChatLine(true, "Хто що робить?"), ChatLine(false, "Петро рахує кошторис.")});
  auto view = panel(a);
  tool->setSteps({StandIn::step(R"({"title":"Порахувати кошторис","who":"Петро"})")});
  tool->clearCalls();
  QAbstractButton* toTask = nullptr;
  for (auto* button : view->bubbles()[1]->findChildren<QAbstractButton*>())
    if (button->text() == "→ Задача") toTask = button;
  ASSERT_NE(toTask, nullptr);
  toTask->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return m->formingItems().isEmpty() && m->itemsOf(a).size() == 1; }, 30000));
  ASSERT_EQ(callsWith("Петро рахує кошторис.").size(), 1);
  MeetItem item = m->itemsOf(a).at(0);
  EXPECT_EQ(item.kind, "task");
  EXPECT_EQ(item.source, "chat");
  EXPECT_EQ(item.title, "Порахувати кошторис");

  tool->setSteps({StandIn::step(R"({"title":"Кошторис до п'ятниці"})")});
  type(*view, "кошторис до п'ятниці");
  view->importantButton()->click();
  EXPECT_EQ(view->field()->text(), "кошторис до п'ятниці");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return m->formingItems().isEmpty() && m->itemsOf(a).size() == 2; }, 30000));
  item = m->itemsOf(a).at(1);
  EXPECT_EQ(item.kind, "important");
  EXPECT_EQ(item.source, "chat");
  EXPECT_EQ(view->field()->text(), "кошторис до п'ятниці");
}

// One word of 5,000 letters in a question and in an answer: it breaks inside
// the column instead of widening the chat past its panel, and the question
// after it stays in view.
TEST_F(ChatViewTest, AWordLongerThanTheColumnWrapsInsideIt) {
  const QString word = QString("Кошторисбюджетнаквартал").repeated(218).left(5000);
  saveChat(*m, a,
           {ChatLine(true, "Що це: " + word + "?"), ChatLine(false, "Це **слово** " + word + " і все."),
            ChatLine(true, "Хто відповідає за звіт?")});
  auto view = panel(a);
  QWidget* viewport = view->scroll()->viewport();
  QWidget* list = view->scroll()->widget();
  QCoreApplication::processEvents();
  const int column = viewport->width();
  ASSERT_GT(column, 300);
  EXPECT_LE(list->width(), column);
  const QList<QWidget*> bubbles = view->bubbles();
  ASSERT_EQ(bubbles.size(), 3);
  for (QWidget* bubble : bubbles) {
    const QRect at(bubble->mapTo(list, QPoint()), bubble->size());
    EXPECT_GE(at.left(), 0);
    EXPECT_LE(at.right(), column - 1);
  }
  // Wrapped: the long lines are many lines high.
  EXPECT_GT(bubbles[0]->height(), 40 * view->fontMetrics().height());
  EXPECT_GT(bubbles[1]->height(), 40 * view->fontMetrics().height());

  // The whole conversation drawn: right of the column's margin nothing but
  // the panel, from the first line to the last.
  const QImage shot = list->grab().toImage();
  EXPECT_LE(shot.width(), column * shot.devicePixelRatio());
  const int strip = int(12 * shot.devicePixelRatio());
  const QRgb empty = shot.pixel(shot.width() - 1, 0);
  int painted = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = shot.width() - strip; x < shot.width(); ++x)
      if (shot.pixel(x, y) != empty) ++painted;
  EXPECT_EQ(painted, 0);
  // And the words are there, on the left of the strip.
  int inked = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width() - strip; x += 2)
      if (shot.pixel(x, y) != empty) ++inked;
  EXPECT_GT(inked, 1000);
}

// The last line's top edge comes to the top: first the question, then the
// answer, so a long answer is read from its beginning.
TEST_F(ChatViewTest, ScrollsToTheLastLinesTop) {
  QList<ChatLine> lines;
  for (int i = 0; i < 12; ++i) {
    lines << ChatLine(true, QString("Питання %1").arg(i));
    lines << ChatLine(false, QString("Відповідь %1\n\nще рядок\n\nі ще один").arg(i));
  }
  saveChat(*m, a, lines);
  auto view = panel(a);
  QScrollBar* bar = view->scroll()->verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 5000));
  const auto top = [&] { return std::min(view->bubbles().last()->y(), bar->maximum()); };
  EXPECT_EQ(bar->value(), top());

  lines << ChatLine(true, "Нове питання");
  lines << ChatLine(false, QString("Довга відповідь\n").repeated(60));
  saveChat(*m, a, lines);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == top(); }, 5000));
  EXPECT_LT(bar->value(), bar->maximum());  // the answer's beginning, not its end

  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    saveChat(
        *m, a,
        {ChatLine(true, "Який бюджет на квартал?"),
         ChatLine(false, "Бюджет на квартал — **120 тисяч**.\n\n- Петро рахує кошторис\n- Олена готує звіт"),
         ChatLine(true, "Хто відповідає за звіт?")});
    m->asking.update([&](TextSet& s) { s.insert(a); });
    setLook(*qApp);
    QWidget frame;  // the pane's white under the panel
    frame.resize(int(chatWidth), 700);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    ChatView* shown = view.release();
    shown->setParent(&frame);
    shown->setGeometry(frame.rect());
    frame.show();
    shown->show();
    shown->field()->insert("Скільки людей?");
    QTest::qWait(400);
    frame.grab().save(dir + "/chat_panel.png");
    m->asking.update([&](TextSet& s) { s.remove(a); });
  }
}

}  // namespace
}  // namespace nork::test
