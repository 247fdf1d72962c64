// Keeping entries: pins, folders, tags, deleting, cards dropped on the
// sidebar, and what reaches clip.json.
#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QTest>

#include "clip_history_fixture.h"
#include "core/stored_files.h"

namespace nork {
namespace {

using test::clipEntry;

// Starts each test with three loose entries, one folder and one tag. None is pinned, so the order
// of cards is a, b, c and a selection index can be read straight from it.
class ClipOrganise : public test::ClipHistory {
 protected:
  void SetUp() override {
    ClipHistory::SetUp();
    ClipDB d;
    d.folders = {{"F1", "Робота — звіти"}};
    // Colour 7 is the last of the palette, so the first recolor has to wrap round.
    d.tags = {{"T1", "Терміново", 7}};
    d.items = {clipEntry("a", "Купити хліб"), clipEntry("b", "Звіт за квартал"), clipEntry("c", "Рахунок")};
    fill(d);
  }

  // Decodes clip.json afresh from disk, so a test compares what was saved and not what clip holds
  // in memory. A file that can't be read is decoded as empty bytes.
  std::optional<ClipDB> stored() const {
    return decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or(""));
  }
};

// Without a value the call flips the membership; true and false set it and may be repeated without
// effect.
TEST_F(ClipOrganise, FolderAndTagMembershipFollowsTheSwitch) {
  struct Step {
    std::optional<bool> on;
    QStringList before, after;
  };
  // Flipping removes the id when it is present, even twice, and leaves others such as F9 in place.
  // Adding puts the id at the end and never a second time.
  const QList<Step> steps{
      {std::nullopt, {}, {"F1"}},
      {std::nullopt, {"F1"}, {}},
      {std::nullopt, {"F1", "F9", "F1"}, {"F9"}},  // every occurrence goes
      {true, {"F1"}, {"F1"}},
      {true, {"F9"}, {"F9", "F1"}},
      {false, {"F1", "F1"}, {}},
      {false, {}, {}},
  };
  for (const Step& s : steps) {
    // Each step overwrites both lists, so no step depends on the one before. F1 serves as a tag id
    // too, though no such tag exists: the toggle works on the entry's ids alone.
    clip->db.update([&](ClipDB& d) {
      d.items[1].folders = s.before;
      d.items[1].tags = s.before;
    });
    clip->toggleFolder("b", "F1", s.on);
    clip->toggleTag("b", "F1", s.on);
    EXPECT_EQ(entry("b")->folders, s.after) << s.before.join(',').toStdString();
    EXPECT_EQ(entry("b")->tags, s.after) << s.before.join(',').toStdString();
  }
  // An id that no entry has must leave the whole store equal, not just the entries.
  const ClipDB before = clip->db();
  clip->toggleFolder("нема", "F1");
  clip->pin("нема");
  EXPECT_EQ(clip->db(), before);
}

TEST_F(ClipOrganise, PinFlipsAndReachesTheStore) {
  clip->pin("c");
  EXPECT_TRUE(entry("c")->pinned);
  // The change is in memory at once but reaches the file later, so the test polls until both hold
  // the same items.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored() && stored()->items == clip->db().items; }, 10000));
  clip->pin("c");
  EXPECT_FALSE(entry("c")->pinned);
}

// create works from adding, newName and assignTo, which the sidebar sets beforehand, and it clears
// them so that the next creation starts afresh.
TEST_F(ClipOrganise, CreatingFromTheSidebarOpensTheSpaceFromACardFilesTheCard) {
  clip->adding.set(QStringLiteral("folder"));
  clip->newName.set(QStringLiteral("  Документи — 2026 "));
  clip->create();
  ASSERT_EQ(clip->db().folders.size(), 2);
  const ClipFolder made = clip->db().folders.last();
  // Spaces around the name are cut off, those inside it stay.
  EXPECT_EQ(made.name, "Документи — 2026");
  // Ids are UUIDs in upper case, and since ids compare exactly, the case matters.
  EXPECT_EQ(made.id, made.id.toUpper());
  EXPECT_EQ(QUuid::fromString(made.id).isNull(), false);
  // With no card to file, the new and still empty folder becomes the open space.
  EXPECT_EQ(clip->filter(), (ClipFilter{ClipFilter::folder, made.id}));
  EXPECT_TRUE(clip->visible().isEmpty());
  EXPECT_FALSE(clip->adding());
  EXPECT_EQ(clip->newName(), "");

  clip->filter.set({});
  clip->adding.set(QStringLiteral("tag"));
  clip->newName.set(QStringLiteral("Оплата"));
  // Naming a card changes the outcome: the card gets the new tag and the filter is left alone.
  clip->assignTo = QStringLiteral("a");
  clip->create();
  const ClipTag tag = clip->db().tags.last();
  EXPECT_EQ(tag.color, 1) << "the number of tags before it";
  EXPECT_EQ(entry("a")->tags, QStringList{tag.id});
  EXPECT_EQ(clip->filter(), ClipFilter{}) << "the space stays";
  EXPECT_FALSE(clip->assignTo);

  clip->adding.set(QStringLiteral("folder"));
  // A name of white space counts as empty: nothing is made, but the input still closes.
  clip->newName.set(QStringLiteral(" \t "));
  clip->create();
  EXPECT_EQ(clip->db().folders.size(), 2);
  EXPECT_FALSE(clip->adding());
}

// A new tag's colour is the number of tags before it, taken round a palette of eight.
TEST_F(ClipOrganise, TagColoursGoRoundThePalette) {
  for (int n = 0; n < 8; ++n) {
    clip->adding.set(QStringLiteral("tag"));
    clip->newName.set(QStringLiteral("Мітка %1").arg(n));
    clip->create();
  }
  ASSERT_EQ(clip->db().tags.size(), 9);
  // Eight tags came before this one, T1 and seven of the new ones, and 8 wraps to 0.
  EXPECT_EQ(clip->db().tags[8].color, 0) << "the ninth tag";
  clip->recolor("T1");
  // T1 began at 7, so one step leads to 0 and the next to 1.
  EXPECT_EQ(clip->db().tags[0].color, 0);
  clip->recolor("T1");
  EXPECT_EQ(clip->db().tags[0].color, 1);
}

TEST_F(ClipOrganise, DeletingAFolderOrTagKeepsItsEntries) {
  clip->toggleFolder("b", "F1", true);
  clip->toggleTag("b", "T1", true);
  // The folder about to be deleted is the open space, which would otherwise leave the filter on an
  // id that no longer exists.
  clip->filter.set({ClipFilter::folder, "F1"});
  clip->deleteFolder("F1");
  EXPECT_EQ(clip->filter(), ClipFilter{});
  EXPECT_TRUE(clip->db().folders.isEmpty());
  ASSERT_TRUE(entry("b"));
  EXPECT_TRUE(entry("b")->folders.isEmpty());
  // Removing the folder's id must not touch the entry's tags.
  EXPECT_EQ(entry("b")->tags, QStringList{"T1"});
  // This time a space other than the deleted one is open, so the filter has no reason to move.
  clip->filter.set({ClipFilter::pinned, {}});
  clip->deleteTag("T1");
  EXPECT_EQ(clip->filter(), (ClipFilter{ClipFilter::pinned, {}})) << "another space stays";
  EXPECT_TRUE(entry("b")->tags.isEmpty());
  EXPECT_EQ(clip->db().items.size(), 3);
}

TEST_F(ClipOrganise, ClearLooseKeepsEveryKeptEntry) {
  clip->db.update([](ClipDB& d) {
    d.items.append(clipEntry("pinned", "п"));
    d.items.last().pinned = true;
    d.items.append(clipEntry("filed", "ф"));
    d.items.last().folders = {"F1"};
    d.items.append(clipEntry("tagged", "т"));
    // A tag id whose tag is gone still keeps its entry: what counts is that the entry has an id,
    // not that the tag can be found.
    d.items.last().tags = {"T-gone"};
  });
  // Points into a list of six; after clearing three are left, so index 4 would be past the end.
  clip->sel.set(4);
  clip->clearLoose();
  EXPECT_EQ(ids(clip->db().items), (QStringList{"pinned", "filed", "tagged"}));
  EXPECT_EQ(clip->sel(), 0);
}

TEST_F(ClipOrganise, RemovingKeepsTheSelectionOnACard) {
  // Index 2 is c, the last card. Once it is removed the selection has to step back to 1.
  clip->sel.set(2);
  clip->remove("c");
  EXPECT_EQ(clip->sel(), 1) << "the new last card";
  EXPECT_EQ(ids(clip->db().items), (QStringList{"a", "b"}));
  clip->remove("a");
  clip->remove("b");
  // With no cards left the selection rests at 0 and doesn't go below it.
  EXPECT_EQ(clip->sel(), 0);
}

TEST_F(ClipOrganise, OnlyOwnCardsAreFiledByADrop) {
  // The drag data is owned by the test here, as no drag is run that would take it over.
  std::unique_ptr<QMimeData> card(Clip::drag(*entry("b")));
  EXPECT_EQ(card->text(), "Звіт за квартал") << "what another program receives";
  EXPECT_TRUE(clip->drop(card.get(), true, QStringLiteral("F1"), std::nullopt));
  EXPECT_EQ(entry("b")->folders, QStringList{"F1"});
  // A drop sets membership rather than flipping it, unlike toggleFolder without a value.
  EXPECT_TRUE(clip->drop(card.get(), true, QStringLiteral("F1"), std::nullopt));
  EXPECT_EQ(entry("b")->folders, QStringList{"F1"}) << "a second drop does not take it out";
  EXPECT_TRUE(clip->drop(card.get(), true, std::nullopt, QStringLiteral("T1")));
  EXPECT_EQ(entry("b")->tags, QStringList{"T1"});

  // The same data as before; the false alone, meaning a foreign source, makes the drop refused.
  EXPECT_FALSE(clip->drop(card.get(), false, std::nullopt, QStringLiteral("T1"))) << "from another process";
  QMimeData plain;
  // The text equals the id of an entry, yet without the card's own data type it is not taken for a
  // card.
  plain.setText("b");
  EXPECT_FALSE(clip->drop(&plain, true, QStringLiteral("F1"), std::nullopt));
  QMimeData broken;
  // These bytes aren't valid UTF-8 and match no entry. The drop is still accepted because of its
  // type, but the store stays as it was.
  broken.setData(Clip::dragType, QByteArray("\xff\xfe", 2));
  const ClipDB before = clip->db();
  EXPECT_TRUE(clip->drop(&broken, true, QStringLiteral("F1"), std::nullopt));
  EXPECT_EQ(clip->db(), before);
}

TEST_F(ClipOrganise, PictureOfAFileEntryFallsBackToTheStoredImage) {
  // Pictures are made off the main thread: each look waits for the answer.
  const auto picture = [&](const ClipItem& item) {
    // Asks in each round, as asking starts the work, and returns the answer once nothing is
    // pending.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          clip->picture(item);
          return !clip->pictureWaiting(item);
        },
        30000));
    return clip->picture(item);
  };
  // 5 by 4 here and 3 by 3 below, so the size tells which source a picture came from.
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(clip->imgDir() + "/00112233445566778899.png"));
  ClipItem files = clipEntry("f", "", "file");
  // A text file can't be read as a picture, and with no stored image yet there is nothing to show.
  files.files = QStringList{home.write("Документи/нотатка — 1.txt", "не картинка")};
  EXPECT_FALSE(picture(files));
  files.image = QStringLiteral("00112233445566778899.png");
  ASSERT_TRUE(picture(files));
  EXPECT_EQ(picture(files)->size(), QSize(5, 4));
  QImage other(3, 3, QImage::Format_RGB32);
  other.fill(Qt::green);
  const QString path = home.file("Знімки/скрін — 2.png");
  QDir().mkpath(home.file("Знімки"));
  ASSERT_TRUE(other.save(path));
  // Now both sources hold a picture, which puts their order to the test.
  files.files = QStringList{path};
  ASSERT_TRUE(picture(files));
  EXPECT_EQ(picture(files)->size(), QSize(3, 3)) << "the file comes first";
}

}  // namespace
}  // namespace nork
