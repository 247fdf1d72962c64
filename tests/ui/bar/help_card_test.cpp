// The keys panel's card on its own, shown offscreen: what each click on it
// says, by the binding's index where it has one, and the rows that only tell
// saying nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "ui/bar/help_card.h"

namespace nork {
namespace {

// Every signal of a card as one line, in the order they came.
struct Heard {
  // The lambdas keep this and no receiver object is given to disconnect them, so a Heard must stay
  // where it was built and outlive the last signal of its card.
  explicit Heard(HelpCard& card) {
    QObject::connect(&card, &HelpCard::keyClicked, [this](int i) { lines << QString("key %1").arg(i); });
    QObject::connect(&card, &HelpCard::descClicked, [this](int i) { lines << QString("desc %1").arg(i); });
    QObject::connect(&card, &HelpCard::removeClicked,
                     [this](int i) { lines << QString("remove %1").arg(i); });
    // The bool goes through arg as a number: "add 0" for the keyboard, "add 1" for the mouse.
    QObject::connect(&card, &HelpCard::addClicked,
                     [this](bool mouse) { lines << QString("add %1").arg(mouse); });
    QObject::connect(&card, &HelpCard::hotKeyClicked, [this] { lines << "hot key"; });
    QObject::connect(&card, &HelpCard::tourClicked, [this] { lines << "tour"; });
    QObject::connect(&card, &HelpCard::foldClicked, [this] { lines << "fold"; });
  }
  QStringList lines;
};

// The third value is the binding's index, the fourth marks a hot key, and "Esc" has neither. The
// indexes 0, 3 and 5 leave gaps, so a card that sent a row's position instead would be caught: the
// second row must say 3, not 1.
const HelpCols cols{
    {{"Ctrl+Super", "диктування + Enter", 0, std::nullopt},
     {"Правий Alt", "команда над виділеним", 3, std::nullopt},
     {"Alt+Super+4", "скрін області", std::nullopt, QString("set")},
     {"Esc", "скасувати", std::nullopt, std::nullopt}},
    {{"Нижня бічна", "диктування · затисни", 5, std::nullopt}},
};

TEST(HelpCard, EachClickSaysWhatWasClicked) {
  struct Case {
    const char* name;
    const char* column;  // where to look; the card itself when empty
    const char* button;
    // Counts from zero among the buttons of that name inside the column, not among its rows.
    // Crosses belong to bindings only, so "helpDel" 1 is the second binding's.
    int nth;
    QStringList said;
  };
  const QList<Case> cases{
      {"a binding's key cap", "helpKeyboard", "helpKey", 1, {"key 3"}},
      {"a mouse binding's key cap", "helpMouse", "helpKey", 0, {"key 5"}},
      {"a hot key's cap", "helpKeyboard", "helpKey", 2, {"hot key"}},
      {"a row that only tells", "helpKeyboard", "helpKey", 3, {}},
      {"a binding's description", "helpKeyboard", "helpDesc", 0, {"desc 0"}},
      {"a hot key's description", "helpKeyboard", "helpDesc", 2, {}},
      {"a binding's cross", "helpKeyboard", "helpDel", 1, {"remove 3"}},
      {"the mouse binding's cross", "helpMouse", "helpDel", 0, {"remove 5"}},
      {"adding a key", "helpKeyboard", "helpAdd", 0, {"add 0"}},
      {"adding a mouse button", "helpMouse", "helpAdd", 0, {"add 1"}},
      {"the tour", "", "helpTour", 0, {"tour"}},
      {"the fold", "", "helpFold", 0, {"fold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new card and listener for each case keep an earlier click out of the lines compared below.
    HelpCard card(cols);
    Heard heard(card);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Tests the first character, so "" picks the card itself.
    QWidget* in = *c.column ? card.findChild<QWidget*>(c.column) : &card;
    ASSERT_NE(in, nullptr);
    const QList<QAbstractButton*> buttons = in->findChildren<QAbstractButton*>(c.button);
    // Must come before the indexing; a failure here ends the whole test, later cases included.
    ASSERT_GT(buttons.size(), c.nth);
    QAbstractButton* b = buttons[c.nth];
    ASSERT_TRUE(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    // The whole list is compared, so a second signal from one click fails too, and an empty list
    // demands silence.
    EXPECT_EQ(heard.lines, c.said);
  }
}

TEST(HelpCard, RowsShowTheirKeysAndTheirTips) {
  HelpCard card(cols);
  EXPECT_EQ(card.objectName(), "helpView");
  const QList<QAbstractButton*> caps = card.findChildren<QAbstractButton*>("helpKey");
  QStringList keys, tips;
  // Both lists grow in the same pass, so a cap's text and its tip share an index.
  for (QAbstractButton* cap : caps) keys << cap->text(), tips << cap->toolTip();
  EXPECT_EQ(keys, QStringList({"Ctrl+Super", "Правий Alt", "Alt+Super+4", "Esc", "Нижня бічна"}));
  EXPECT_EQ(tips, QStringList({"Клікніть — інша клавіша", "Клікніть — інша клавіша",
                               "Змінити в Налаштуваннях", "", "Клікніть — інша клавіша"}));
  // Only the bindings can be removed, and their descriptions changed.
  EXPECT_EQ(card.findChildren<QAbstractButton*>("helpDel").size(), 3);
  // Holds both ways: an enabled description without this tip fails, and so does a disabled one
  // that has it.
  for (QAbstractButton* desc : card.findChildren<QAbstractButton*>("helpDesc"))
    EXPECT_EQ(desc->isEnabled(), desc->toolTip() == "Клікніть — інша дія") << desc->text().toStdString();
  QStringList labels;
  for (QLabel* l : card.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("КЛАВІАТУРА · затисни й говори"));
  EXPECT_TRUE(labels.contains("МИШКА · натисни раз або затисни"));
}

}  // namespace
}  // namespace nork
