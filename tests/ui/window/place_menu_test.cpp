/*
 * Fills the menus that place a meeting in folders, give it tags and link it to other meetings,
 * then triggers their entries and checks the result. Each entry changes the model's library at
 * once, and expectSaved compares that with the stored copy. The entries' texts carry the current
 * state as a check mark, so tests refill a menu after a change and pick entries by their full
 * text. The last test checks the order and the limit of the link candidates directly.
 */
#include <QMenu>

#include "placing_fixture.h"
#include "ui/window/place_menu.h"

namespace {

using nork::Library;
using nork::Placement;

// Every test starts with the meeting `t` in folder F2, with tag T1 and one link to an older
// meeting.
class PlaceMenu : public nork::test::Placing {
 protected:
  void SetUp() override {
    // The base has to run first: the lines below need its model and its folder.
    Placing::SetUp();
    t = meeting("2025-03-07 09-15 — Нарада");
    list({"2025-03-05 08-00 — Ранок", "2025-03-07 09-15 — Нарада", "2025-03-09 11-00 — План", "нотатка"});
    m->lib.update([](Library& l) {
      l.folders = {{"F1", "Бюджет"}, {"F2", "R&D"}};
      l.tags = {{"T1", "Фінанси", 0x15803D}, {"T2", "Клієнти", 0xD9822B}};
      l.items.insert(key, Placement{{"F2"}, {"T1"}, {}, {}, QStringList{"2025-03-05 08-00 — Ранок.txt"}});
    });
  }
  static inline const QString key = "2025-03-07 09-15 — Нарада.txt";
  QString t;  // the home's folder is known once SetUp has run

  static QStringList titles(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
      out << (a->isSeparator() ? QStringLiteral("—") : a->menu() ? "▸ " + a->text() : a->text());
    return out;
  }
  // Fills a fresh menu and chooses the entry, as the owner rebuilds it on each opening.
  template <typename Fill>
  void choose(Fill fill, const QString& text) {
    // Marks are set when a menu is filled, so one kept from an earlier step would still show the
    // old texts.
    QMenu menu;
    fill(menu);
    for (QAction* a : menu.actions())
      if (a->text() == text) {
        a->trigger();
        return;
      }
    ADD_FAILURE() << "no entry " << text.toStdString();
  }
  auto folderItems() {
    return [this](QMenu& menu) { nork::fillFolderItems(menu, *m, t); };
  }
};

TEST_F(PlaceMenu, FolderItemsMarkTheMeetingsFoldersAndActAtOnce) {
  QMenu menu;
  nork::fillFolderItems(menu, *m, t);
  // Qt reads a single ampersand in a menu text as a shortcut mark, so "R&D" has to be written
  // "R&&D" to show correctly.
  EXPECT_EQ(titles(menu), QStringList({"Бюджет", "✓ R&&D", "Прибрати з усіх папок", "—", "Нова папка…"}));

  struct Step {
    const char* entry;
    QStringList folders;
  };
  // The steps build on each other: from F2, the first adds F1 at the end, the second takes F2 out,
  // the third empties the list. The fourth files the meeting again so that the last has a folder
  // to clear.
  const QList<Step> steps = {
      {"Бюджет", {"F2", "F1"}},      {"✓ R&&D", {"F1"}}, {"✓ Бюджет", {}}, {"R&&D", {"F2"}},
      {"Прибрати з усіх папок", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entry);
    choose(folderItems(), s.entry);
    EXPECT_EQ(m->placement(t).folders, s.folders);
    expectSaved();
  }
  EXPECT_EQ(m->placement(t).tags, QStringList{"T1"});  // the rest of the placement stays
}

TEST_F(PlaceMenu, UnfilingDependsOnTheStoredIdsAlone) {
  const QString other = meeting("2025-03-09 11-00 — План");
  QMenu none;
  nork::fillFolderItems(none, *m, other);
  EXPECT_FALSE(titles(none).contains("Прибрати з усіх папок"));

  m->lib.update([](Library& l) {
    // The id "gone" belongs to no folder, so no entry is checked. The entry for leaving all
    // folders must still appear, or the stale id could not be removed from this menu.
    l.items.insert("2025-03-09 11-00 — План.txt", Placement{{"gone"}, {}, {}, {}, {}});
  });
  QMenu stale;
  nork::fillFolderItems(stale, *m, other);
  EXPECT_EQ(titles(stale), QStringList({"Бюджет", "R&&D", "Прибрати з усіх папок", "—", "Нова папка…"}));
}

TEST_F(PlaceMenu, NewFolderFilesTheMeetingUnlessTheNameIsBlank) {
  const Library before = m->lib();
  // One answer is no name at all, the other just spaces. Both must leave the whole library equal
  // to the copy taken before.
  dialogs.names = {std::nullopt, QString("   ")};
  choose(folderItems(), "Нова папка…");
  choose(folderItems(), "Нова папка…");
  EXPECT_EQ(m->lib(), before);

  dialogs.names = {QString(" Проєкти ")};
  choose(folderItems(), "Нова папка…");
  // Index 2 is the third question, because the two refused rounds were recorded as well.
  EXPECT_EQ(dialogs.namesAsked.value(2), qMakePair(QString("Нова папка"), QString()));
  ASSERT_EQ(m->lib().folders.size(), 3);
  const auto folder = m->lib().folders[2];
  EXPECT_EQ(folder.name, "Проєкти");
  EXPECT_EQ(folder.id, folder.id.toUpper());
  // The name loses its outer spaces, and the new folder is added after F2 instead of replacing it.
  EXPECT_EQ(m->placement(t).folders, QStringList({"F2", folder.id}));
  expectSaved();
}

TEST_F(PlaceMenu, TagItemsToggleAndHandNewTagToTheOwner) {
  int adding = 0;
  // Choosing the new tag entry does no more than call the owner's function: the counter goes up
  // and the library still has two tags.
  const auto fill = [&](QMenu& menu) { nork::fillTagItems(menu, *m, t, [&] { ++adding; }); };
  QMenu menu;
  fill(menu);
  EXPECT_EQ(titles(menu), QStringList({"✓ Фінанси", "Клієнти", "—", "Новий тег…"}));
  choose(fill, "Клієнти");
  EXPECT_EQ(m->placement(t).tags, QStringList({"T1", "T2"}));
  choose(fill, "✓ Фінанси");
  EXPECT_EQ(m->placement(t).tags, QStringList{"T2"});
  expectSaved();
  choose(fill, "Новий тег…");
  EXPECT_EQ(adding, 1);
  EXPECT_EQ(m->lib().tags.size(), 2);
}

TEST_F(PlaceMenu, PlaceMenuHoldsFoldersAndBareTags) {
  QMenu menu;
  nork::fillPlaceMenu(menu, *m, t);
  ASSERT_EQ(titles(menu), QStringList({"▸ Папки", "▸ Теги"}));
  QMenu* folders = menu.actions()[0]->menu();
  QMenu* tags = menu.actions()[1]->menu();
  EXPECT_EQ(titles(*folders), QStringList({"Бюджет", "✓ R&&D", "Прибрати з усіх папок", "—", "Нова папка…"}));
  // Here the tags come without the separator and the new tag entry that fillTagItems adds.
  EXPECT_EQ(titles(*tags), QStringList({"✓ Фінанси", "Клієнти"}));
  tags->actions()[1]->trigger();
  EXPECT_EQ(m->placement(t).tags, QStringList({"T1", "T2"}));
  folders->actions()[0]->trigger();
  EXPECT_EQ(m->placement(t).folders, QStringList({"F2", "F1"}));
  expectSaved();
}

TEST_F(PlaceMenu, AnEmptyLibraryOffersOnlyTheWaysToMakeOne) {
  m->lib.set(Library{});
  QMenu folders, tags, place;
  nork::fillFolderItems(folders, *m, t);
  // An empty callback is enough, since the entry that would call it is not triggered.
  nork::fillTagItems(tags, *m, t, {});
  nork::fillPlaceMenu(place, *m, t);
  EXPECT_EQ(titles(folders), QStringList({"—", "Нова папка…"}));
  EXPECT_EQ(titles(tags), QStringList({"—", "Новий тег…"}));
  // With no tags the submenu holds one disabled line that tells where to create one.
  QMenu* inert = place.actions()[1]->menu();
  EXPECT_EQ(titles(*inert), QStringList{"Створіть тег кнопкою ＋ зліва"});
  EXPECT_FALSE(inert->actions()[0]->isEnabled());
}

TEST_F(PlaceMenu, LinkItemsOfferOtherMeetingsNewestFirstWithTheirDay) {
  // The stored title changes the label but not the place in the list, which follows the file name.
  // The day also comes from the file name, so the undated note ends with an empty one.
  m->titles.set({{"2025-03-09 11-00 — План.txt", "План & бюджет"}});
  QMenu menu;
  nork::fillLinkItems(menu, *m, t);
  // Plain string order: a stem with no date head sorts above the dated ones.
  EXPECT_EQ(titles(menu), QStringList({"нотатка · ", "План && бюджет · 09.03", "✓ Ранок · 05.03"}));

  const auto fill = [this](QMenu& menu) { nork::fillLinkItems(menu, *m, t); };
  // The new link goes after the existing one, so `linked` keeps the order of linking and not that
  // of the menu.
  choose(fill, "План && бюджет · 09.03");
  EXPECT_EQ(m->placement(t).linked,
            QStringList({"2025-03-05 08-00 — Ранок.txt", "2025-03-09 11-00 — План.txt"}));
  choose(fill, "✓ Ранок · 05.03");
  choose(fill, "✓ План && бюджет · 09.03");
  // The last unlink leaves no list at all, on disk as in memory.
  EXPECT_EQ(m->placement(t).linked, std::nullopt);
  EXPECT_FALSE(stored().items.value(key).toJson().contains("linked"));
  expectSaved();
}

TEST_F(PlaceMenu, LinkCandidatesKeepTheFortyGreatestStemsInAStableOrder) {
  QStringList items;
  QStringList copies;  // equal stems in folders of their own keep the list's order
  // Half of the copies go before the dated meetings and half after, so the sort has to bring them
  // together and still keep 0 to 13 in order.
  for (int i = 0; i < 14; ++i) copies << QString("/d%1/2025-01-01 10-00 — Копія.txt").arg(i);
  items << copies.mid(0, 7);
  for (int day = 1; day <= 28; ++day)
    items << meeting(QString("2025-02-%1 10-00 — Зустріч").arg(day, 2, 10, QChar('0')));
  items << copies.mid(7);
  const QString self = meeting("2025-02-28 10-00 — Зустріч");  // the newest is never offered to itself
  const QStringList out = nork::linkCandidates(items, self);
  // 14 copies and 28 dated meetings make 42; without the meeting itself 41 remain, and the limit
  // of 40 drops one.
  ASSERT_EQ(out.size(), 40);  // 41 others, the last one cut
  EXPECT_FALSE(out.contains(self));
  EXPECT_EQ(out.first(), meeting("2025-02-27 10-00 — Зустріч"));
  // The 27 dated meetings fill places 0 to 26, from 27 February down to the 1st. The 13 places
  // left go to the copies, and the fourteenth is cut.
  EXPECT_EQ(out[26], meeting("2025-02-01 10-00 — Зустріч"));
  EXPECT_EQ(out.mid(27), copies.mid(0, 13));

  // A meeting in the middle is offered both newer and older ones.
  const QStringList middle = nork::linkCandidates(items, meeting("2025-02-10 10-00 — Зустріч"));
  EXPECT_EQ(middle.first(), meeting("2025-02-28 10-00 — Зустріч"));
  EXPECT_TRUE(middle.contains(meeting("2025-02-09 10-00 — Зустріч")));
}

}  // namespace
