// Retention: which entries a pass keeps, and which picture files the sweep
// deletes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "clipboard/clip.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "core/stored_files.h"
#include "fake_clipboard.h"
#include "file_fixture.h"
#include "temp_home.h"

namespace nork {
namespace {

// Checks which entries outlive a retention pass and which picture files go with the rest. The
// ClipTrim tests call trimClips on plain lists with this fixed time, so ages are exact to the
// second. The ClipSweep tests run a Clip in a temporary home: start it, wait for loaded(), set up
// entries and files, then call trim() and look at the list and the disk. Entries there are dated
// from the real clock, because trim() takes no time.
const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

// Dates the entry back from the fixed time and writes its age into the text, so 30 * day + 1 gives
// "text2592001" and entries of different ages can be told apart.
ClipItem entry(const QString& kind, qint64 ageSeconds, bool pinned = false) {
  ClipItem item = ClipItem::make();
  item.kind = kind;
  item.text = kind + QString::number(ageSeconds);
  item.at = now.addSecs(-ageSeconds);
  item.pinned = pinned;
  return item;
}

// In seconds, the unit entry() takes for an age.
constexpr qint64 day = 86'400;

TEST(ClipTrim, ExpiresByKindAndKeepsTheNewestUnprotected) {
  // keepDays replaces the default days for the kinds it names, keep caps the number of unprotected
  // entries, and stay lists the survivors in their original order.
  struct Case {
    const char* why;
    ClipKeepDays keepDays;
    int keep;
    QList<ClipItem> items;
    QList<int> stay;  // indices into items
  };
  // At 90 days this and the next entry are far past the 30 that text gets, so only the folder or
  // the tag can save them.
  ClipItem filed = entry("text", 90 * day);
  filed.folders = {"F1"};
  ClipItem tagged = entry("text", 90 * day);
  tagged.tags = {"T1"};
  // With a cap of 2, the third case counts the entries aged 1 and 4 and skips the two pinned ones;
  // the one aged 5 is the third unprotected entry and goes. In the fourth, 0 days switches expiry
  // off, yet the cap still drops the oldest of three.
  const QList<Case> cases{
      {"exactly at the limit stays, a second more goes",
       {},
       5000,
       {entry("text", 30 * day), entry("text", 30 * day + 1), entry("shot", 10 * day),
        entry("shot", 10 * day + 1)},
       {0, 2}},
      {"protected entries stay whatever their age",
       {},
       5000,
       {entry("image", 90 * day, true), filed, tagged, entry("image", 6 * day)},
       {0, 1, 2}},
      {"protected entries do not count",
       {},
       2,
       {entry("text", 1), entry("text", 2, true), entry("text", 3, true), entry("text", 4), entry("text", 5)},
       {0, 1, 2, 3}},
      {"never by age, still counted",
       {{"shot", 0}},
       2,
       {entry("shot", 400 * day), entry("shot", 500 * day), entry("shot", 600 * day)},
       {0, 1}},
      {"an unknown kind lasts 30 days, a negative value forever",
       {{"code", -1}},
       5000,
       {entry("голограма", 30 * day), entry("голограма", 30 * day + 1), entry("code", 1000 * day)},
       {0, 2}},
      {"the user's days win over the default",
       {{"image", 90}},
       5000,
       {entry("image", 80 * day), entry("text", 80 * day)},
       {0}},
  };
  for (const Case& c : cases) {
    // trimClips edits the list in place, and the untouched original is still needed to build the
    // expected one.
    QList<ClipItem> items = c.items;
    trimClips(items, c.keepDays, now, c.keep);
    QList<ClipItem> want;
    for (int i : c.stay) want.append(c.items[i]);
    EXPECT_EQ(items, want) << c.why;
  }
}

TEST(ClipTrim, FiveThousandAndOneLoseOnlyTheOldest) {
  QList<ClipItem> items;
  // Ages run from 0 to 5000 seconds, well under any limit in days, so only the cap can remove an
  // entry, and the last one is the oldest.
  for (int i = 0; i < 5001; ++i) items.append(entry("text", i));
  const ClipItem oldest = items.last();
  trimClips(items, {}, now, Clip::keep);
  ASSERT_EQ(items.size(), 5000);
  EXPECT_FALSE(items.contains(oldest));
}

// Gives each test its own home and clipboard. The Clip is built in the test body, so that a test
// can first put a broken store or a link in its place.
class ClipSweep : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }

  // Three bytes are enough, as these tests look only at names and at whether the file exists.
  // Opening a file creates no folder, so the picture folder has to be there already.
  QString picture(Clip& clip, const QString& name) {
    QFile f(clip.imgDir() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    return f.fileName();
  }

  test::TempHome home;
  test::FakeClipboard board;
};

TEST_F(ClipSweep, DeletesOnlyPicturesNoEntryNames) {
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  // The history may still be loading when start() returns; qWaitFor keeps the event loop running
  // until it is in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  const QString shared = picture(clip, "aaaaaaaaaaaaaaaaaaaa.png");
  const QString stray = picture(clip, "eeeeeeeeeeeeeeeeeeee.png");
  // Only names the program gives its pictures are its to remove.
  const QString byHand = picture(clip, "Фото з відпустки.png");
  // Differs from the stray name only in case, which is enough for it not to count as one of the
  // program's names.
  const QString upper = picture(clip, "EEEEEEEEEEEEEEEEEEEE.png");
  ClipItem old = entry("shot", 20 * day);
  // entry() counted from the fixed time, but trim() goes by the real clock, so the date is set
  // again: 20 days, past the 10 a screenshot gets.
  old.at = QDateTime::currentDateTimeUtc().addDays(-20);
  old.image = "aaaaaaaaaaaaaaaaaaaa.png";
  ClipItem fresh = ClipItem::make();
  fresh.kind = "image";
  fresh.text = "Фото 1×1";
  fresh.image = old.image;
  clip.db.set({{fresh, old}, {}, {}});
  // The cached thumbnail has to go together with the deleted file.
  clip.thumbs.insert("eeeeeeeeeeeeeeeeeeee.png", new QImage(1, 1, QImage::Format_RGB32));

  clip.trim();
  EXPECT_EQ(clip.db().items, QList<ClipItem>{fresh}) << "the old screenshot expired";
  EXPECT_TRUE(QFile::exists(shared)) << "another entry still names it";
  EXPECT_FALSE(QFile::exists(stray));
  EXPECT_FALSE(clip.thumbs.contains("eeeeeeeeeeeeeeeeeeee.png"));
  EXPECT_TRUE(QFile::exists(byHand));
  EXPECT_TRUE(QFile::exists(upper));
}

// The picture folder replaced by a link to the user's own pictures: the start,
// the hourly pass and a copy all leave what lies there, even a file of a
// picture's name that no entry holds.
TEST_F(ClipSweep, APictureFolderThatIsALinkIsNeverSwept) {
  const QString pictures = home.file("Зображення/Відпустка — 2026");
  const QString sentinel = test::put(pictures + "/ffffffffffffffffffff.png", "png");
  const QString own = test::put(pictures + "/Море й гори.png", "png");
  ASSERT_TRUE(QDir().mkpath(home.file("whisper/clipboard")));
  // The link stands before the Clip is built, so the very first pass already meets it.
  ASSERT_TRUE(QFile::link(pictures, home.file("whisper/clipboard/img")));

  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  EXPECT_TRUE(QFile::exists(sentinel)) << "at the start";
  clip.trim();
  EXPECT_TRUE(QFile::exists(sentinel)) << "at the hourly pass";
  board.copy({{"UTF8_STRING", QStringLiteral("Нотатка — після посилання").toUtf8()}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clip.db().items.isEmpty(); }, 10000));
  clip.flush();
  EXPECT_TRUE(QFile::exists(sentinel)) << "after a copy";
  EXPECT_TRUE(QFile::exists(own));

  // Nor is a copied picture written there; the user hears of it once.
  QStringList told;
  // The handler writes to a local list, so the previous one must be put back before the test ends.
  // That is why the waits up to there use EXPECT_TRUE: a failing ASSERT_TRUE would return and
  // leave the handler installed.
  const Toast previous = installToast([&](const QString& text, double) { told << text; });
  const auto pictureBytes = [](QColor colour) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
  };
  board.copy({{"image/png", pictureBytes(Qt::red)}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
  // Another colour makes other bytes, so this is a second picture and not a repeat of the first;
  // it must bring no second toast.
  board.copy({{"image/png", pictureBytes(Qt::blue)}});
  board.copy({{"UTF8_STRING", QStringLiteral("Друга нотатка").toUtf8()}});
  // The text copied last marks the end: two entries are the two notes, with none for either
  // picture.
  EXPECT_TRUE(QTest::qWaitFor([&] { return clip.db().items.size() == 2; }, 10000));
  installToast(previous);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told.first().contains("не справжня папка програми")) << told.first().toStdString();
  EXPECT_EQ(QDir(pictures).entryList(QDir::Files),
            QStringList({"ffffffffffffffffffff.png", "Море й гори.png"}));
}

TEST_F(ClipSweep, SparesAPictureStillOnItsWayIn) {
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  const QString waiting = picture(clip, "bbbbbbbbbbbbbbbbbbbb.png");
  const QString stray = picture(clip, "dddddddddddddddddddd.png");
  ClipPending pending;
  pending.add("bbbbbbbbbbbbbbbbbbbb.png");
  // The sweep leaves each deletion to this callback and reports only the names that were really
  // removed. The empty set passed below means no entry names a picture, so being pending is all
  // that protects one.
  const auto remove = [&](const QString& path) { return pending.removeUnlessPending(path); };
  EXPECT_EQ(sweepClipImages(clip.imgDir(), {}, remove), QStringList{"dddddddddddddddddddd.png"});
  EXPECT_TRUE(QFile::exists(waiting));
  EXPECT_FALSE(QFile::exists(stray));
  // Once its name is released, the same sweep takes the file.
  pending.remove("bbbbbbbbbbbbbbbbbbbb.png");
  sweepClipImages(clip.imgDir(), {}, remove);
  EXPECT_FALSE(QFile::exists(waiting));
}

TEST_F(ClipSweep, LeavesPicturesAfterAStoreThatDidNotDecode) {
  // The "tags" key is absent, so this does not decode; the next test has all three keys and does.
  home.write("whisper/clipboard/clip.json", R"({"items":[],"folders":[]})");
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  // After a failed load the list is empty and every picture looks unused. Sweeping now would
  // delete the pictures of the history that was set aside.
  const QString kept = picture(clip, "cccccccccccccccccccc.png");
  clip.trim();
  EXPECT_TRUE(QFile::exists(kept));
  // The next write makes a fresh store beside the copy aside.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or("")).has_value();
      },
      10000));
  EXPECT_EQ(QDir(home.file("whisper/clipboard")).entryList({"clip.json.broken-*"}).size(), 1);
}

// A history that decodes whole is no broken one, whatever the order of its
// keys: nothing is kept aside and the sweep runs.
TEST_F(ClipSweep, SweepsAfterAStoreWithItsKeysInAnotherOrder) {
  home.write("whisper/clipboard/clip.json", R"({"tags":[],"items":[],"folders":[]})");
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  const QString stray = picture(clip, "cccccccccccccccccccc.png");
  clip.trim();
  EXPECT_FALSE(QFile::exists(stray));
  EXPECT_TRUE(QDir(home.file("whisper/clipboard")).entryList({"clip.json.broken-*"}).isEmpty());
}

TEST_F(ClipSweep, AShorterTimeForAKindRemovesAtOnceAndIsStored) {
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  ClipItem old = ClipItem::make();
  old.at = QDateTime::currentDateTimeUtc().addDays(-4);
  ClipItem recent = ClipItem::make();
  clip.db.set({{recent, old}, {}, {}});
  // No trim() follows: setting the days runs the pass by itself. The entry of 4 days would have
  // stayed under the default 30.
  clip.keepDays.set({{"text", 3}});
  EXPECT_EQ(clip.db().items, QList<ClipItem>{recent});
  EXPECT_EQ(clip.days("text"), 3);
  // Read back from the settings and not from the Clip, which shows the value was stored.
  EXPECT_EQ(readClipKeepDays(), (ClipKeepDays{{"text", 3}}));

  // Unpinning leaves an expired entry unprotected: the pass after it removes it.
  old.pinned = true;
  clip.db.set({{recent, old}, {}, {}});
  clip.trim();
  ASSERT_EQ(clip.db().items.size(), 2);
  clip.db.update([](ClipDB& d) { d.items[1].pinned = false; });
  clip.trim();
  EXPECT_EQ(clip.db().items, QList<ClipItem>{recent});
}

TEST(ClipKeepDaysSetting, CountsOnlyWhenEveryValueIsAnInteger) {
  test::TempHome home;
  storeSetting("clipKeepDays", QVariantMap{{"shot", 0}, {"text", 7}});
  EXPECT_EQ(readClipKeepDays(), (ClipKeepDays{{"shot", 0}, {"text", 7}}));
  // One value of the wrong type discards the whole map, the valid 0 for "shot" included, and
  // leaves no days set by the user.
  storeSetting("clipKeepDays", QVariantMap{{"shot", 0}, {"text", "7"}});
  EXPECT_TRUE(readClipKeepDays().isEmpty());
  storeSetting("clipKeepDays", QVariantMap{{"shot", 1.5}});
  EXPECT_TRUE(readClipKeepDays().isEmpty());
}

}  // namespace
}  // namespace nork
