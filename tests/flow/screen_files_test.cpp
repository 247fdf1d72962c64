// What a recording files into its meeting: the names of videos and
// screenshots, the numbering of a taken name, and the meeting's index.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/globals.h"
#include "flow/screen_files.h"
#include "library/attachments.h"
#include "temp_home.h"

namespace nork {
namespace {

TEST(ScreenVideoLabel, NamesTheVideoAfterWhatIsRecorded) {
  const QString seventy = QString(35, QChar(u'ж')) + QString(35, QChar(u'z'));
  struct Case {
    std::optional<QString> title;
    bool cam;
    QString label;
  } cases[] = {
      {std::nullopt, false, "Запис екрана"},
      {std::nullopt, true, "Запис екрана з камерою"},
      {"a/b:c*d", false, "Запис вікна — abcd"},
      {"a\\b?c\"d<e>f|g", true, "Запис вікна — abcdefg з камерою"},
      {"", false, "Запис вікна — "},
      {seventy, false, "Запис вікна — " + seventy.left(50)},
      // The characters are removed before the cut, so they cost no room.
      {"/:" + seventy, false, "Запис вікна — " + seventy.left(50)},
      // A title is any text another program sets.
      {QString::fromUtf8("../../a\nb\tc\x7f") + QChar(0) + "d\u0085e", false, "Запис вікна — ....abcde"},
      // Format characters too: U+202E would turn the file's name around on screen.
      {"Таблиця\u202Evop4.\u200B\u2066a\u2069\uFEFF", false, "Запис вікна — Таблицяvop4.a"},
      {QString(49, 'x') + QString::fromUtf8("\xF0\x9F\x8E\xA5 кіно"), false,
       "Запис вікна — " + QString(49, 'x')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(screenVideoLabel(c.title, c.cam), c.label) << c.title.value_or("<screen>").toStdString();
}

TEST(FileTimecode, UsesDashesUnderAndOverAnHour) {
  const std::pair<double, QString> cases[] = {
      {0, "0-00"}, {59.9, "0-59"}, {754.2, "12-34"}, {3599.99, "59-59"}, {3725, "1-02-05"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(fileTimecode(seconds), text) << seconds;
}

class ScreenFiling : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    folder = screenAttachFolder(stem);
    ASSERT_FALSE(folder.isEmpty());
  }

  // A finished video in the videos' folder, as the capture leaves it.
  QString video(const QByteArray& bytes = "mp4") const {
    QDir().mkpath(screenVideoDir());
    static int n = 0;
    const QString path = screenVideoDir() + "/.B3E1C0DE-" + QString::number(++n) + ".mp4";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QList<Attachment> index() const { return attachments(globals().folder + "/" + stem + ".txt"); }

  test::TempHome home;
  const QString stem = "2026-12-15 09-30 — Планування: «Нова» версія";
  QString folder;
};

TEST_F(ScreenFiling, VideosOfTheSameSecondAreNumberedWithoutTheTimecode) {
  const QString label = screenVideoLabel(std::nullopt, true);
  const QString first = video("перше");
  EXPECT_EQ(fileScreenVideo(first, stem, label, 754.2), "Запис екрана з камерою 12-34.mp4");
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_EQ(fileScreenVideo(video(), stem, label, 754.2), "Запис екрана з камерою (2).mp4");
  EXPECT_EQ(fileScreenVideo(video(), stem, label, 754.9), "Запис екрана з камерою (3).mp4");
  EXPECT_EQ(fileScreenVideo(video(), stem, "Запис вікна — abcd", std::nullopt), "Запис вікна — abcd.mp4");

  QFile moved(folder + "/Запис екрана з камерою 12-34.mp4");
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "перше");

  const QList<Attachment> list = index();
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[0].name, "Запис екрана з камерою 12-34.mp4");
  EXPECT_EQ(list[0].at, 754.2);
  EXPECT_FALSE(list[0].url);
  EXPECT_FALSE(list[0].task);
  EXPECT_EQ(list[3].at, std::nullopt);
  EXPECT_EQ(list[0].id, list[0].id.toUpper());
  EXPECT_NE(list[0].id, list[1].id);
}

TEST_F(ScreenFiling, AVideoThatCannotBeMovedStaysAndIsNotListed) {
  const QString missing = screenVideoDir() + "/.ABSENT.mp4";
  EXPECT_EQ(fileScreenVideo(missing, stem, "Запис екрана", 10), std::nullopt);
  const QString kept = video();
  EXPECT_EQ(fileScreenVideo(kept, "..", "Запис екрана", 10), std::nullopt);  // a stem that names no folder
  EXPECT_TRUE(QFile::exists(kept));
  EXPECT_TRUE(index().isEmpty());
}

// A program that ended before it filed its video leaves the note written at
// the start: the next start files each noted video into its meeting as the
// stop would have, and leaves alone what it cannot place.
TEST_F(ScreenFiling, LeftVideosAreFiledByTheirNotes) {
  const QString other = "2026-12-14 16-00 — Ретро — команда";
  const QString window = video("вікно");
  noteScreenVideo(window, stem, "Запис вікна — Звіт — квартал", 754.2);
  const QString screen = video("екран");
  noteScreenVideo(screen, other, "Запис екрана", std::nullopt);
  const QString unnoted = video("без нотатки");
  const QString garbled = video("зіпсована нотатка");
  noteScreenVideo(garbled, stem, "Запис екрана", 1);
  QFile note(garbled.chopped(4) + ".json");
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("{\"stem\": 7");
  note.close();

  QStringList filed = fileLeftoverVideos();
  filed.sort();
  EXPECT_EQ(filed, QStringList({"Запис вікна — Звіт — квартал 12-34.mp4", "Запис екрана.mp4"}));
  QFile moved(folder + "/Запис вікна — Звіт — квартал 12-34.mp4");
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "вікно");
  ASSERT_EQ(index().size(), 1);
  EXPECT_EQ(index()[0].at, 754.2);
  EXPECT_TRUE(QFile::exists(screenAttachFolder(other) + "/Запис екрана.mp4"));
  // The filed videos' notes go with them; the rest stays for a look by hand.
  QStringList left = QDir(screenVideoDir()).entryList(QDir::Files | QDir::Hidden);
  QStringList kept{QFileInfo(unnoted).fileName(), QFileInfo(garbled).fileName(),
                   QFileInfo(garbled).fileName().chopped(4) + ".json"};
  left.sort();
  kept.sort();
  EXPECT_EQ(left, kept);
  EXPECT_TRUE(fileLeftoverVideos().isEmpty());
}

TEST_F(ScreenFiling, ScreenshotsOfTheSameSecondAreNumbered) {
  const QString base = "Скріншот " + fileTimecode(59.9);
  EXPECT_EQ(fileRecordingShot("png1", "png", base, stem, 59.9).valueOr({}), "Скріншот 0-59.png");
  EXPECT_EQ(fileRecordingShot("png2", "png", base, stem, 59.9).valueOr({}), "Скріншот 0-59 (2).png");
  EXPECT_EQ(fileRecordingShot("png3", "png", "Скріншот " + fileTimecode(3725), stem, 3725).valueOr({}),
            "Скріншот 1-02-05.png");
  QFile second(folder + "/Скріншот 0-59 (2).png");
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), "png2");
  const QList<Attachment> list = index();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[1].name, "Скріншот 0-59 (2).png");
  EXPECT_EQ(list[1].at, 59.9);
}

// A shot that cannot be filed says why, for the log, instead of vanishing.
TEST_F(ScreenFiling, AShotThatCannotBeFiledSaysWhy) {
  // A stem that names no folder.
  const Result<QString> nowhere = fileRecordingShot("png", "png", "Скріншот 0-01", "..", 1);
  EXPECT_EQ(nowhere.error(), "Нарада не має теки вкладень");

  // The meeting's folder is taken by a file.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Result<QString> blocked = fileRecordingShot("png", "png", "Скріншот 0-01", stem, 1);
  EXPECT_TRUE(blocked.error().startsWith("Не вдалося записати Скріншот 0-01.png: "))
      << blocked.error().toStdString();
  EXPECT_TRUE(index().isEmpty());
}

TEST_F(ScreenFiling, AnIndexThatDoesNotDecodeIsKeptAsideNotLost) {
  QDir().mkpath(folder);
  QFile broken(folder + "/index.json");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("[{\"name\": ");
  broken.close();

  EXPECT_EQ(fileRecordingShot("png", "png", "Скріншот 0-01", stem, 1).valueOr({}), "Скріншот 0-01.png");
  ASSERT_EQ(index().size(), 1);
  const QStringList aside = QDir(folder).entryList({"index.json.*"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(aside.size(), 1) << QDir(folder).entryList().join(", ").toStdString();
  QFile copy(folder + "/" + aside[0]);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "[{\"name\": ");
}

}  // namespace
}  // namespace nork
