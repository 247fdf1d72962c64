// The watcher on a clipboard the test fills: what a copy becomes, what is
// skipped, and how a repeated copy merges with its older entry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "clipboard/clip.h"
#include "core/stored_files.h"
#include "fake_clipboard.h"
#include "temp_home.h"

namespace nork {
namespace {

using Contents = QMap<QString, QByteArray>;

QByteArray pngOf(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

Contents text(const QString& t) {
  return {{"UTF8_STRING", t.toUtf8()}, {"text/plain", t.toUtf8()}};
}

class ClipWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    board.copy(text("Було в буфері до запуску"));
    clip = std::make_unique<Clip>(board, home.file("whisper/clipboard"));
    clip->start();
  }

  // Copies, runs a step of the watcher and waits until its read has ended
  // and its entry, if any, is in the history.
  void copy(const Contents& contents, FrontApp front = {"Нотатки", QStringLiteral("org.gnome.TextEditor")}) {
    board.copy(contents, std::move(front));
    clip->poll();
    board.waitForReads();
    QCoreApplication::processEvents();
  }

  const QList<ClipItem>& items() const { return clip->db().items; }

  test::TempHome home;
  test::FakeClipboard board;
  std::unique_ptr<Clip> clip;
};

TEST_F(ClipWatch, RecordsOnlyWhatIsCopiedAfterTheStart) {
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_TRUE(items().isEmpty());
  copy(text("Купити хліб"));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, "Купити хліб");
  EXPECT_EQ(items()[0].kind, "text");
  EXPECT_EQ(items()[0].app, "Нотатки");
  EXPECT_EQ(items()[0].bundle, "org.gnome.TextEditor");
  // The store follows on its own.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto db = decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or(""));
        return db && db->items == items();
      },
      10000));
}

TEST_F(ClipWatch, ACopyAgainKeepsTheEntrysIdentityAndUserMarks) {
  copy(text("Звіт — квартал"));
  copy(text("Інше"));
  clip->db.update([](ClipDB& d) {
    ClipItem& first = d.items[1];
    first.pinned = true;
    first.folders = {"F1"};
    first.tags = {"T1"};
    first.uses = 4;
    first.ocr = "старе";
  });
  const ClipItem before = items()[1];
  copy(text("Звіт — квартал"), {"Браузер", QStringLiteral("firefox")});
  ASSERT_EQ(items().size(), 2);
  const ClipItem& again = items()[0];
  EXPECT_EQ(again.id, before.id);
  EXPECT_TRUE(again.pinned);
  EXPECT_EQ(again.folders, QStringList{"F1"});
  EXPECT_EQ(again.tags, QStringList{"T1"});
  EXPECT_EQ(again.uses, 4);
  EXPECT_EQ(again.app, "Браузер");
  EXPECT_EQ(again.bundle, "firefox");
  EXPECT_FALSE(again.ocr) << "a recognised text is not carried over";
  EXPECT_GE(again.at, before.at);
  EXPECT_EQ(items()[1].text, "Інше");
}

TEST_F(ClipWatch, SkipsConcealedCopiesPasswordManagersAndPausedCopies) {
  const QList<QPair<const char*, std::function<void()>>> skipped{
      {"a password manager's hint",
       [&] {
         copy({{"UTF8_STRING", "пароль"}, {"x-kde-passwordManagerHint", "secret"}});
       }},
      {"a concealed type",
       [&] {
         copy({{"UTF8_STRING", "пароль"}, {"org.nspasteboard.ConcealedType", ""}});
       }},
      {"a transient type",
       [&] {
         copy({{"UTF8_STRING", "пароль"}, {"org.nspasteboard.TransientType", ""}});
       }},
      {"from a password manager",
       [&] {
         copy(text("пароль"), {"KeePassXC", QStringLiteral("keepassxc")});
       }},
      {"only white space", [&] { copy(text(" \n\t ")); }},
  };
  for (const auto& [why, act] : skipped) {
    act();
    EXPECT_TRUE(items().isEmpty()) << why;
  }

  clip->paused.set(true);
  copy(text("Поки на паузі"));
  clip->paused.set(false);
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_TRUE(items().isEmpty()) << "a copy made while paused is never recorded";
  copy(text("Після паузи"));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, "Після паузи");

  // A hint other than "secret" does not hide the copy.
  copy({{"UTF8_STRING", "не таємне"}, {"x-kde-passwordManagerHint", "accepted"}});
  EXPECT_EQ(items()[0].text, "не таємне");
}

TEST_F(ClipWatch, FilesComeBeforeTextAndTextBeforeAPicture) {
  copy({{"text/uri-list",
         "file:///home/%D0%BE%D0%BB%D0%B5%D0%BD%D0%B0/%D0%97%D0%B2%D1%96%D1%82.docx\r\n"
         "file:///tmp/plan%20%E2%80%94%20v2.docx\r\n"},
        {"UTF8_STRING", "/home/олена/Звіт.docx"}});
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].kind, "doc");
  EXPECT_EQ(items()[0].files, (QStringList{"/home/олена/Звіт.docx", "/tmp/plan — v2.docx"}));
  EXPECT_EQ(items()[0].text, "Звіт.docx\nplan — v2.docx");

  copy({{"image/png", pngOf(4, 3)}, {"text/html", "<img src=x>"}, {"UTF8_STRING", "підпис"}});
  ASSERT_EQ(items().size(), 2);
  EXPECT_EQ(items()[0].text, "підпис");
  EXPECT_FALSE(items()[0].image);

  // Links on the clipboard are no files: the text is taken.
  copy({{"text/uri-list", "https://nork.example/a\r\n"}, {"UTF8_STRING", "https://nork.example/a"}});
  EXPECT_EQ(items()[0].kind, "link");
}

TEST_F(ClipWatch, APictureIsWrittenOnceUnderItsContentsName) {
  const QByteArray png = pngOf(4, 3);
  copy({{"image/png", png}, {"text/html", "<img src=x>"}});
  copy({{"image/png", png}});
  ASSERT_EQ(items().size(), 2);
  EXPECT_EQ(items()[0].kind, "shot");
  EXPECT_EQ(items()[0].text, "Скрін 4×3");
  EXPECT_EQ(items()[1].kind, "image");
  EXPECT_EQ(items()[1].text, "Фото 4×3");
  ASSERT_TRUE(items()[0].image);
  EXPECT_EQ(items()[0].image, items()[1].image);
  const QStringList files = QDir(clip->imgDir()).entryList(QDir::Files);
  ASSERT_EQ(files, QStringList{*items()[0].image});
  const auto bytes = readBytes(clip->imgDir() + "/" + files.first());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(clipImageName(*bytes), files.first());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{20}\\.png$").match(files.first()).hasMatch());

  copy({{"image/png", "not a picture"}});
  EXPECT_EQ(items().size(), 2);
}

TEST_F(ClipWatch, ALongTextIsCutButKindedWhole) {
  // Code only by its closing semicolon, which the cut leaves out.
  const QString whole = QStringLiteral("let ") + QString(249'995, u'я') + QStringLiteral(";");
  copy(text(whole));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, whole.left(200'000));
  EXPECT_EQ(items()[0].kind, "code");
}

}  // namespace
}  // namespace nork
