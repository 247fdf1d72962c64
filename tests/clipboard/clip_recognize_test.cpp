// Text read from pictures in the history by the tesseract program.
#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <QTest>

#include "clip_history_fixture.h"

namespace nork {
namespace {

using test::clipEntry;

// Draws lines of text into pictures, has the history read them and checks the outcome: a new text
// entry in front and on the clipboard, with the text also kept on the picture's entry, or just a
// note when nothing was read. shot() stores a picture and its entry, recognize() works in the
// background until ocrBusy() is empty, and recognized() is also called directly to feed in a
// result without a picture being read. page() allows 60 pixels per line plus 60, so two lines make
// 900 by 180 with baselines at 70 and 130.
QImage page(const QStringList& lines) {
  QImage image(900, 60 + 60 * int(lines.size()), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(28);
  p.setFont(font);
  p.setPen(Qt::black);
  for (int n = 0; n < lines.size(); ++n) p.drawText(30, 70 + 60 * n, lines[n]);
  return image;
}

class ClipRecognize : public test::ClipHistory {
 protected:
  // A screenshot entry whose picture is in the store.
  void shot(const QString& id, const QImage& image) {
    const QString name = id + QStringLiteral(".png");
    ASSERT_TRUE(image.save(clip->imgDir() + "/" + name));
    ClipItem item = clipEntry(id, "", "shot", "Скрін");
    item.image = name;
    // Prepended, so the picture is items.first() and any older entry stays last.
    clip->db.update([&](ClipDB& d) { d.items.prepend(item); });
  }
  // ocrBusy() holds the id of the entry being read and is empty between reads.
  bool idle() const { return !clip->ocrBusy(); }
};

TEST_F(ClipRecognize, TwoLinesBecomeATextEntryOnTheClipboard) {
  fill({{clipEntry("old", "Раніше скопійоване")}, {}, {}});
  shot("shot", page({"Привіт, світе", "Зустріч о десятій"}));
  // Search, kind filter and preview all point at the old entry here; the new text must clear or
  // replace each of them to be seen and selected.
  clip->query.set(QStringLiteral("раніше"));
  clip->kinds.set({"text"});
  clip->preview.set(clip->db().items.last());
  const quint64 before = board.changeCount();

  clip->recognize(clip->db().items.first());
  EXPECT_EQ(clip->ocrBusy(), "shot");
  EXPECT_EQ(clip->note(), "Розпізнаю текст…");
  clip->recognize(clip->db().items.last());  // while busy: ignored
  EXPECT_EQ(clip->ocrBusy(), "shot");
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 120000));

  const QString expected = QStringLiteral("Привіт, світе\nЗустріч о десятій");
  ASSERT_EQ(clip->db().items.size(), 3);
  const ClipItem& made = clip->db().items.first();
  EXPECT_EQ(made.text, expected);
  EXPECT_EQ(made.app, "Текст зі скріну");
  EXPECT_EQ(made.bundle, "ua.vokalyte.app");
  EXPECT_EQ(made.kind, "text");
  EXPECT_FALSE(made.ocr);
  EXPECT_EQ(entry("shot")->ocr, expected);
  EXPECT_EQ(QString::fromUtf8(board.contents().value("text/plain")), expected);
  EXPECT_GT(board.changeCount(), before);
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_EQ(clip->db().items.size(), 3) << "our own write is not a new copy";

  EXPECT_EQ(clip->filter(), ClipFilter{});
  EXPECT_TRUE(clip->kinds().isEmpty());
  EXPECT_EQ(clip->query(), "");
  EXPECT_EQ(clip->sel(), 0);
  EXPECT_EQ(clip->preview()->id, made.id);
  EXPECT_EQ(clip->note(), "Текст у буфері — ↩ вставити");

  // The picture's entry has no text of its own, so the search can find it only through the
  // recognized text stored in ocr.
  clip->query.set(QStringLiteral("десятій"));
  EXPECT_EQ(visibleIds(), (QStringList{made.id, "shot"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clip->note(); }, 10000));
}

TEST_F(ClipRecognize, APictureWithoutTextChangesNothing) {
  QImage blank(400, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  shot("blank", blank);
  // The count must not move: a read without text leaves what the user had on the clipboard.
  const quint64 before = board.changeCount();
  clip->recognize(clip->db().items.first());
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 120000));
  EXPECT_EQ(clip->note(), "На картинці тексту не знайдено");
  EXPECT_EQ(clip->db().items.size(), 1);
  EXPECT_FALSE(entry("blank")->ocr);
  EXPECT_EQ(board.changeCount(), before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clip->note(); }, 10000));
}

TEST_F(ClipRecognize, OnlyWhiteSpaceIsNoTextAndAMissingPictureStartsNothing) {
  shot("s", page({"Текст"}));
  clip->recognized("s", QStringLiteral(" \n\t\n "));
  EXPECT_EQ(clip->note(), "На картинці тексту не знайдено");
  EXPECT_FALSE(entry("s")->ocr);
  // Cleared so that the check for no note below sees only what recognize() does with the missing
  // picture.
  clip->note.set(std::nullopt);

  ClipItem gone = clipEntry("gone", "", "image");
  gone.image = QStringLiteral("ffffffffffffffffffff.png");
  clip->recognize(gone);
  EXPECT_FALSE(clip->ocrBusy());
  EXPECT_FALSE(clip->note());

  // The picture entry was deleted while it was being read.
  clip->recognized("deleted", QStringLiteral("  Рахунок №17\n"));
  // The result becomes an entry even with no picture entry to attach it to, and the white space
  // around it is cut.
  EXPECT_EQ(clip->db().items.first().text, "Рахунок №17");
}

}  // namespace
}  // namespace nork
