// The preview over the panel: its size, the whole text in the right font,
// the header line, the recognition button's states, the picture, and
// closing by a click beside the card.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "clip_view_fixture.h"
#include "ui/clipboard/clip_cards.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/clipboard/clip_preview.h"

namespace nork::test {
namespace {

// Drives the preview through the controller, not the widget: show() puts an entry into the history
// and then into clip->preview, and the widget, a child of a plain holder panel, follows that
// value. The tests then read geometry, fonts, labels or pixels back from it. Control also runs the
// other way, since a click beside the card empties clip->preview and so hides the widget.
// ClipViews::SetUp has to run first, because it sets the application's look before the preview is
// built on the controller.
class ClipPreviewView : public ClipViews {
 protected:
  void SetUp() override {
    ClipViews::SetUp();
    panel.resize(1216, 190);
    QPalette dark = panel.palette();
    dark.setColor(QPalette::Window, CC::bg());
    panel.setPalette(dark);
    panel.setAutoFillBackground(true);
    preview = new ClipPreview(*clip, &panel);
    panel.show();
    // isVisible() is true for a child only while its parents are shown, so the visibility checks
    // need the holder on screen. A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }

  void show(const ClipItem& item) {
    clip->db.update([&](ClipDB& d) { d.items.prepend(item); });
    clip->preview.set(item);
  }

  QWidget panel;
  ClipPreview* preview = nullptr;
};

TEST_F(ClipPreviewView, CardSizeFollowsThePanel) {
  show(clipEntry("a", "Купити хліб"));
  struct Case {
    int panel, width;
  };
  // The card is 300 narrower than the panel, at most 900 and never below 0: 1000 gives 700, 1216
  // would give 916 and is cut to 900, and 120 would give -180 and becomes 0.
  for (const Case& c : QList<Case>{{1216, 900}, {1000, 700}, {2400, 900}, {300, 0}, {120, 0}}) {
    panel.resize(c.panel, 190);
    EXPECT_EQ(preview->geometry(), panel.rect()) << c.panel;
    EXPECT_EQ(preview->cardRect().width(), c.width) << c.panel;
    EXPECT_EQ(preview->cardRect().height(), 150) << c.panel;
    // Integer centres agree here: a 900 wide card in a 1216 panel runs from 158 to 1057, and both
    // centres round down to 607.
    EXPECT_EQ(preview->cardRect().center().x(), panel.rect().center().x()) << c.panel;
  }
}

TEST_F(ClipPreviewView, WholeTextInItsFont) {
  struct Case {
    QString kind;
    bool mono;
    int pixels;
  };
  // Makes 36 lines counting the blank ones, far more than a 150 high card can hold at 12 or 14
  // pixels, so the scroll bar must have a range.
  const QString text = "\n\nfunction total(items) {\n" + QString("  return 1;\n").repeated(30) + "}\n\n  ";
  // One widget shows all three in turn, so the last case also proves that the fixed-pitch font is
  // dropped again for plain text.
  for (const Case& c : QList<Case>{{"code", true, 12}, {"term", true, 12}, {"text", false, 14}}) {
    show(clipEntry("x-" + c.kind, text, c.kind));
    QPlainTextEdit* view = preview->textView();
    ASSERT_TRUE(view->isVisible()) << c.kind.toStdString();
    // Not trimmed: every line, the blank ones at both ends too.
    EXPECT_EQ(view->toPlainText(), text) << c.kind.toStdString();
    // QFontInfo tells which font was really matched, while QFont alone would repeat what was asked
    // for.
    EXPECT_EQ(QFontInfo(view->font()).fixedPitch(), c.mono) << c.kind.toStdString();
    EXPECT_EQ(view->font().pixelSize(), c.pixels) << c.kind.toStdString();
    // Longer than the card: it scrolls.
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << c.kind.toStdString();
    EXPECT_FALSE(preview->pictureView()->isVisible());
  }
}

TEST_F(ClipPreviewView, HeaderLeavesOutWhatIsEmpty) {
  ClipItem named = clipEntry("a", "Купити хліб", "text", "Нотатки");
  named.at = QDateTime::currentDateTimeUtc().addSecs(-300);
  show(named);
  EXPECT_EQ(preview->metaLabel()->text(), "Нотатки · 5 хв тому");
  // With no application name the separator must go too, leaving the age alone.
  ClipItem nameless = clipEntry("b", "Купити хліб", "text", "");
  show(nameless);
  EXPECT_EQ(preview->metaLabel()->text(), "щойно");
  // Pictures only offer recognition.
  EXPECT_FALSE(preview->recognizeButton()->isVisible());
}

TEST_F(ClipPreviewView, RecognitionButtonFollowsTheRunningJob) {
  ClipItem shot = clipEntry("s", "Скрін", "shot");
  shot.image = "0123456789abcdef0123.png";
  writePicture(clip->imgDir() + "/" + *shot.image, Qt::darkGreen);
  show(shot);
  QAbstractButton* button = preview->recognizeButton();
  ASSERT_TRUE(button->isVisible());
  struct Case {
    std::optional<QString> busy;
    QString label;
    bool enabled;
  };
  // A job on this entry, "s", changes the label and disables the button. A job on another entry
  // disables it but leaves the label, and clearing the value restores both.
  const QList<Case> cases{{std::nullopt, "Розпізнати текст", true},
                          {QString("s"), "Розпізнаю…", false},
                          {QString("інший"), "Розпізнати текст", false},
                          {std::nullopt, "Розпізнати текст", true}};
  for (const Case& c : cases) {
    clip->ocrBusy.set(c.busy);
    EXPECT_EQ(button->text(), c.label) << c.busy.value_or("-").toStdString();
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.busy.value_or("-").toStdString();
  }
  EXPECT_EQ(button->toolTip(), "Ctrl+T");
}

TEST_F(ClipPreviewView, PictureIsShownWholeOrTheTextInstead) {
  ClipItem shot = clipEntry("s", "Скрін 2000×100", "shot");
  shot.image = "0123456789abcdef0123.png";
  writePicture(clip->imgDir() + "/" + *shot.image, Qt::darkGreen, {2000, 100});
  show(shot);
  // The picture is decoded off the main thread, so the views are checked after that has ended.
  ASSERT_TRUE(pictureSettled(shot));
  ASSERT_TRUE(preview->pictureView()->isVisible());
  EXPECT_FALSE(preview->textView()->isVisible());
  // Fitted: a wide picture spans the width, keeps its proportions and is
  // centred in the height left.
  const QImage shown = preview->grab().toImage();
  // The grabbed picture is in the preview's coordinates, so the picture view's rectangle is mapped
  // into them before pixels are sampled.
  const QRect area(preview->pictureView()->mapTo(preview, QPoint(0, 0)), preview->pictureView()->size());
  EXPECT_TRUE(near(shown.pixelColor(area.left() + 2, area.center().y()), Qt::darkGreen));
  EXPECT_TRUE(near(shown.pixelColor(area.right() - 2, area.center().y()), Qt::darkGreen));
  // The picture is 20 times as wide as it is high, so at full width its height is a twentieth of
  // the area's. An 800 wide area gives 40, and the samples 23 above and below the centre must miss
  // the green.
  const int tall = area.width() / 20;
  EXPECT_FALSE(near(shown.pixelColor(area.center().x(), area.center().y() - tall / 2 - 3), Qt::darkGreen));
  EXPECT_FALSE(near(shown.pixelColor(area.center().x(), area.center().y() + tall / 2 + 3), Qt::darkGreen));
  keep(shown, "preview-picture.png");

  ClipItem lost = shot;
  lost.id = "lost";
  // No file is written under this name, so the wait ends with no picture and the entry's text
  // takes its place.
  lost.image = "ffffffffffffffffffff.png";
  show(lost);
  ASSERT_TRUE(pictureSettled(lost));
  EXPECT_FALSE(preview->pictureView()->isVisible());
  EXPECT_EQ(preview->textView()->toPlainText(), "Скрін 2000×100");
}

TEST_F(ClipPreviewView, OpenWhilePreviewIsSetClosedByAClickBeside) {
  EXPECT_FALSE(preview->isVisible());
  show(clipEntry("a", "Купити хліб"));
  EXPECT_TRUE(preview->isVisible());
  keep(panel.grab().toImage(), "preview-text.png");

  const QRect card = preview->cardRect();
  for (QPoint inside : {card.center(), card.topLeft() + QPoint(4, 4), card.bottomRight() - QPoint(4, 4)}) {
    // The event goes straight to the preview, whatever child lies at that point, so this checks
    // the preview's own test of what is inside the card.
    QTest::mouseClick(preview, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(clip->preview()) << inside.x() << "," << inside.y();
  }
  // A text edit takes its mouse events on the viewport, so a click on the text is a separate path
  // that must not close the preview either.
  QTest::mouseClick(preview->textView()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(clip->preview());

  // Still within the preview, which covers the whole panel, but 20 pixels left of the card.
  QTest::mouseClick(preview, Qt::LeftButton, {}, card.topLeft() - QPoint(20, 0));
  EXPECT_FALSE(clip->preview());
  EXPECT_FALSE(preview->isVisible());
}

// The strip and the preview over it, kept as pictures for a person to compare.
TEST_F(ClipPreviewView, StripAndPreviewRender) {
  ClipDB d;
  d.tags = {{"T1", "Терміново", 3}, {"T2", "Робота", 1}};
  ClipItem text =
      clipEntry("t", "\n  Домовились перенести зустріч з клієнтом на четвер — підготувати звіт.\n");
  text.pinned = true;
  text.tags = {"T1", "T2"};
  ClipItem files = clipEntry("f", "5 файлів", "doc", "Файли");
  files.files = QStringList{"/home/олена/Звіт — квартал.docx", "/home/олена/Бюджет 2027.xlsx",
                            "/home/олена/b.pdf", "/home/олена/c.odt", "/home/олена/d.txt"};
  ClipItem shot = clipEntry("s", "Скрін", "shot", "Знімки");
  shot.image = "0123456789abcdef0123.png";
  writePicture(clip->imgDir() + "/" + *shot.image, QColor("#3A7BD5"));
  d.items = {
      text,
      clipEntry("k",
                "int total(const QList<int>& xs) {\n  return std::accumulate(xs.begin(), xs.end(), 0);\n}",
                "code", "Редактор"),
      clipEntry("r", "$ cmake --build --preset dev -j 3", "term", "Термінал"),
      clipEntry("l", "https://hub.example.com/tasks/7?tab=notes", "link", "Браузер"),
      clipEntry("c", "#3A7BD5", "color", "Дизайн"),
      shot,
      files,
      clipEntry("m", "olena@example.com", "mail")};
  // Four plain entries after the eight above make the 12 rows checked below.
  for (int i = 0; i < 4; ++i) d.items.append(clipEntry(QString("n%1").arg(i), QString("Запис № %1").arg(i)));
  fill(d);

  QWidget strip;
  strip.setPalette(panel.palette());
  strip.setAutoFillBackground(true);
  strip.resize(1216, clipStripHeight);
  auto* cards = new ClipCards(*clip, &strip);
  cards->resize(strip.size());
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  clip->sel.set(1);
  pictureSettled(shot);
  QTest::qWait(200);
  const QImage shown = strip.grab().toImage();
  EXPECT_EQ(cards->model()->rowCount(), 12);
  keep(shown, "strip.png");
  // Index 6 is the files entry, right after the shot at 5 that is marked busy below.
  clip->sel.set(6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cards->cardRect(6).left() > 400; }, 5000));
  QTest::qWait(200);
  clip->ocrBusy.set(QString("s"));
  keep(strip.grab().toImage(), "strip-busy.png");
  // Cleared so that the later picture of the shot shows the button at rest.
  clip->ocrBusy.set(std::nullopt);

  // Set directly, because show() would prepend a second copy of an entry that fill() has already
  // stored.
  clip->preview.set(d.items[1]);
  keep(panel.grab().toImage(), "preview-code.png");
  clip->preview.set(shot);
  pictureSettled(shot);
  keep(panel.grab().toImage(), "preview-shot.png");
}

}  // namespace
}  // namespace nork::test
