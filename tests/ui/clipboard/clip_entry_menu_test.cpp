// A card's menu: its items for each kind of entry, the folder and tag
// submenus with their ticks, and what each item does to the history.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <memory>

#include "clip_view_fixture.h"
#include "ui/clipboard/clip_entry_menu.h"

namespace nork::test {
namespace {

// Checks the menu clipEntryMenu builds for one history entry. SetUp stores two folders, two tags
// and three entries: two texts and one picture. The helpers build a menu without opening it, read
// its titles as a user would see them, and trigger an item by title, after which the tests look at
// the controller or the store for the effect. A menu reflects the entry at the time it is built,
// so the tests build a new one to see a change.
class ClipEntryMenu : public ClipViews {
 protected:
  void SetUp() override {
    ClipViews::SetUp();
    ClipDB d;
    // "R&D" is here for its ampersand, which a menu would take for a key mark unless the title
    // doubles it.
    d.folders = {{"F1", "Робота — звіти"}, {"F2", "R&D"}};
    d.tags = {{"T1", "Терміново", 0}, {"T2", "Дім", 1}};
    ClipItem picture = clipEntry("p", "Скрін 1920×1080", "shot");
    // ItemsActOnTheHistory writes a file under this same name into imgDir() before it asks for
    // recognition, so the two names must stay equal.
    picture.image = "0123456789abcdef0123.png";
    d.items = {clipEntry("a", "Купити хліб"), clipEntry("b", "Звіт за квартал"), picture};
    fill(d);
  }

  // Dereferences without a check, so the id must be in the store; entry() gives null for one that
  // was removed.
  ClipItem current(const QString& id) const { return *entry(id); }

  // The menu has no parent, so the returned pointer is its sole owner. Submenus found through it
  // are usable only while that pointer lives, which is why tests that work on a submenu keep the
  // menu in a local variable.
  std::unique_ptr<QMenu> menuOf(const QString& id) {
    return std::unique_ptr<QMenu>(clipEntryMenu(*clip, current(id), nullptr));
  }

  // A title as the menu shows it: "&&" is a shown "&", a lone "&" marks a key.
  static QString shown(const QAction* a) {
    const QString text = a->text();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // Steps past the mark and takes the character after it, so "R&&D" reads "R&D". The bounds
      // check keeps an ampersand that ends the text.
      if (text[i] == '&' && i + 1 < text.size()) ++i;
      out += text[i];
    }
    return out;
  }

  // Titles as shown: separators as "—", submenus by their title.
  static QStringList titles(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QString("—") : shown(a));
    return out;
  }

  // Compares the raw text, unlike choose(), so it suits titles without an ampersand. Gives null
  // when nothing matches.
  static QMenu* submenu(const QMenu* menu, const QString& title) {
    for (const QAction* a : menu->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  }

  static void choose(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
      if (shown(a) == title) return a->trigger();
    // Reached only when no title matched, since a match returns at once. It records a failure with
    // the titles present but does not stop the test.
    ADD_FAILURE() << "no item " << title.toStdString() << " in " << titles(menu).join(" | ").toStdString();
  }
};

TEST_F(ClipEntryMenu, ItemsFollowTheEntry) {
  struct Case {
    const char* name;
    QString id;
    std::function<void(ClipDB&)> edit;
    QStringList want;
  };
  const QString recognize = "Розпізнати текст  Ctrl+T";
  const QString again = "Розпізнати текст ще раз  Ctrl+T";
  const QList<Case> cases{
      {"text entry: no recognition",
       "a",
       [](ClipDB&) {},
       {"Вставити", "Лише скопіювати", "Переглянути", "Закріпити", "—", "Папка", "Теги", "—", "Видалити"}},
      {"picture without text read",
       "p",
       [](ClipDB&) {},
       {"Вставити", "Лише скопіювати", "Переглянути", recognize, "Закріпити", "—", "Папка", "Теги", "—",
        "Видалити"}},
      {"picture read before",
       "p",
       [](ClipDB& d) { d.items[2].ocr = "Привіт"; },
       {"Вставити", "Лише скопіювати", "Переглянути", again, "Закріпити", "—", "Папка", "Теги", "—",
        "Видалити"}},
      {"pinned entry",
       "a",
       [](ClipDB& d) { d.items[0].pinned = true; },
       {"Вставити", "Лише скопіювати", "Переглянути", "Відкріпити", "—", "Папка", "Теги", "—", "Видалити"}},
  };
  for (const Case& c : cases) {
    // The edits add up, because the store is not refilled between cases: the picture keeps its
    // recognized text while the last case looks at entry "a".
    clip->db.update(c.edit);
    EXPECT_EQ(titles(menuOf(c.id).get()), c.want) << c.name;
  }
}

TEST_F(ClipEntryMenu, FoldersAreTickedAndToggled) {
  const QString tick = QString::fromUtf8("✓  ");
  // Five spaces stand where a ticked row has its tick and two spaces, so a title must be matched
  // together with its prefix.
  const QString blank = "     ";
  {
    const auto menu = menuOf("b");
    const QMenu* folders = submenu(menu.get(), "Папка");
    ASSERT_TRUE(folders);
    // Names as stored, "&" included.
    EXPECT_EQ(titles(folders), QStringList({blank + "Робота — звіти", blank + "R&D", "—", "＋ Нова папка…"}));
    choose(folders, blank + "R&D");
  }
  EXPECT_EQ(entry("b")->folders, QStringList({"F2"}));
  {
    const auto menu = menuOf("b");
    const QMenu* folders = submenu(menu.get(), "Папка");
    // Row 1 is the second folder, "R&D". value() yields an empty string if the row is missing, so
    // the check fails instead of reading out of range.
    EXPECT_EQ(titles(folders).value(1), tick + "R&D");
    choose(folders, tick + "R&D");
  }
  EXPECT_TRUE(entry("b")->folders.isEmpty());
  EXPECT_EQ(titles(submenu(menuOf("b").get(), "Папка")).value(1), blank + "R&D");

  // A folder id the store no longer has shows no tick; the store's list decides.
  clip->db.update([](ClipDB& d) { d.items[1].folders = {"нема"}; });
  EXPECT_EQ(titles(submenu(menuOf("b").get(), "Папка")),
            QStringList({blank + "Робота — звіти", blank + "R&D", "—", "＋ Нова папка…"}));

  // With no folders the separator goes too, leaving the item for a new one alone.
  clip->db.update([](ClipDB& d) { d.folders.clear(); });
  EXPECT_EQ(titles(submenu(menuOf("b").get(), "Папка")), QStringList({"＋ Нова папка…"}));
}

TEST_F(ClipEntryMenu, TagsAreTickedAndToggled) {
  clip->db.update([](ClipDB& d) { d.items[0].tags = {"T2"}; });
  const auto menu = menuOf("a");
  const QMenu* tags = submenu(menu.get(), "Теги");
  ASSERT_TRUE(tags);
  EXPECT_EQ(titles(tags),
            QStringList({"     Терміново", QString::fromUtf8("✓  ") + "Дім", "—", "＋ Новий тег…"}));
  choose(tags, "     Терміново");
  // The entry keeps its tags in the order they were given, T2 then T1, although the menu lists T1
  // first.
  EXPECT_EQ(entry("a")->tags, QStringList({"T2", "T1"}));
}

TEST_F(ClipEntryMenu, NewFolderOrTagIsNamedForThisEntry) {
  for (const auto& [item, kind] :
       {std::pair{"＋ Нова папка…", "folder"}, std::pair{"＋ Новий тег…", "tag"}}) {
    // Leftovers from earlier typing are planted so that the checks below show the item clearing
    // the name and setting the other two.
    clip->newName.set("набрано раніше");
    clip->assignTo.reset();
    clip->adding.set(std::nullopt);
    const auto menu = menuOf("b");
    // kind is a plain character pointer; wrapping one side in QString makes this compare the text
    // and not the addresses.
    choose(submenu(menu.get(), kind == QString("folder") ? "Папка" : "Теги"), item);
    EXPECT_EQ(clip->newName(), "") << kind;
    EXPECT_EQ(clip->assignTo, "b") << kind;
    EXPECT_EQ(clip->adding(), kind) << kind;
  }
  // The name typed next goes to a new tag that the entry gets.
  clip->newName.set("Нове — важливе");
  // Relies on the loop's last pass, which left the controller adding a tag for "b". The two stored
  // tags become three, and the new one is last.
  clip->create();
  EXPECT_EQ(clip->db().tags.size(), 3);
  EXPECT_EQ(entry("b")->tags, QStringList({clip->db().tags.last().id}));
}

TEST_F(ClipEntryMenu, ItemsActOnTheHistory) {
  const quint64 copies = board.changeCount();
  choose(menuOf("b").get(), "Лише скопіювати");
  EXPECT_EQ(board.changeCount(), copies + 1);
  EXPECT_EQ(clip->db().items.first().id, "b");
  EXPECT_EQ(hides, 1);

  // Pasting copies as well: the change count goes up a second time, the entry moves to the front
  // and the panel is asked to hide again.
  choose(menuOf("a").get(), "Вставити");
  EXPECT_EQ(board.changeCount(), copies + 2);
  EXPECT_EQ(clip->db().items.first().id, "a");
  EXPECT_EQ(hides, 2);

  choose(menuOf("a").get(), "Переглянути");
  ASSERT_TRUE(clip->preview());
  EXPECT_EQ(clip->preview()->id, "a");

  choose(menuOf("a").get(), "Закріпити");
  EXPECT_TRUE(entry("a")->pinned);
  choose(menuOf("a").get(), "Відкріпити");
  EXPECT_FALSE(entry("a")->pinned);

  // The picture has to be on disk under the entry's stored name before its text can be read.
  writePicture(clip->imgDir() + "/0123456789abcdef0123.png", Qt::white, {60, 30});
  choose(menuOf("p").get(), "Розпізнати текст  Ctrl+T");
  EXPECT_EQ(clip->ocrBusy(), "p");
  // Recognition finishes later, through the event loop, so the test waits up to a minute for the
  // busy id to clear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clip->ocrBusy(); }, 60000));

  choose(menuOf("a").get(), "Видалити");
  EXPECT_EQ(entry("a"), nullptr);
}

}  // namespace
}  // namespace nork::test
