// What the panel lists: spaces and their titles and counts, the kinds and
// applications present, and the visible cards under search and filters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "clip_history_fixture.h"

namespace nork {
namespace {

using test::clipEntry;

// The six entries overlap in words, kinds, applications and spaces, so a filter that looks at the
// wrong field gives a wrong list rather than an empty one. Changing an entry here shifts the
// expected ids and counts in several tests.
class ClipListing : public test::ClipHistory {
 protected:
  // Folders "Робота — звіти" (F1) and "Дім" (F2), tag "Терміново" (T1);
  // newest first, a pinned entry far down.
  void SetUp() override {
    ClipHistory::SetUp();
    ClipDB d;
    d.folders = {{"F1", "Робота — звіти"}, {"F2", "Дім"}};
    d.tags = {{"T1", "Терміново", 3}};
    d.items.append(clipEntry("a", "Купити хліб і Молоко"));
    d.items.append(clipEntry("b", "https://nork.example/звіт", "link", "Браузер"));
    d.items.append(clipEntry("c", "Звіт за квартал", "text", "Пошта"));
    d.items.last().folders = {"F1"};
    d.items.append(clipEntry("d", "https://pay.example", "link", "Пошта"));
    // T-gone has no tag in the list above, as if the entry had outlived its tag.
    d.items.last().tags = {"T1", "T-gone"};
    d.items.append(clipEntry("e", "", "shot", "Скрін"));
    // The text is empty, so a search can reach this entry by its recognised text.
    d.items.last().ocr = "Рахунок №17 оплачено";
    d.items.append(clipEntry("f", "Старий пароль від Wi-Fi"));
    // Pinned and last in the store: its place in a result tells whether pins were moved to the
    // front.
    d.items.last().pinned = true;
    d.items.last().folders = {"F2"};
    fill(d);
  }
};

TEST_F(ClipListing, SpacesTitlesAndCounts) {
  const QList<ClipFilter> spaces = clip->spaces();
  // The two fixed spaces come first, then folders, then tags, each in store order. T-gone gets no
  // space although an entry carries it.
  const QList<ClipFilter> expected{{ClipFilter::all, {}},
                                   {ClipFilter::pinned, {}},
                                   {ClipFilter::folder, "F1"},
                                   {ClipFilter::folder, "F2"},
                                   {ClipFilter::tag, "T1"}};
  EXPECT_EQ(spaces, expected);
  // Titles come from the folder and tag lists, counts from the ids on the entries. That is why
  // T-gone has no title and still counts one.
  const QList<std::tuple<ClipFilter, QString, int>> cases{
      {{ClipFilter::all, {}}, "Історія", 6},
      {{ClipFilter::pinned, {}}, "Закріплені", 1},
      {{ClipFilter::folder, "F1"}, "Робота — звіти", 1},
      {{ClipFilter::tag, "T1"}, "Терміново", 1},
      {{ClipFilter::folder, "f1"}, "", 0},  // ids compare exactly
      {{ClipFilter::tag, "T-gone"}, "", 1},
  };
  for (const auto& [space, title, count] : cases) {
    EXPECT_EQ(clip->title(space), title) << space.id.toStdString();
    EXPECT_EQ(clip->count(space), count) << space.id.toStdString();
  }
}

TEST_F(ClipListing, AnEmptyStoreHasOnlyTheTwoFixedSpaces) {
  // Replaces the six entries of SetUp with an empty history.
  fill({});
  EXPECT_EQ(clip->spaces(), (QList<ClipFilter>{{ClipFilter::all, {}}, {ClipFilter::pinned, {}}}));
  EXPECT_TRUE(clip->visible().isEmpty());
  EXPECT_TRUE(clip->kindsHere().isEmpty());
  EXPECT_TRUE(clip->appsHere().isEmpty());
  EXPECT_EQ(clip->count({ClipFilter::pinned, {}}), 0);
}

TEST_F(ClipListing, SearchesEveryWordOverTextAppRecognisedTextTagsAndFolders) {
  // Each word has to be found somewhere in the entry, not all in the same field: "терміново pay"
  // meets d's tag name and its link. Case and extra spaces don't matter. A query of nothing but
  // spaces acts as no query, so the pinned f moves to the front there too.
  const QList<std::tuple<QString, QStringList>> cases{
      {"", {"f", "a", "b", "c", "d", "e"}},  // pinned first, only here
      {"   ", {"f", "a", "b", "c", "d", "e"}},
      {"молоко", {"a"}},
      {"  ЗВІТ   робота  ", {"c"}},  // text and folder name; "b" has only one word
      {"звіт", {"b", "c"}},
      {"пароль", {"f"}},  // a search keeps store order
      {"оплачено", {"e"}},
      {"терміново pay", {"d"}},
      {"пошта", {"c", "d"}},
      {"дім", {"f"}},
      {"звiт", {}},  // a Latin i is not a Cyrillic і
      {"quarter звіт", {}},
  };
  for (const auto& [query, expected] : cases) {
    clip->query.set(query);
    EXPECT_EQ(visibleIds(), expected) << query.toStdString();
  }
}

TEST_F(ClipListing, KindAndApplicationFiltersNarrowOnlyTheCards) {
  // A selection other than zero, so that the reset by the filter change below can be seen.
  clip->sel.set(4);
  clip->kinds.set({"link"});
  EXPECT_EQ(clip->sel(), 0) << "a filter change selects the first card";
  clip->app.set(QStringLiteral("Пошта"));
  // The links are b and d, the entries from Пошта are c and d; the filters combine, which leaves
  // d.
  EXPECT_EQ(visibleIds(), QStringList{"d"});
  QStringList kinds;
  for (const ClipKindInfo& k : clip->kindsHere()) kinds.append(k.id);
  // Still all three kinds of the space while a single link is shown: the list of kinds ignores the
  // kind and application filters, or the user could not switch to another kind.
  EXPECT_EQ(kinds, (QStringList{"text", "link", "shot"})) << "in the kinds table's order";
  EXPECT_EQ(clip->kindCount("link"), 2);

  // F1 holds just c, a text. The link filter survives the change of space, so its count drops to
  // zero and no card is left.
  clip->filter.set({ClipFilter::folder, "F1"});
  kinds.clear();
  for (const ClipKindInfo& k : clip->kindsHere()) kinds.append(k.id);
  EXPECT_EQ(kinds, QStringList{"text"});
  EXPECT_EQ(clip->kindCount("link"), 0);
  EXPECT_TRUE(clip->visible().isEmpty());
}

TEST_F(ClipListing, AppsHereAreTheFourMostFrequentThenByName) {
  ClipDB d;
  // Г and В tie at three, А and Б at two, and each pair is stored in reverse order so that sorting
  // by name shows. Термінал, with one entry, is the fifth and falls out.
  const QList<std::pair<QString, int>> apps{{"Б", 2}, {"Термінал", 1}, {"Г", 3}, {"А", 2}, {"В", 3}};
  int n = 0;
  for (const auto& [name, times] : apps)
    for (int i = 0; i < times; ++i) {
      d.items.append(clipEntry(QString::number(n++), "текст", "text", name));
      // Numbered by copy, so В gets В0, В1 and В2, and the expected В2 shows which one was taken.
      d.items.last().bundle = name + QString::number(i);
    }
  d.items.append(clipEntry("no-app", "без програми", "text", ""));
  fill(d);
  const QList<ClipAppHere> expected{{"В", "В2"}, {"Г", "Г2"}, {"А", "А1"}, {"Б", "Б1"}};
  EXPECT_EQ(clip->appsHere(), expected) << "the last bundle of each application";
}

TEST_F(ClipListing, ShowsAtMostThreeHundredCards) {
  ClipDB d;
  for (int i = 0; i < 450; ++i) d.items.append(clipEntry(QString::number(i), "запис"));
  // Entry 449 lies far beyond the cap, so it can be shown only if pins are moved forward before
  // the list is cut.
  d.items.last().pinned = true;
  fill(d);
  const QList<ClipItem> shown = clip->visible();
  ASSERT_EQ(shown.size(), Clip::visibleCap);
  EXPECT_EQ(shown.first().id, "449");
  // The pinned card takes one of the 300 places, leaving 299 for entries 0 to 298.
  EXPECT_EQ(shown.last().id, "298");
}

// Goes from a missing file to a present one under the same name, to show that a failure isn't
// remembered for good.
TEST_F(ClipListing, PicturesLoadFromTheStoreAndFailuresAreRetried) {
  const auto settled = [&](const ClipItem& item) {
    return QTest::qWaitFor(
        [&] {
          // Asking is what starts the work, and after a retry is due it has to be asked again, so
          // each round asks before it looks at the waiting state.
          clip->picture(item);
          return !clip->pictureWaiting(item);
        },
        30000);
  };
  ClipItem stored = clipEntry("s", "Скрін", "shot");
  stored.image = QStringLiteral("0123456789abcdef0123.png");
  ASSERT_TRUE(settled(stored));
  // Nothing has been saved under this name yet, so the settled answer is no picture.
  EXPECT_FALSE(clip->picture(stored));
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(clip->imgDir() + "/" + *stored.image));
  // A change of the history tries the pictures that had none again.
  fill({});
  // The file alone would not be noticed; the change of history above lets the same item be tried
  // anew.
  ASSERT_TRUE(settled(stored));
  ASSERT_TRUE(clip->picture(stored));
  EXPECT_EQ(clip->picture(stored)->size(), QSize(8, 6));
  ClipItem copied = clipEntry("f", "скрін — 1.png", "file");
  // The copied file doesn't exist and the item has no stored image to fall back on.
  copied.files = QStringList{home.file("Знімки/скрін — 1.png")};
  ASSERT_TRUE(settled(copied));
  EXPECT_FALSE(clip->picture(copied));
  EXPECT_FALSE(clip->icon(std::nullopt));
  EXPECT_FALSE(clip->icon(QStringLiteral("org.example.NotInstalled")));
}

// A copied file URL may name a FIFO or a device: the card gets no picture,
// at once, instead of a panel that waits for a writer for ever.
TEST_F(ClipListing, APictureThatIsNoRegularFileIsNone) {
  ::alarm(60);
  // Opening a FIFO for reading normally blocks until a writer comes. A test stuck there could not
  // report anything, so the alarm above ends the process after 60 seconds.
  const QString fifo = home.file("Знімки/канал — не файл.png");
  QDir().mkpath(QFileInfo(fifo).path());
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString stored = "0123456789abcdef0123.png";
  // The stored image is a FIFO as well, so the fallback from the copied file meets the same trap.
  ASSERT_EQ(::mkfifo(QFile::encodeName(clip->imgDir() + "/" + stored).constData(), 0600), 0);
  // /dev/zero opens at once but never ends, so a check that merely avoids blocking would not be
  // enough.
  for (const QString& path : {fifo, QStringLiteral("/dev/zero"), clip->imgDir() + "/" + stored})
    EXPECT_FALSE(readClipPicture(path)) << path.toStdString();

  ClipItem copied = test::clipEntry("f", "канал — не файл.png", "file");
  copied.files = QStringList{fifo};
  copied.image = stored;
  // The first request returns empty at once and leaves the item waiting; the final answer, also
  // empty, comes once the waiting is over.
  EXPECT_FALSE(clip->picture(copied));
  EXPECT_TRUE(clip->pictureWaiting(copied));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        clip->picture(copied);
        return !clip->pictureWaiting(copied);
      },
      30000));
  EXPECT_FALSE(clip->picture(copied));
  ::alarm(0);
}

// The card's picture is made on the pool at a card's size; a paste or a
// reading of the text takes the whole picture from its file.
TEST_F(ClipListing, ACardsPictureIsMadeOffTheMainThreadAtACardsSize) {
  const QString path = home.file("Фото/Панорама — озеро.png");
  QDir().mkpath(QFileInfo(path).path());
  // Twice as wide as high and larger than a card, so both the scaling and the kept proportions can
  // be checked.
  QImage wide(3000, 1500, QImage::Format_RGB32);
  wide.fill(Qt::darkCyan);
  ASSERT_TRUE(wide.save(path, "PNG"));
  ClipItem copied = test::clipEntry("p", "Панорама — озеро.png", "image");
  copied.files = QStringList{path};

  EXPECT_FALSE(clip->picture(copied));
  EXPECT_TRUE(clip->pictureWaiting(copied));
  int told = 0;
  // Declared after told, so it is destroyed first and the connection ends before the counter it
  // writes to is gone.
  QObject scope;
  // Counts the changes of the pictures field alone; other notices from clip add zero.
  QObject::connect(clip.get(), &Clip::changed, &scope,
                   [&](ClipField field) { told += field == ClipField::pictures; });
  std::optional<QImage> card;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (card = clip->picture(copied)).has_value(); }, 30000));
  // The longer side becomes pictureSide and the 2:1 shape makes the other one half of it.
  EXPECT_EQ(card->size(), QSize(Clip::pictureSide, Clip::pictureSide / 2));
  // One finished picture gives one notice, however often the loop above asked for it.
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(clip->pictureWaiting(copied));
  EXPECT_EQ(readClipPicture(path)->size(), QSize(3000, 1500));
}

}  // namespace
}  // namespace nork
