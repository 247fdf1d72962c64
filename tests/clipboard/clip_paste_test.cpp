// Copying an entry back without pasting, and the paste log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "clip_history_fixture.h"
#include "core/stored_files.h"

namespace nork {
namespace {

using test::clipEntry;

// Checks what happens when a history entry is put back on the clipboard without being pasted, and
// how the paste log grows. The first test hands entries to use() with false and then looks at the
// stored list and at the fixture's clipboard, which must agree. The second writes through log()
// and reads the file back from disk.
class ClipPaste : public test::ClipHistory {};

TEST_F(ClipPaste, CopyingBackMovesTheEntryToTheFrontAndIsNotANewCopy) {
  ClipDB d;
  d.items = {clipEntry("a", "Перший"), clipEntry("b", "Звіт — квартал"),
             clipEntry("c", "Список файлів", "file")};
  d.items[1].uses = 2;
  // Ten minutes back, so the time that use() stamps on the entry is later whatever the clock's
  // resolution.
  d.items[1].at = QDateTime::currentDateTimeUtc().addSecs(-600);
  d.items[2].files = QStringList{home.file("Документи/звіт 1.pdf"), home.file("Документи/звіт 2.pdf")};
  fill(d);
  bool hidden = false;
  clip->hide = [&] { hidden = true; };

  clip->use(d.items[1], false);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(ids(clip->db().items), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(clip->db().items[0].uses, 3);
  EXPECT_GT(clip->db().items[0].at, d.items[1].at);
  EXPECT_EQ(QString::fromUtf8(board.contents().value("text/plain")), "Звіт — квартал");
  // Reads may finish after poll() returns. Without the wait and the event pass, the size would be
  // checked before a wrongly taken copy could show up.
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_EQ(clip->db().items.size(), 3) << "our own write is not a new copy";

  clip->use(d.items[2], false);
  const QByteArray uris = board.contents().value("text/uri-list");
  EXPECT_TRUE(uris.contains(QUrl::fromLocalFile(home.file("Документи/звіт 2.pdf")).toEncoded()))
      << uris.data();
  EXPECT_FALSE(board.contents().contains("text/plain")) << "files, not the text";

  // An entry the history no longer holds still reaches the clipboard, but is not added again.
  const ClipDB before = clip->db();
  clip->use(clipEntry("gone", "Видалений запис"), false);
  EXPECT_EQ(clip->db(), before);
  EXPECT_EQ(QString::fromUtf8(board.contents().value("text/plain")), "Видалений запис");
}

TEST_F(ClipPaste, TheLogStartsAFileAndEmptiesItPastItsLimit) {
  const QString path = home.file("whisper/clipboard/paste.log");
  clip->log(QStringLiteral("перший рядок"));
  const QByteArray first = readBytes(path).value_or("");
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ перший рядок\n$)")
                  .match(QString::fromUtf8(first))
                  .hasMatch())
      << first.data();
  clip->log(QStringLiteral("другий"));
  EXPECT_EQ(readBytes(path).value_or("").count('\n'), 2);

  QFile big(path);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  big.write(QByteArray(1000001, 'x'));
  big.close();
  clip->log(QStringLiteral("після межі"));
  const QByteArray after = readBytes(path).value_or("");
  EXPECT_TRUE(after.endsWith(" після межі\n")) << after.left(40).data();
  EXPECT_EQ(after.count('\n'), 1);
  // The filler has no newline, so the count would be 1 even if it had stayed; the size settles it.
  // The new line takes 41 bytes: 20 for the time, a space, 19 for the text and the newline.
  EXPECT_LT(after.size(), 100) << "no hole left where the old text was";
}

}  // namespace
}  // namespace nork
