// The program's multi-line field takes whatever is pasted or dropped as plain
// text: an offer with no formats at all (what a clipboard whose owner has gone
// looks like to Qt, and what made Qt 6.4's own insertion read past an empty
// list) brings nothing, rich text comes in as its plain text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <functional>

#include "ui/kit/plain_edit.h"

namespace nork {
namespace {

// Every case starts from this text and inserts at its end, so the expected result is simply
// kBefore followed by what the offer brings. A lost, moved or replaced beginning shows up in the
// same comparison.
const QString kBefore = QStringLiteral("Нотатки Олени Коваль — ");

// One content of a clipboard or a drag. `make` builds a new QMimeData at each call because the
// clipboard takes ownership of what it is given, so one object could not serve both tests. An
// empty `brings` means that the text must stay as it was.
struct Offer {
  const char* name;
  std::function<QMimeData*()> make;
  QString brings;
};

// Formats are added in the order listed, which lets a case put markdown or HTML ahead of the plain
// text. The caller owns the result until it passes it to the clipboard or a smart pointer.
QMimeData* offer(std::initializer_list<std::pair<const char*, QString>> formats) {
  auto* data = new QMimeData;
  for (const auto& [format, text] : formats) data->setData(QString::fromLatin1(format), text.toUtf8());
  return data;
}

const QList<Offer>& offers() {
  static const QList<Offer> all{
      {"plain text",
       [] {
         return offer({{"text/plain", "Кошторис — «Склад №2»\nдо п’ятниці"}});
       },
       "Кошторис — «Склад №2»\nдо п’ятниці"},
      {"rich and plain text: the plain one",
       [] {
         return offer({{"text/html", "<b>Жирний</b> варіант"}, {"text/plain", "Простий варіант"}});
       },
       "Простий варіант"},
      {"markdown first, then plain text",
       [] {
         return offer(
             {{"text/markdown", "**Кошторис** до п’ятниці"}, {"text/plain", "Кошторис до п’ятниці"}});
       },
       "Кошторис до п’ятниці"},
      {"rich text only: its plain text",
       [] {
         return offer({{"text/html", "<p><b>Договір</b> з постачальником — <i>до п’ятниці</i></p>"}});
       },
       "Договір з постачальником — до п’ятниці"},
      {"no formats at all", [] { return new QMimeData; }, ""},
      {"a picture only",
       [] {
         // An image is stored under an image format only, so this offer does have a format and yet
         // holds no text to take.
         auto* data = new QMimeData;
         data->setImageData(QImage(4, 4, QImage::Format_RGB32));
         return data;
       },
       ""},
  };
  return all;
}

// Nothing inserted carries a look of its own.
bool allPlain(const PlainEdit& edit) {
  // A fragment is a run of characters that share one format, so one look at each fragment covers
  // the whole text. An empty document passes.
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (f.fontWeight() > QFont::Normal || f.fontItalic() || f.isAnchor()) return false;
    }
  return true;
}

// Shows the field in an active window with the focus on it, because the paste test sends its
// shortcut to whichever widget has the focus.
class PlainEditPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    edit.setPlainText(kBefore);
    edit.resize(400, 200);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // A fatal failure in SetUp makes gtest skip the test body, so no keys are sent to a window
    // that never became active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    // setPlainText leaves the cursor at the start; without this move a paste would land in front
    // of kBefore.
    edit.moveCursor(QTextCursor::End);
  }
  // The clipboard is shared by the whole process, so what one test put there must not reach the
  // next.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  PlainEdit edit;
};

TEST_F(PlainEditPaste, CtrlVTakesEachOfferAsPlainText) {
  for (const Offer& o : offers()) {
    SCOPED_TRACE(o.name);
    // The text is reset for each offer, otherwise the results of earlier rounds would pile up in
    // front of the next one.
    edit.setPlainText(kBefore);
    edit.moveCursor(QTextCursor::End);
    // The clipboard owns the object from here on, so it is not deleted in the test.
    QGuiApplication::clipboard()->setMimeData(o.make());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), kBefore + o.brings);
    EXPECT_TRUE(allPlain(edit));
  }
}

TEST_F(PlainEditPaste, ADropTakesEachOfferAsPlainTextWhereItFalls) {
  // Taken once, before the loop: each round restores the same text, so the point stays at its end.
  // cursorRect gives viewport coordinates, which is why the drag events below go to the viewport
  // and not to the field.
  const QPoint at = edit.cursorRect(edit.textCursor()).center();  // the end of the text
  for (const Offer& o : offers()) {
    SCOPED_TRACE(o.name);
    edit.setPlainText(kBefore);
    // Drag events only point at the data, so it has to outlive all three of them; it is freed at
    // the end of the round.
    std::unique_ptr<QMimeData> data(o.make());
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    // The move is accepted exactly when the offer has text to bring, so the picture and the offer
    // without formats are turned down before the drop.
    EXPECT_EQ(move.isAccepted(), !o.brings.isEmpty()) << "offered only what it can take";
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
    EXPECT_EQ(edit.toPlainText(), kBefore + o.brings);
    EXPECT_TRUE(allPlain(edit));
  }
}

// The context menu was opened while the owner still offered text; it left
// before "Вставити" was clicked.
TEST_F(PlainEditPaste, TheMenusPasteAfterTheOwnerLeftBringsNothing) {
  QGuiApplication::clipboard()->setMimeData(offer({{"text/plain", "Кошторис"}}));
  // Built while the clipboard holds text, so its paste action starts out enabled and stays
  // clickable after the clipboard changes.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
  ASSERT_NE(paste, nullptr);
  ASSERT_TRUE(paste->isEnabled());
  menu->popup(edit.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  // The action's rectangle is known only once the menu is laid out, hence the wait for exposure
  // before the click.
  QTest::mouseClick(menu.get(), Qt::LeftButton, {}, menu->actionGeometry(paste).center());
  EXPECT_EQ(edit.toPlainText(), kBefore);

  // The same menu with the owner there pastes its text.
  QGuiApplication::clipboard()->setMimeData(offer({{"text/plain", "Кошторис"}}));
  // The same route with text present must insert it. This shows that the unchanged text above came
  // from the empty offer and not from a click that missed the action.
  std::unique_ptr<QMenu> again(edit.createStandardContextMenu());
  QAction* pasteAgain = again->findChild<QAction*>(QStringLiteral("edit-paste"));
  ASSERT_NE(pasteAgain, nullptr);
  again->popup(edit.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
  QTest::mouseClick(again.get(), Qt::LeftButton, {}, again->actionGeometry(pasteAgain).center());
  EXPECT_EQ(edit.toPlainText(), kBefore + "Кошторис");
}

}  // namespace
}  // namespace nork
