#include "ui/header/people_menu.h"

#include <QStyle>
#include <QTest>

#include "core/constants.h"
#include "header_fixture.h"

namespace nork::test {
namespace {

class PeopleMenu : public Header {
 protected:
  void SetUp() override {
    Header::SetUp();
    m->lib.update([&](Library& l) {
      l.people = QStringList{"Олена", "Андрій", "олена"};
      // Stored in code-point order ("ІТ" first); shown in the alphabet's.
      l.groups = QMap<QString, QStringList>{
          {"Аудит", {}}, {"Бухгалтерія", {"Олена", "Тарас", "Андрій"}}, {"ІТ", {"Андрій"}}};
      l.items.insert(key, Placement{{}, {}, {"Андрій"}, {}, {}});
    });
    m->saveLib();
  }
  QStringList people() const { return m->placement(t).people; }
  // Fills a fresh menu, as each opening does, and chooses the entry.
  void choose(const QString& text, const QString& submenu = {}, const QString& inner = {}) {
    QMenu menu;
    fillPeopleMenu(menu, *m, t);
    QMenu* in = &menu;
    for (const QString& level : {submenu, inner}) {
      if (level.isEmpty()) continue;
      QAction* a = entry(*in, level);
      ASSERT_TRUE(a && a->menu()) << level.toStdString();
      in = a->menu();
    }
    QAction* a = entry(*in, text);
    ASSERT_TRUE(a) << "no entry " << text.toStdString() << " in " << titles(*in).join(" | ").toStdString();
    a->trigger();
  }
};

TEST_F(PeopleMenu, ListsGroupsInAlphabetOrderThenKnownPeopleThenTheirActions) {
  QMenu menu;
  fillPeopleMenu(menu, *m, t);
  EXPECT_EQ(titles(menu),
            QStringList({"§ Групи — позначити всіх", "Аудит (0)", "Бухгалтерія (3)", "✓ ІТ (1)", "—", "Олена",
                         "✓ Андрій", "олена", "—", "Новий учасник…", "▸ Групи…"}));
  QMenu* groups = entry(menu, "Групи…")->menu();
  EXPECT_EQ(titles(*groups),
            QStringList({"▸ Аудит", "▸ Бухгалтерія", "▸ ІТ", "—", "Нова група з поточних учасників…"}));
  // A member who is no known person (Тарас) counts, but has no entry.
  EXPECT_EQ(titles(*entry(*groups, "Бухгалтерія")->menu()),
            QStringList({"✓ Олена", "✓ Андрій", "олена", "—", "Видалити групу «Бухгалтерія»"}));
}

// The groups' section title is shown whole: the menu, sized to its entries,
// is as wide as the title and the style's insets around it.
TEST_F(PeopleMenu, TheSectionTitleIsNotCut) {
  m->lib.update([&](Library& l) { l.people = QStringList{"Ія"}; });
  QMenu menu;
  fillPeopleMenu(menu, *m, t);
  menu.popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const QStyle* style = menu.style();
  const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                    style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu);
  const int inset = 5;  // the style's margin on each side of a section title
  const int room = menu.width() - 2 * (frame + inset);
  EXPECT_GE(room, QFontMetrics(menu.font()).horizontalAdvance("Групи — позначити всіх"));
  menu.close();
}

TEST_F(PeopleMenu, EachChoiceChangesTheMeetingOrTheGroupsAndIsSaved) {
  struct Step {
    QString entry, submenu, inner;
    QStringList people;
    QStringList bookkeeping;  // members of "Бухгалтерія"
  };
  const QStringList all = {"Олена", "Тарас", "Андрій"};
  const QList<Step> steps = {
      // Off: the missing members join in the group's order; the present one stays.
      {"Бухгалтерія (3)", {}, {}, {"Андрій", "Олена", "Тарас"}, all},
      // On: exactly its members go, whoever else is there stays.
      {"олена", {}, {}, {"Андрій", "Олена", "Тарас", "олена"}, all},
      {"✓ Бухгалтерія (3)", {}, {}, {"олена"}, all},
      {"Аудит (0)", {}, {}, {"олена"}, all},
      {"✓ олена", {}, {}, {}, all},
      {"✓ Олена", "Групи…", "Бухгалтерія", {}, {"Тарас", "Андрій"}},
      {"✓ Андрій", "Групи…", "Бухгалтерія", {}, {"Тарас"}},
      {"Тарас", {}, {}, {}, {"Тарас"}},  // no entry: not a known person
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entry.toStdString());
    if (s.entry == "Тарас") {
      QMenu menu;
      fillPeopleMenu(menu, *m, t);
      EXPECT_EQ(entry(*entry(*entry(menu, "Групи…")->menu(), "Бухгалтерія")->menu(), "Тарас"), nullptr);
      continue;
    }
    choose(s.entry, s.submenu, s.inner);
    EXPECT_EQ(people(), s.people);
    EXPECT_EQ(m->members("Бухгалтерія"), s.bookkeeping);
    expectSaved();
  }
  // Toggling a group never adds its members to the known people.
  EXPECT_EQ(m->knownPeople(), QStringList({"Олена", "Андрій", "олена"}));

  // An emptied group stays, with no mark and the count 0, until deleted.
  m->toggleMember("Бухгалтерія", "Тарас");
  QMenu menu;
  fillPeopleMenu(menu, *m, t);
  EXPECT_NE(entry(menu, "Бухгалтерія (0)"), nullptr);
  choose("Видалити групу «Бухгалтерія»", "Групи…", "Бухгалтерія");
  EXPECT_EQ(m->groupNames(), QStringList({"Аудит", "ІТ"}));
  expectSaved();
}

TEST_F(PeopleMenu, NewParticipantIsNormalisedAndRefusedWhenItWouldBreakAFile) {
  struct Case {
    std::optional<QString> typed;
    QStringList people;     // the meeting's people afterwards
    QString known;          // the last known person afterwards
    bool informed = false;  // a refusal explained
  };
  const QList<Case> cases = {
      {std::nullopt, {"Андрій"}, "олена"},
      {"   ", {"Андрій"}, "олена"},
      {ownerName, {"Андрій"}, "олена"},
      {" Андрій ", {"Андрій"}, "олена"},
      {"  Ірина\n\tКоваль\u0007 ", {"Андрій", "Ірина Коваль"}, "Ірина Коваль"},
      {"Борис] Петро: так", {"Андрій", "Ірина Коваль"}, "Ірина Коваль", true},
      {"**Боб**", {"Андрій", "Ірина Коваль"}, "Ірина Коваль", true},
      {"АНДРІЙ", {"Андрій", "Ірина Коваль", "АНДРІЙ"}, "АНДРІЙ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or("(cancel)").toStdString());
    dialogs.names = {c.typed};
    dialogs.informed.clear();
    choose("Новий учасник…");
    EXPECT_EQ(dialogs.namesAsked.last().first, "Новий учасник");
    EXPECT_EQ(people(), c.people);
    EXPECT_EQ(m->knownPeople().last(), c.known);
    EXPECT_EQ(dialogs.informed.size(), c.informed ? 1 : 0);
    expectSaved();
  }
  QMenu menu;
  fillPeopleMenu(menu, *m, t);
  EXPECT_NE(entry(menu, "✓ Ірина Коваль"), nullptr);
}

TEST_F(PeopleMenu, NewGroupTakesTheMeetingsPeopleWithoutTheOwner) {
  m->lib.update([&](Library& l) {
    l.items.insert(key, Placement{{}, {}, {ownerName, "Олена", "Тарас"}, {}, {}});
  });
  dialogs.names = {"ІТ", std::nullopt, "Порожня"};
  choose("Нова група з поточних учасників…", "Групи…");
  EXPECT_EQ(dialogs.namesAsked.last().first, "Назва групи (до неї підуть поточні учасники)");
  EXPECT_EQ(m->members("ІТ"), QStringList({"Олена", "Тарас"}));  // replaced
  choose("Нова група з поточних учасників…", "Групи…");          // cancelled
  EXPECT_EQ(m->groupNames().size(), 3);

  const TranscriptPath alone = meeting("2025-03-09 11-00 — План");
  QMenu menu;
  fillPeopleMenu(menu, *m, alone);
  entry(*entry(menu, "Групи…")->menu(), "Нова група з поточних учасників…")->trigger();
  EXPECT_TRUE(m->lib().groups->contains("Порожня"));
  EXPECT_TRUE(m->members("Порожня").isEmpty());
  expectSaved();
}

TEST_F(PeopleMenu, AnEmptyLibraryOffersOnlyTheNewEntriesAndAmpersandsShowAsThemselves) {
  m->lib.set(Library{});
  QMenu menu;
  fillPeopleMenu(menu, *m, t);
  EXPECT_EQ(titles(menu), QStringList({"—", "Новий учасник…", "▸ Групи…"}));
  EXPECT_EQ(titles(*entry(menu, "Групи…")->menu()), QStringList({"Нова група з поточних учасників…"}));

  m->lib.update([](Library& l) {
    l.people = QStringList{"Том & Джері"};
    l.groups = QMap<QString, QStringList>{{"R&D", {"Том & Джері"}}};
  });
  QMenu named;
  fillPeopleMenu(named, *m, t);
  EXPECT_EQ(titles(named), QStringList({"§ Групи — позначити всіх", "R&&D (1)", "—", "Том && Джері", "—",
                                        "Новий учасник…", "▸ Групи…"}));
}

}  // namespace
}  // namespace nork::test
