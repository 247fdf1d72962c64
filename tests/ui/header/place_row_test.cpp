#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ai/item_forming.h"
#include "core/constants.h"
#include "core/stored_files.h"
#include "header_fixture.h"
#include "library/meeting_files.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/ai_items.h"
#include "ui/header/header_chips.h"
#include "ui/header/place_row.h"
#include "ui/header/quick_task.h"
#include "ui/kit/popover.h"
#include "ui/kit/tag_chip.h"
#include "ui/window/new_tag.h"

namespace nork::test {
namespace {

// A chip as the user reads it: "@" a person, "#" a tag, "[symbol]" before a
// glass chip's text, "?" a suggestion, "▾" after a chip that opens a menu.
QString describe(QWidget* w) {
  // A Pick wraps another chip as its label, so the text comes from a second call: a Pick around
  // the tag "Клієнти" reads "#Клієнти▾".
  if (auto* p = dynamic_cast<Pick*>(w)) return describe(p->label()) + "▾";
  if (auto* c = dynamic_cast<TextChip*>(w)) return c->text();
  if (auto* c = dynamic_cast<TagChip*>(w)) return "#" + c->tag().name;
  if (auto* c = dynamic_cast<PersonChip*>(w)) return "@" + c->name();
  if (auto* c = dynamic_cast<GlassChip*>(w))
    return (c->symbolName().isEmpty() ? QString() : "[" + c->symbolName() + "]") + c->text();
  if (auto* c = dynamic_cast<IdeaChip*>(w)) return "?" + c->acceptButton()->text();
  // Reached by widgets of no listed type, which then show up in a failed comparison by object
  // name. The widget must exist: a null one passes through every cast above and is dereferenced
  // here.
  return w->objectName();
}

// Every widget of type T under `root` (the header's widgets carry no meta-object
// of their own, so findChildren cannot tell them apart).
template <typename T>
QList<T*> all(QWidget* root) {
  // Looks at descendants of every depth, but not at the root itself.
  QList<T*> out;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w)) out << t;
  return out;
}

QStringList describeAll(const QList<QWidget*>& list) {
  QStringList out;
  for (QWidget* w : list) out << describe(w);
  return out;
}

// The helpers work on the inherited path t, so a test that assigns another meeting to t moves
// items, offer, offered and row to that meeting as well.
class PlaceRowTest : public Header {
 protected:
  void SetUp() override {
    Header::SetUp();
    // QFile creates no missing folders, so the folder is made before the file is opened.
    // Header::SetUp has to come first, as it gives t its value.
    QDir().mkpath(globals().folder);
    QFile file(t);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[00:01] Олена: бюджет на квітень\n[00:09] Петро: кошторис до пʼятниці\n");
  }

  // Files the meeting under two folders, three tags and two people, with two linked meetings. The
  // tag "Звіт" stays off it, so that a test can add it from a menu. With the second entry Олена
  // and "Ремонт" are used twice and the others once, which is why the hero row puts those two
  // first, while the plain row keeps the library's order for tags.
  void library() {
    m->lib.update([&](Library& l) {
      l.folders = {{"F1", "Бюджет"}, {"F2", "Клієнти & партнери"}, {"F3", "Архів"}};
      l.tags = {{"T1", "Фінанси", 0x15803D},
                {"T2", "Клієнти", 0xD9822B},
                {"T3", "Ремонт", 0x7C5CD6},
                {"T4", "Звіт", 0x0EA5E9}};
      l.people = QStringList{"Олена", "Петро"};
      // The ids in the placement in another order than the library's.
      l.items.insert(key,
                     Placement{{"F2", "F1"},
                               {"T3", "T1", "T2"},
                               {"Петро", "Олена"},
                               {},
                               QStringList{"2025-03-05 08-00 — Ранок.txt", "2024-01-01 00-00 — Давно.txt"}});
      // Other meetings make Олена and "Ремонт" the most used.
      l.items.insert("2025-03-05 08-00 — Ранок.txt", Placement{{}, {"T3"}, {"Олена"}, {}, {}});
    });
  }
  void items(const QList<MeetItem>& list) { ASSERT_OK(m->saveItems(t, list)); }
  // Only kind, formed and status vary, since those decide whether an item counts as a task in the
  // header; the other values are the same for every item.
  static MeetItem item(const QString& kind, bool formed, const QString& state = "new") {
    MeetItem i(kind, formed, "Задача", "", "Олена", "12.03.2025", "auto");
    i.status = state;
    return i;
  }
  void offer(const QStringList& people, const QStringList& tags) {
    QDir().mkpath(QFileInfo(suggestFile(t)).path());
    ASSERT_OK(writeFileAtomic(suggestFile(t), QJsonDocument(Suggest{people, tags}.toJson()).toJson()));
    // The file is written without the model, so tick is raised to announce it. This comes after
    // the write, so that whatever reacts to tick finds the new content.
    m->tick.set(m->tick() + 1);
  }
  // Reads the stored file and not the row, so a test sees what was really saved. The result is
  // empty if the file cannot be opened; tests that dereference it at once rely on an earlier
  // offer().
  std::optional<Suggest> offered() const {
    QFile f(suggestFile(t));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return Suggest::fromJson(QJsonDocument::fromJson(f.readAll()).object());
  }

  // The layout is activated by hand because the number of chips that fit depends on the final
  // width, and tests ask for it right after this call, before an event loop has run.
  std::unique_ptr<PlaceRow> row(bool live, int width = 900) {
    auto r = std::make_unique<PlaceRow>(*m, t, live);
    r->resize(width, r->sizeHint().height());
    r->show();
    r->layout()->activate();
    return r;
  }
  // Gives null if the row has no such part or it is no FitChips. The pointer belongs to the
  // current content, so fetch it again after a click that redraws the row.
  static FitChips* fitRow(PlaceRow& r, const QString& name) {
    QCoreApplication::processEvents();  // the chips of the last change laid out
    return dynamic_cast<FitChips*>(r.content()->findChild<QWidget*>(name));
  }
  static QStringList chips(PlaceRow& r, const QString& name) {
    FitChips* f = fitRow(r, name);
    // A missing row becomes a readable entry such as "(no tagsRow)", so the comparison fails with
    // a clear message where a null pointer would crash.
    return f ? describeAll(f->chips()) : QStringList{"(no " + name + ")"};
  }
  // Takes the chips from the layout, whose order is the one the user reads. This suits the live
  // row only, where the content's layout holds the chips directly; an item without a widget would
  // hand describe a null.
  static QStringList plainChips(PlaceRow& r) {
    QStringList out;
    QLayout* flow = r.content()->layout();
    for (int i = 0; i < flow->count(); ++i) out << describe(flow->itemAt(i)->widget());
    return out;
  }
  // A widget of the current chips by name, after the last change was drawn.
  template <typename T = QWidget>
  static T* part(PlaceRow& r, const QString& name) {
    // Null means that the part is absent, which several tests check for on purpose.
    return r.content()->findChild<T*>(name);
  }
  static QImage picture(PlaceRow& r, const QString& name, int width) {
    // The header stands on the page's navy band, as in the window.
    QWidget back;
    back.setAutoFillBackground(true);
    QPalette pal = back.palette();
    pal.setColor(QPalette::Window, r.live() ? QColor(Qt::white) : QColor(0x17456A));
    back.setPalette(pal);
    auto* box = new QVBoxLayout(&back);
    box->setContentsMargins(16, 16, 16, 16);
    r.setParent(&back);
    box->addWidget(&r);
    // Chips that wrap need more height in a narrow row, so the height is worked out for the given
    // width where the layout supports that.
    back.resize(width, back.hasHeightForWidth() ? back.heightForWidth(width) : back.sizeHint().height());
    back.show();
    back.layout()->activate();
    const QImage image = back.grab().toImage();
    // The row must leave the backdrop before this function ends: the backdrop would delete it as
    // its child, and the caller's unique_ptr would delete it again. Losing its parent also hides a
    // widget, hence the new size and the show() below.
    r.setParent(nullptr);
    r.resize(width, r.sizeHint().height());
    r.show();
    // The picture goes to the folder of each variable that is set; with neither set, nothing is
    // written and the image is only returned.
    for (const char* var : {"NORK_TEST_SHOTS", "NORK_TEST_SNAPSHOTS"}) {
      const QString dir = qEnvironmentVariable(var);
      if (!dir.isEmpty()) image.save(QDir(dir).filePath(name + ".png"));
    }
    return image;
  }
};

TEST_F(PlaceRowTest, PlainRowOfAMeetingWithoutEntryOffersEveryAddChip) {
  auto r = row(true, 380);
  EXPECT_EQ(plainChips(*r),
            QStringList({"Учасники: " + ownerName, "＋ Учасник▾", "＋ Контекст▾", "＋ Папка▾", "＋ Тег▾"}));
  // In the live panel the text chips are navy on light navy.
  const QImage image = picture(*r, "place_row_plain_empty", 380);
  EXPECT_FALSE(image.isNull());
}

TEST_F(PlaceRowTest, PlainRowShowsPeopleContextFoldersAndTagsInLibraryOrder) {
  library();
  m->lib.update([&](Library& l) {
    // People keep their stored order after the owner, whereas folders and tags are sorted: the
    // stored F2, F1 appear as "Бюджет", "Клієнти & партнери", and T3, T1, T2 as "Фінанси",
    // "Клієнти", "Ремонт".
    l.items[key].people = {"Петро", ownerName, "Олена", "олена"};  // the owner once, first; case makes two
  });
  auto r = row(true, 380);
  EXPECT_EQ(plainChips(*r), QStringList({"Учасники: " + ownerName, "Петро▾", "Олена▾", "олена▾",
                                         "＋ Учасник▾", "Контекст · 2▾", "▸ Бюджет▾", "▸ Клієнти & партнери▾",
                                         "#Фінанси▾", "#Клієнти▾", "#Ремонт▾"}));
  picture(*r, "place_row_plain", 380);

  // Ids that name nothing show no chip, yet count: no add chip either.
  struct Case {
    Placement placement;
    QStringList chips;
  };
  // The two cases are opposites. In the first, the unknown folder and tag suppress their add chips
  // while the empty link list still offers "＋ Контекст". In the second, one link is counted
  // although "a.txt" is none of the listed meetings, and the folder and tag chips are offered.
  const QList<Case> cases = {
      {Placement{{"gone"}, {"gone"}, {}, {}, QStringList{}},
       {"Учасники: " + ownerName, "＋ Учасник▾", "＋ Контекст▾"}},
      {Placement{{}, {}, {}, {}, QStringList{"a.txt"}},
       {"Учасники: " + ownerName, "＋ Учасник▾", "Контекст · 1▾", "＋ Папка▾", "＋ Тег▾"}},
  };
  for (const Case& c : cases) {
    // The same row is kept for all cases, so this also checks that a library change alone redraws
    // it.
    m->lib.update([&](Library& l) { l.items.insert(key, c.placement); });
    EXPECT_EQ(plainChips(*r), c.chips);
  }
}

TEST_F(PlaceRowTest, PlainMenusActOnTheMeeting) {
  library();
  auto r = row(true, 380);
  // Searches again on every call, because a choice in a menu can replace the chips and leave an
  // older pointer dangling.
  auto pickNamed = [&](const QString& text) -> Pick* {
    for (Pick* p : all<Pick>(r->content()))
      if (describe(p) == text) return p;
    return nullptr;
  };
  // Every chip but the owner's opens the people menu.
  ASSERT_NE(pickNamed("Петро▾"), nullptr);
  EXPECT_NE(entry(*pickNamed("Петро▾")->menu(), "Новий учасник…"), nullptr);
  // The check mark says that he takes part, so choosing the entry removes him and leaves Олена
  // alone beside the owner.
  entry(*pickNamed("＋ Учасник▾")->menu(), "✓ Петро")->trigger();
  EXPECT_EQ(plainChips(*r).mid(0, 3), QStringList({"Учасники: " + ownerName, "Олена▾", "＋ Учасник▾"}));
  // The entry is made from the file name: "2025-03-05 08-00 — Ранок" reads "Ранок · 05.03".
  // Choosing a marked one unlinks it, and the count drops from 2 to 1.
  entry(*pickNamed("Контекст · 2▾")->menu(), "✓ Ранок · 05.03")->trigger();
  EXPECT_NE(pickNamed("Контекст · 1▾"), nullptr);
  // The menu on a tag's chip lists the other tags too, so "Звіт" can be added from the chip of
  // "Фінанси".
  entry(*pickNamed("#Фінанси▾")->menu(), "Звіт")->trigger();
  EXPECT_NE(pickNamed("#Звіт▾"), nullptr);
  expectSaved();

  // "Новий тег…" opens the form on the header; what it makes lands on this meeting.
  entry(*pickNamed("#Звіт▾")->menu(), "Новий тег…")->trigger();
  ASSERT_TRUE(r->tagPopover());
  EXPECT_TRUE(r->addingTag);
  auto* form = all<NewTag>(r->tagPopover()).value(0);
  form->nameField()->setText("Терміново");
  EXPECT_TRUE(form->create());
  // The popover goes away through the event loop, so the flag and the new chip are checked only
  // after the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r->tagPopover(); }));
  EXPECT_FALSE(r->addingTag);
  EXPECT_NE(pickNamed("#Терміново▾"), nullptr);
  expectSaved();
}

TEST_F(PlaceRowTest, HeroShowsTheMeetingFiledWithItsActionsAndSuggestions) {
  library();
  // Gives the meeting its "#Нерозділена" chip; like the items and suggestions below, it has to be
  // in place before the row is built.
  problems[t] = 2;
  // Two of the four count as tasks for the header: the third is not formed and the fourth is a
  // question.
  items({item("task", true), item("task", true, "done"), item("task", false), item("question", true)});
  // Both comparisons ignore case: "ОЛЕНА" matches the participant Олена and "фінанси" the carried
  // tag "Фінанси", which leaves one person and one tag to offer.
  offer({"Ірина", "ОЛЕНА"}, {"фінанси", "Нове"});  // a participant and a carried tag are left out
  auto r = row(false);

  EXPECT_EQ(chips(*r, "peopleRow"), QStringList({"@" + ownerName, "@Олена▾", "@Петро▾"}));
  EXPECT_EQ(chips(*r, "tagsRow"), QStringList({"#Нерозділена", "#Ремонт▾", "#Фінанси▾", "#Клієнти▾"}));
  EXPECT_EQ(fitRow(*r, "tagsRow")->shownChips().size(), 4);  // the unsplit chip adds one to the limit
  EXPECT_EQ(chips(*r, "foldersRow"), QStringList({"[folder]Бюджет▾", "[folder]Клієнти & партнери▾"}));
  EXPECT_EQ(describe(part(*r, "addFolder")), "[plus]▾");
  EXPECT_EQ(describe(part(*r, "context")), "[link]2▾");
  EXPECT_EQ(describe(part(*r, "tasks")), "[checklist]2");  // formed tasks, done ones too
  EXPECT_EQ(describe(part(*r, "quickTask")), "[plus]Задача");
  EXPECT_EQ(chips(*r, "offersRow"), QStringList({"?Ірина", "?Нове"}));
  ASSERT_NE(part(*r, "acceptAll"), nullptr);

  EXPECT_EQ(part(*r, "unsplit")->toolTip(), "Ставиться сама, зникне, коли все буде розділено");
  EXPECT_EQ(part(*r, "addPerson")->toolTip(), "Додати учасника");
  EXPECT_EQ(part(*r, "addTag")->toolTip(), "Додати тег");
  // A screen reader names each "+" and the button inside it, as the tooltip does.
  for (const auto& [name, said] :
       {std::pair{"addPerson", "Додати учасника"}, std::pair{"addTag", "Додати тег"}}) {
    auto* pick = dynamic_cast<Pick*>(part(*r, name));
    ASSERT_NE(pick, nullptr) << name;
    // Both widgets are checked because a screen reader may stop at either of them, and each needs
    // a name of its own: a bare "+" says nothing about what it adds.
    for (QWidget* w : {static_cast<QWidget*>(pick), pick->label()}) {
      QAccessibleInterface* told = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(told, nullptr);
      EXPECT_EQ(told->text(QAccessible::Name), said) << name << " " << w->metaObject()->className();
    }
  }
  EXPECT_EQ(part(*r, "addFolder")->toolTip(), "Папки");
  EXPECT_EQ(part(*r, "context")->toolTip(), "Підключити попередні зустрічі як контекст для Nork AI");
  EXPECT_EQ(part(*r, "tasks")->toolTip(), "Відкрити задачі цієї зустрічі");
  QList<IdeaChip*> ideas = all<IdeaChip>(r->content());
  ASSERT_EQ(ideas.size(), 2);
  EXPECT_EQ(ideas[0]->acceptButton()->toolTip(), "Додати учасника");
  EXPECT_EQ(ideas[1]->acceptButton()->toolTip(), "Додати тег");
  EXPECT_EQ(ideas[1]->dropButton()->toolTip(), "Прибрати пропозицію");
  picture(*r, "place_row_hero", 900);

  // The owner's chip has neither menu nor remove button.
  FitChips* people = fitRow(*r, "peopleRow");
  EXPECT_EQ(dynamic_cast<Pick*>(people->chips()[0]), nullptr);
  EXPECT_EQ(people->findChildren<QToolButton*>("removeX").size(), 2);

  dynamic_cast<QAbstractButton*>(part(*r, "tasks"))->click();
  EXPECT_EQ(m->allMeet(), std::optional<QString>(t));
  EXPECT_TRUE(m->showAll());
}

TEST_F(PlaceRowTest, HeroPartsComeAndGoWithWhatTheMeetingHas) {
  struct Case {
    const char* name;
    std::function<void()> set;
    QStringList present, absent;
    QString folderAdd = "[plus]Папка▾";
    QString context = "[link]Контекст▾";
  };
  const QString stillAwaited = "2025-03-10 10-00 — Ще пишеться";
  // The cases share one model and run in this order, so each starts from what the earlier ones
  // left behind. "nothing at all" has to stay first, and the suggestions of the third case are
  // still there in the last two.
  const QList<Case> cases = {
      {"nothing at all",
       [] {},
       {"peopleRow", "tagsRow", "foldersRow", "actionLine", "quickTask"},
       {"tasks", "offersRow", "unsplit"}},
      {"only unformed tasks and one suggestion",
       [&] {
         items({item("task", false), item("important", true)});
         offer({"Ірина"}, {});
       },
       {"offersRow"},
       {"tasks", "acceptAll"}},
      {"a person and a tag suggested", [&] { offer({"Ірина"}, {"Нове"}); }, {"offersRow", "acceptAll"}, {}},
      {"an undecodable items file",
       [&] {
         // Written around the model to get content it would not produce itself; the row must then
         // simply go without the tasks chip.
         ASSERT_OK(writeFileAtomic(Model::itemsFile(t), "{не json"));
         m->tick.set(m->tick() + 1);
       },
       {},
       {"tasks"}},
      {"only deleted folders and an empty link list",
       [&] {
         m->lib.update([&](Library& l) {
           // Here a deleted folder leaves the add chip with its full label "Папка", as if the
           // meeting had no folder; beside a folder that exists the chip is a bare plus.
           l.items.insert(key, Placement{{"gone"}, {}, {}, {}, QStringList{}});
         });
       },
       {},
       {"folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    auto r = row(false);
    for (const QString& name : c.present) EXPECT_NE(part(*r, name), nullptr) << name.toStdString();
    for (const QString& name : c.absent) EXPECT_EQ(part(*r, name), nullptr) << name.toStdString();
    EXPECT_EQ(describe(part(*r, "addFolder")), c.folderAdd);
    EXPECT_EQ(describe(part(*r, "context")), c.context);
  }

  // A meeting still awaited from an import: no context, tasks or quick task.
  m->importing.set({{stillAwaited, "Запис", ""}});
  // From here on t is the awaited meeting, so offer and row below work on it and not on the one
  // from the cases.
  t = meeting(stillAwaited);
  offer({}, {});
  auto r = row(false);
  for (const char* name : {"peopleRow", "tagsRow", "foldersRow"}) EXPECT_NE(part(*r, name), nullptr) << name;
  for (const char* name : {"actionLine", "context", "quickTask", "offersRow"})
    EXPECT_EQ(part(*r, name), nullptr) << name;
}

TEST_F(PlaceRowTest, RemovingAndAcceptingChangeTheLibraryAndTheSuggestionFile) {
  library();
  // One name for each way a suggestion can go: "Ремонт2" is unknown to the library, "Клієнти" is
  // already on the meeting, and "НОВЕ" differs only by case from the tag "нове" added next.
  offer({"Ірина", "Тарас"}, {"Ремонт2", "Клієнти", "НОВЕ"});
  m->lib.update([&](Library& l) { l.tags << Tag{"T9", "нове", 0x4D7C0F}; });
  // "Клієнти" is carried already, so it is not offered; it stays in the file.
  auto r = row(false);
  EXPECT_EQ(chips(*r, "offersRow"), QStringList({"?Ірина", "?Тарас", "?Ремонт2", "?НОВЕ"}));

  // The remove badge of a tag: the tag goes, and its name from the suggestions.
  auto* tag = dynamic_cast<Pick*>(fitRow(*r, "tagsRow")->chips().last());
  ASSERT_EQ(describe(tag), "#Клієнти▾");
  // The last badge under the chip's parent belongs to the last chip; the check on T2 after the
  // click confirms that the right one was hit.
  QToolButton* badge = tag->parentWidget()->findChildren<QToolButton*>("removeX").last();
  badge->click();
  EXPECT_FALSE(m->placement(t).tags.contains("T2"));
  // The row hides a suggestion only while the meeting carries the tag. If the name stayed in the
  // file, the tag just removed would come straight back as a suggestion.
  EXPECT_FALSE(offered()->tags->contains("Клієнти"));
  // The remove badge of a person.
  auto* person = dynamic_cast<Pick*>(fitRow(*r, "peopleRow")->chips().last());
  ASSERT_EQ(describe(person), "@Петро▾");
  person->parentWidget()->findChildren<QToolButton*>("removeX").last()->click();
  EXPECT_EQ(m->placement(t).people, QStringList({"Олена"}));

  // Dropping one suggestion leaves the others.
  all<IdeaChip>(r->content())[1]->dropButton()->click();
  EXPECT_EQ(chips(*r, "offersRow"), QStringList({"?Ірина", "?Ремонт2", "?НОВЕ"}));
  EXPECT_EQ(*offered()->people, QStringList({"Ірина"}));

  // A tag suggested under another case takes the library's tag; "Прийняти всі" the rest.
  dynamic_cast<QAbstractButton*>(part(*r, "acceptAll"))->click();
  EXPECT_EQ(part(*r, "offersRow"), nullptr);
  EXPECT_TRUE(m->participants(t).contains("Ірина"));
  EXPECT_TRUE(m->knownPeople().contains("Ірина"));
  EXPECT_TRUE(m->placement(t).tags.contains("T9"));
  // Four tags from library() and T9 make five; "Ремонт2" is the sixth. A seventh would mean that
  // "НОВЕ" had been created beside "нове".
  EXPECT_EQ(m->lib().tags.size(), 6);  // "Ремонт2" made, "НОВЕ" not
  expectSaved();
}

TEST_F(PlaceRowTest, ChipRowsFoldToOneLineAndUnfoldOnTheOverflowChip) {
  library();
  m->lib.update([&](Library& l) {
    // Five people and the owner make six chips: three are shown while the row is folded and all
    // six once it is open.
    l.items[key].people = {"Олена", "Петро", "Марія — головна бухгалтерка", "Андрій", "Ігор"};
  });
  // A shorter name for F2, so that both folders fit and the end of the test can check a row
  // without overflow.
  m->lib.update([&](Library& l) { l.folders[1].name = "Клієнти"; });
  auto r = row(false, 900);
  FitChips* people = fitRow(*r, "peopleRow");
  EXPECT_EQ(people->shownChips().size(), 3);
  EXPECT_TRUE(people->overflowChip()->isVisibleTo(r.get()));
  EXPECT_EQ(describe(people->overflowChip()), "…");
  dynamic_cast<QAbstractButton*>(people->overflowChip())->click();
  EXPECT_TRUE(r->peopleOpen);
  // The click redraws the row with the new state, so the old pointer must not be used any more.
  people = fitRow(*r, "peopleRow");
  EXPECT_EQ(people->shownChips().size(), 6);
  EXPECT_EQ(describe(people->overflowChip()), "Згорнути");
  picture(*r, "place_row_hero_people_open", 900);
  dynamic_cast<QAbstractButton*>(people->overflowChip())->click();
  EXPECT_FALSE(r->peopleOpen);

  // Folders: all fit, no overflow chip.
  FitChips* folders = fitRow(*r, "foldersRow");
  EXPECT_EQ(folders->shownChips().size(), 2);
  // An overflow chip that is not needed is moved far out to the left, so its position tells
  // whether the user sees it.
  EXPECT_LT(folders->overflowChip()->x(), -1000);
}

TEST(FitChipsRow, ShowsAsManyAsFitUpToTheLimitThenTheOverflowAndAlwaysTheEnd) {
  struct Case {
    const char* name;
    int items;
    int limit;
    int width;
    int shown;
    bool overflow;
  };
  // Each chip is 60 wide, the end 26, the overflow "…" about 25; gaps of 6.
  const Case cases[] = {
      {"all fit", 3, 3, 400, 3, false},
      {"more than the limit", 5, 3, 600, 3, true},
      {"fewer fit than the limit", 5, 4, 200, 2, true},
      {"none fits", 2, 3, 40, 0, true},
      {"no items", 0, 3, 400, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList items;
    for (int i = 0; i < c.items; ++i) items << QString::number(i);
    QWidget* end = nullptr;
    FitChips row(
        items, c.limit, false, false,
        [](const QString&, QWidget* parent) {
          auto* w = new QWidget(parent);
          w->setFixedSize(60, 26);
          return w;
        },
        [&end](QWidget* parent) -> QList<QWidget*> {
          end = new QWidget(parent);
          end->setFixedSize(26, 26);
          return {end};
        },
        {});
    row.resize(c.width, 26);
    row.show();
    EXPECT_EQ(row.shownChips().size(), c.shown);
    EXPECT_EQ(row.overflowChip()->x() > -1000, c.overflow);
    EXPECT_GT(end->parentWidget()->x(), -1000);
  }
}

TEST_F(PlaceRowTest, QuickTaskWaitsForTheRunningJobAndKeepsItsText) {
  // The first answer is held back until openGate("first"), which keeps the job running for as long
  // as the test needs. The answers are used in this order, one for each call.
  auto tool = StandIn::install(
      globals().claude,
      {StandIn::gated("first",
                      StandIn::step(R"({"title":"Зібрати кошторис","who":"Петро","due":"14.03.2025"})")),
       StandIn::step(R"({"title":"Надіслати звіт"})")});
  // Starts on another tab, so that the switch to the overview on sending can be seen.
  m->tab.set(MeetingTab::transcript);
  auto r = row(false);
  r->openQuickTask();
  QuickTaskForm* form = r->quickTask();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->field()->placeholderText(), "Що зробити, Nork AI доповнить зі зустрічі");
  form->field()->setPlainText("кошторис з Петром");
  form->send();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r->taskPopover(); }));
  EXPECT_FALSE(r->addingTask);
  EXPECT_TRUE(r->taskText.isEmpty());
  EXPECT_EQ(m->tab(), MeetingTab::overview);
  EXPECT_TRUE(quickTaskBusy(*m, t));

  // A second task while the first is formed: kept, with the hint, the form open.
  r->openQuickTask();
  form = r->quickTask();
  EXPECT_TRUE(form->field()->toPlainText().isEmpty());
  form->field()->setPlainText("звіт до пʼятниці");
  // Refused while the first job runs: the form stays open and the text is kept in the row's
  // taskText, which outlives the form. That is how it can return after the popover is closed.
  form->send();
  EXPECT_TRUE(form->hint()->isVisibleTo(form));
  EXPECT_TRUE(r->taskPopover()->isVisible());
  EXPECT_EQ(r->taskText, "звіт до пʼятниці");
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty())
    r->taskPopover()->grab().save(QDir(dir).filePath("quick_task_busy.png"));
  // Closed and opened again: still there.
  r->taskPopover()->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r->taskPopover(); }));
  r->openQuickTask();
  EXPECT_EQ(r->quickTask()->field()->toPlainText(), "звіт до пʼятниці");

  tool.openGate("first");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !quickTaskBusy(*m, t); }, 20000));
  r->quickTask()->send();
  // Waits for both conditions, as the next checks need the second item stored and its job
  // finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->itemsOf(t).size() == 2 && !quickTaskBusy(*m, t); }, 20000));
  const QList<MeetItem> made = m->itemsOf(t);
  EXPECT_EQ(made[0].title, "Зібрати кошторис");
  EXPECT_EQ(made[1].title, "Надіслати звіт");
  for (const MeetItem& i : made) {
    EXPECT_EQ(i.kind, "task");
    EXPECT_EQ(i.source, "manual");
    EXPECT_TRUE(i.formed);
  }
  // Two calls for three sends: the one refused while busy never reached the tool.
  ASSERT_EQ(tool.calls().size(), 2);
  // Standard input and arguments are searched together, so the test does not depend on which of
  // them carries the text.
  EXPECT_TRUE(QString::fromUtf8(tool.calls()[1].stdinData + tool.calls()[1].argv.join(" ").toUtf8())
                  .contains("звіт до пʼятниці"));
  // The header counts the new tasks.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return part(*r, "tasks") && describe(part(*r, "tasks")) == "[checklist]2"; }));
}

TEST_F(PlaceRowTest, ABlankQuickTaskClosesShowsTheOverviewAndAddsNothing) {
  // An answer is prepared although none should be used: a call made by mistake would then show up
  // both in the items and in the list of calls.
  auto tool = StandIn::install(globals().claude, {StandIn::step(R"({"title":"Не має бути"})")});
  m->tab.set(MeetingTab::transcript);
  // Even while a task of the meeting is formed, a blank one is simply taken.
  m->formingItems.update([&](TextSet& s) { s.insert(formingKey(t, std::nullopt, std::nullopt)); });
  auto r = row(false);
  r->openQuickTask();
  r->quickTask()->field()->setPlainText("  \n \t");
  r->quickTask()->send();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r->taskPopover(); }));
  EXPECT_EQ(m->tab(), MeetingTab::overview);
  EXPECT_TRUE(m->itemsOf(t).isEmpty());
  EXPECT_TRUE(tool.calls().isEmpty());
}

TEST_F(PlaceRowTest, ARedrawWithNothingChangedKeepsTheChipsAndAnOpenMenu) {
  library();
  auto r = row(false);
  const int builds = r->builds();
  QWidget* chips = r->content();
  m->tick.set(m->tick() + 1);
  // Sets the value it already has; neither this nor the higher tick may build the chips again.
  m->items.set(m->items());
  EXPECT_EQ(r->builds(), builds);
  // The same widget, not an equal one: menus hang on the chips, so replacing the content would
  // close a menu under the user's hand.
  EXPECT_EQ(r->content(), chips);
  // The first tag is on the meeting, so its new name changes what is shown and must cost exactly
  // one build.
  m->lib.update([&](Library& l) { l.tags[0].name = "Фінанси й облік"; });
  EXPECT_EQ(r->builds(), builds + 1);

  // Another meeting: every row folded again, the typed quick task gone.
  r->peopleOpen = true;
  r->taskText = "чернетка";
  r->setTranscript(meeting("2025-03-09 11-00 — План"));
  EXPECT_FALSE(r->peopleOpen);
  EXPECT_TRUE(r->taskText.isEmpty());
}

}  // namespace
}  // namespace nork::test
