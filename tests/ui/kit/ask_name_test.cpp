/*
 * Drives the real name dialog from inside its own modal loop and checks what askName makes of the
 * answers. A timer polls for the active modal dialog, hands it with its line edit to the test's
 * callback, and askName returns once the callback has closed the dialog. The callback must
 * therefore close it, or the call would not come back. The last test goes through scripted answers
 * instead and expects the same trimming, with a blank answer counting as none.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/dialogs.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "ui/kit/qt_dialogs.h"

namespace {

// Runs `act` on the dialog once it is shown, then lets askName return.
std::optional<QString> answerDialog(const QString& message, const QString& value,
                                    const std::function<void(QDialog&, QLineEdit&)>& act) {
  bool acted = false;
  QTimer poll;
  poll.setInterval(10);
  // askName blocks until the dialog closes, so the timer has to be running before the call; it
  // fires from the dialog's own event loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The callback runs once, even if the dialog is still active at a later tick.
    if (!dialog || acted) return;
    acted = true;
    act(*dialog, *dialog->findChild<QLineEdit*>());
  });
  poll.start();
  nork::QtDialogs real;
  const nork::Dialogs* previous = nork::installDialogs(&real);
  const std::optional<QString> answer = nork::askName(message, value);
  // Puts the earlier dialogs back before `real` goes out of scope, so that no pointer to a local
  // object stays installed.
  nork::installDialogs(const_cast<nork::Dialogs*>(previous));
  return answer;
}

TEST(AskName, TheDialogShowsTheMessageAndAFocusedFieldAndSavesOnReturn) {
  QString label;
  QSize fieldSize;
  bool focused = false;
  QString shownValue;
  const auto answer = answerDialog("Нова папка", "стара", [&](QDialog& dialog, QLineEdit& field) {
    label = dialog.findChild<QLabel*>()->text();
    fieldSize = field.size();
    focused = dialog.focusWidget() == &field;
    shownValue = field.text();
    // Padded on purpose: the answer below comes back without the spaces.
    field.setText("  Нова папка  ");
    QTest::keyClick(&field, Qt::Key_Return);
  });
  EXPECT_EQ(label, "Нова папка");
  EXPECT_EQ(fieldSize, QSize(260, 24));
  EXPECT_TRUE(focused);
  EXPECT_EQ(shownValue, "стара");
  EXPECT_EQ(answer, QString("Нова папка"));
}

TEST(AskName, CancelAndABlankFieldGiveNothing) {
  const auto cancelled = answerDialog(
      "Назва", "x", [](QDialog& dialog, QLineEdit&) { dialog.findChild<QPushButton*>("cancel")->click(); });
  EXPECT_EQ(cancelled, std::nullopt);

  const auto blank = answerDialog("Назва", "x", [](QDialog& dialog, QLineEdit& field) {
    field.setText("   ");
    QPushButton* save = dialog.findChild<QPushButton*>("save");
    EXPECT_EQ(save->text(), "Зберегти");
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>("cancel")->text(), "Скасувати");
    save->click();
  });
  EXPECT_EQ(blank, std::nullopt);
}

TEST(AskName, ScriptedAnswersAreTrimmedLikeTheDialogs) {
  nork::test::ScriptedDialogs names;
  // In turn: trimmed, blank after trimming and so nothing, cancelled, and returned unchanged
  // although it equals the starting value.
  names.names = {QString("  Нова папка\n"), QString(" \n "), std::nullopt, QString("так само")};
  EXPECT_EQ(nork::askName("a", ""), QString("Нова папка"));
  EXPECT_EQ(nork::askName("b", ""), std::nullopt);
  EXPECT_EQ(nork::askName("c", ""), std::nullopt);
  EXPECT_EQ(nork::askName("d", "так само"), QString("так само"));
  EXPECT_EQ(names.namesAsked.size(), 4);
  EXPECT_EQ(names.namesAsked[3], qMakePair(QString("d"), QString("так само")));
}

}  // namespace
