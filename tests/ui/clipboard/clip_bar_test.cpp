// The clipboard panel's view: the sidebar's spaces and their actions on the
// store, the filters of the top row, the more menu and the empty states.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include "clip_panel_fixture.h"
#include "ui/clipboard/clip_cards.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/clipboard/clip_search.h"
#include "ui/clipboard/clip_sidebar.h"

namespace nork {
namespace {

using test::clipEntry;

// Builds a real ClipBar over the fixture's Clip and checks both directions: state set on the Clip
// must show in the widgets, and clicks, drops and menu actions must end up in the Clip. Tests read
// the Clip right after an action, so the two sides are expected to agree without waiting. Most
// tests never show the bar, which is why they ask isHidden(), a widget's own flag, and not
// isVisible(), which also needs a shown window. The last test stands apart from the fixture: it
// needs a history file on disk before its Clip starts, and has to wait for loading.
class ClipBarView : public test::ClipPanelState {
 protected:
  void SetUp() override {
    test::ClipPanelState::SetUp();
    bar = std::make_unique<ClipBar>(*clip, [this] { ++settingsOpened; });
    bar->setBarWidth(1100);
  }
  void TearDown() override { bar.reset(); }

  ClipSidebar& side() { return *bar->sidebar(); }
  QStringList rowTitles() {
    QStringList out;
    for (ClipSpaceRow* r : side().rows()) out.append(clip->title(r->space()));
    return out;
  }
  QList<QAction*> menuOf(const ClipFilter& space) {
    QMenu* menu = side().row(space)->makeMenu(bar.get());
    return menu ? menu->actions() : QList<QAction*>{};
  }

  std::unique_ptr<ClipBar> bar;
  int settingsOpened = 0;
};

TEST_F(ClipBarView, SpacesHeadingsAndBadges) {
  EXPECT_EQ(rowTitles(), (QStringList{"Історія", "Закріплені"}));
  EXPECT_TRUE(side().headings().isEmpty()) << "no folders, no tags: no headings";

  ClipDB d;
  d.items = {clipEntry("a", "Перший"), clipEntry("b", "Другий")};
  // The badges checked below come from these lines: both entries are in f1, so it counts 2; only b
  // is pinned, so that space counts 1; nothing is in f2, so it has no badge.
  d.items[0].folders = {"f1"};
  d.items[1].folders = {"f1"};
  d.items[1].pinned = true;
  d.folders = {{"f1", "Робота — звіти"}, {"f2", "Порожня"}};
  fill(d);
  EXPECT_EQ(rowTitles(), (QStringList{"Історія", "Закріплені", "Робота — звіти", "Порожня"}));
  EXPECT_EQ(side().headings(), QStringList{"ПАПКИ"});

  // Both colour numbers lie outside the palette of eight on purpose, so the sidebar has to cope
  // with them while it builds its rows.
  d.tags = {{"t1", "Важливе", 9}, {"t2", "Пізніше", -3}};
  d.items[0].tags = {"t1"};
  fill(d);
  EXPECT_EQ(side().headings(), (QStringList{"ПАПКИ", "ТЕГИ"}));
  // A space chosen below the fold of the 190-high panel scrolls into view.
  bar->show();
  clip->filter.set({ClipFilter::tag, "t2"});
  ClipSpaceRow* last = side().row({ClipFilter::tag, "t2"});
  // The row sits in a content widget and that in the viewport, hence two parents up. mapTo needs
  // an ancestor of the row, so a change in this nesting breaks the check.
  QWidget* viewport = last->parentWidget()->parentWidget();
  const QRect inView(last->mapTo(viewport, QPoint(0, 0)), last->size());
  EXPECT_TRUE(viewport->rect().contains(inView)) << inView.y() << " of " << viewport->height();
  // An absent badge is nullopt, not "0": a space with nothing to count shows no number at all.
  const struct {
    ClipFilter space;
    std::optional<QString> badge;
  } badges[] = {
      {{ClipFilter::all, {}}, std::nullopt},  // never a badge, two entries or not
      {{ClipFilter::pinned, {}}, "1"},
      {{ClipFilter::folder, "f1"}, "2"},
      {{ClipFilter::folder, "f2"}, std::nullopt},
      {{ClipFilter::tag, "t1"}, "1"},
      {{ClipFilter::tag, "t2"}, std::nullopt},
  };
  for (const auto& b : badges)
    EXPECT_EQ(side().row(b.space)->badge(), b.badge) << clip->title(b.space).toStdString();

  // Tag dots wrap around the eight colours, a hand-made negative index too.
  EXPECT_EQ(CC::tag(9), CC::tags()[1]);
  EXPECT_EQ(CC::tag(8), CC::tags()[0]);
  // The C++ remainder keeps the sign, so -3 % 8 is -3 and would point before the palette; the
  // wrapped index is -3 + 8 = 5.
  EXPECT_EQ(CC::tag(-3), CC::tags()[5]);
}

TEST_F(ClipBarView, ChoosingASpaceClearsTheFiltersEvenWhenItIsChosenAlready) {
  fillThree();
  clip->kinds.set({"link"});
  clip->app.set(QStringLiteral("Веб-переглядач"));
  clip->sel.set(1);
  ClipSpaceRow* all = side().row({});
  // The space must be chosen already: the click then leaves the filter as it is, so clearing the
  // kinds, the application and the selection cannot depend on the filter changing.
  ASSERT_TRUE(all->on());
  QTest::mouseClick(all, Qt::LeftButton);
  EXPECT_TRUE(clip->kinds().isEmpty());
  EXPECT_FALSE(clip->app().has_value());
  EXPECT_EQ(clip->sel(), 0);

  ClipSpaceRow* folder = side().row({ClipFilter::folder, "f1"});
  QTest::mouseClick(folder, Qt::LeftButton);
  EXPECT_EQ(clip->filter(), (ClipFilter{ClipFilter::folder, "f1"}));
  EXPECT_TRUE(folder->on());
  EXPECT_FALSE(all->on());
}

TEST_F(ClipBarView, RowMenusDeleteAndRecolour) {
  fillThree();
  ClipDB d = clip->db();
  d.items[0].folders = {"f1"};
  d.items[0].tags = {"t1"};
  fill(d);
  EXPECT_TRUE(menuOf({}).isEmpty()) << "the fixed spaces have no menu";

  const QList<QAction*> tag = menuOf({ClipFilter::tag, "t1"});
  ASSERT_EQ(tag.size(), 2);
  EXPECT_EQ(tag[0]->text(), "Інший колір");
  EXPECT_EQ(tag[1]->text(), "Видалити тег");
  // The action is triggered directly and no menu pops up, so the test does not block in a menu's
  // own event loop.
  tag[0]->trigger();
  EXPECT_EQ(clip->db().tags[0].color, 1);
  // This action comes from the menu made before the recolouring, so it must still work after the
  // store has changed under it.
  tag[1]->trigger();
  EXPECT_TRUE(clip->db().tags.isEmpty());
  // Deleting a tag also takes its id out of the entries; otherwise they would keep an id that no
  // tag has. Folders follow the same rule below.
  EXPECT_TRUE(clip->db().items[0].tags.isEmpty());

  const QList<QAction*> folder = menuOf({ClipFilter::folder, "f1"});
  ASSERT_EQ(folder.size(), 1);
  EXPECT_EQ(folder[0]->text(), "Видалити папку");
  folder[0]->trigger();
  EXPECT_TRUE(clip->db().folders.isEmpty());
  EXPECT_TRUE(clip->db().items[0].folders.isEmpty());
  EXPECT_TRUE(side().headings().isEmpty());
}

TEST_F(ClipBarView, AddButtonsNameANewFolderOrTag) {
  fillThree();
  QLineEdit* name = side().nameField();
  EXPECT_TRUE(name->isHidden());
  // Leftover text is planted first, so the empty name after the click shows that opening the field
  // resets it.
  clip->newName.set(QStringLiteral("залишок"));
  QTest::mouseClick(side().addTag(), Qt::LeftButton);
  EXPECT_EQ(clip->adding(), QStringLiteral("tag"));
  EXPECT_EQ(clip->newName(), "");
  EXPECT_FALSE(name->isHidden());
  EXPECT_EQ(name->placeholderText(), "Назва тегу");
  EXPECT_EQ(side().addTag()->toolTip(), "Новий тег");

  // The field is still open for a tag here. The other button turns the same field over to a folder
  // and does not close it.
  QTest::mouseClick(side().addFolder(), Qt::LeftButton);
  EXPECT_EQ(name->placeholderText(), "Назва папки");
  EXPECT_EQ(side().addFolder()->toolTip(), "Нова папка");
  name->setText(QStringLiteral("  Чернетки — літо  "));
  // setText emits textChanged but not textEdited, which Qt keeps for the user's typing, so the
  // signal is sent by hand to carry the text into the Clip.
  Q_EMIT name->textEdited(name->text());
  Q_EMIT name->returnPressed();
  EXPECT_FALSE(clip->adding().has_value());
  EXPECT_TRUE(name->isHidden());
  ASSERT_EQ(clip->db().folders.size(), 2);
  EXPECT_EQ(clip->db().folders[1].name, "Чернетки — літо");
  // The new folder's id is not known in advance, so it is read back from the store.
  EXPECT_EQ(clip->filter(), (ClipFilter{ClipFilter::folder, clip->db().folders[1].id}))
      << "opens the new folder";
}

TEST_F(ClipBarView, TheDropHighlightFollowsTheDragAndForeignDropsAreRefused) {
  fillThree();
  ClipDB d = clip->db();
  d.folders.append(ClipFolder{"f2", "Друга"});
  fill(d);
  ClipSpaceRow* a = side().row({ClipFilter::folder, "f1"});
  ClipSpaceRow* b = side().row({ClipFilter::folder, "f2"});
  ClipSpaceRow* tag = side().row({ClipFilter::tag, "t1"});
  EXPECT_FALSE(side().row({})->acceptDrops());
  EXPECT_FALSE(side().row({ClipFilter::pinned, {}})->acceptDrops());
  EXPECT_TRUE(a->acceptDrops());

  QMimeData card;
  card.setData(Clip::dragType, "a");
  QDragEnterEvent enterA(QPoint(5, 5), Qt::CopyAction, &card, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once, so the event's accepted flag and the row's highlight can be read
  // on the next lines.
  QCoreApplication::sendEvent(a, &enterA);
  EXPECT_TRUE(enterA.isAccepted());
  EXPECT_TRUE(a->target());
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(a, &leave);
  EXPECT_FALSE(a->target());
  QDragEnterEvent enterB(QPoint(5, 5), Qt::CopyAction, &card, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(b, &enterB);
  EXPECT_TRUE(b->target());
  // A row that reports its leave late does not take the highlight from the
  // row the drag has entered meanwhile.
  side().setDropBinding("f1", true);
  side().setDropBinding("f2", true);
  // dropOn goes from f1 to f2 and stays there: a false counts only for the row that holds the
  // highlight at that moment.
  side().setDropBinding("f1", false);
  EXPECT_TRUE(b->target());
  EXPECT_FALSE(a->target());
  EXPECT_EQ(side().dropOn(), QStringLiteral("f2"));

  QMimeData text;
  text.setText(QStringLiteral("просто текст"));
  QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tag, &other);
  EXPECT_FALSE(other.isAccepted()) << "only cards are taken";
  EXPECT_FALSE(tag->target());

  // A drop with no drag of this process behind it is another program's.
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &card, Qt::LeftButton, Qt::NoModifier);
  // The data has the card type and names an existing entry, and this row accepted the same data on
  // enter. Refusal therefore has to come from the missing drag, not from the format.
  QCoreApplication::sendEvent(b, &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_TRUE(clip->db().items[0].folders.isEmpty());
  EXPECT_FALSE(side().dropOn().has_value()) << "the drop ends the highlight";
}

TEST_F(ClipBarView, KindChipsGroupPlainKindsBeforeMediaAndNeverShowColours) {
  ClipDB d;
  d.items = {clipEntry("1", "#FF0000", "color"), clipEntry("2", "Скрін 40×30", "shot"),
             clipEntry("3", "Звичайний текст"), clipEntry("4", "https://приклад.укр", "link"),
             clipEntry("5", "#00FF00", "color")};
  fill(d);
  ClipKindsRow* kinds = bar->kinds();
  QStringList keys = kinds->keys();
  ASSERT_FALSE(keys.contains("color"));
  const qsizetype sep = keys.indexOf("sep");
  // Greater than 0 rules out two cases at once: -1, when there is no line, and 0, when the line
  // would come before every chip.
  ASSERT_GT(sep, 0) << keys.join(' ').toStdString();
  EXPECT_TRUE(keys.indexOf("text") < sep && keys.indexOf("link") < sep);
  EXPECT_GT(keys.indexOf("shot"), sep);

  d.items = {clipEntry("1", "#FF0000", "color"), clipEntry("2", "Скрін", "shot")};
  fill(d);
  // The line parts two groups, so it needs a chip on each side; the colour entry gives no chip and
  // does not count as one.
  EXPECT_EQ(kinds->keys(), QStringList{"shot"}) << "media alone: no line";
  d.items = {clipEntry("1", "#FF0000", "color")};
  fill(d);
  EXPECT_TRUE(kinds->keys().isEmpty()) << "colours alone: no chips at all";
}

TEST_F(ClipBarView, KindChipsAddUpAndTheClearButtonEmptiesThem) {
  ClipDB d;
  d.items = {clipEntry("1", "Текст"), clipEntry("2", "https://приклад.укр", "link"),
             clipEntry("3", "Ще текст")};
  fill(d);
  ClipKindsRow* kinds = bar->kinds();
  EXPECT_FALSE(kinds->keys().contains("clear"));
  ClipChip* text = kinds->chip("text");
  ASSERT_TRUE(text);
  // clipEntry without a kind makes a text entry, so entries 1 and 3 give the count of 2.
  EXPECT_EQ(text->look().count, 2);
  EXPECT_EQ(text->toolTip(), "Додати до вибору: " + text->look().title);

  clip->sel.set(1);
  QTest::mouseClick(text, Qt::LeftButton);
  // A click toggles one kind and keeps the others, so two clicks give the union of both. The
  // application chips work differently: there a new choice replaces the old.
  QTest::mouseClick(kinds->chip("link"), Qt::LeftButton);
  EXPECT_EQ(clip->kinds(), (QSet<QString>{"text", "link"}));
  EXPECT_EQ(clip->sel(), 0);
  EXPECT_EQ(kinds->keys().first(), "clear");
  EXPECT_EQ(kinds->chip("clear")->toolTip(), "Зняти вибір типів");
  EXPECT_EQ(kinds->chip("link")->toolTip(), "Прибрати з вибору");
  QTest::mouseClick(kinds->chip("link"), Qt::LeftButton);
  EXPECT_EQ(clip->kinds(), QSet<QString>{"text"}) << "only that chip goes off";

  QTest::mouseClick(kinds->chip("clear"), Qt::LeftButton);
  EXPECT_TRUE(clip->kinds().isEmpty());
  EXPECT_FALSE(kinds->keys().contains("clear"));
}

TEST_F(ClipBarView, ApplicationChipsChooseOneApplicationAtATime) {
  ClipDB d;
  d.items = {clipEntry("1", "Один", "text", "Нотатки"), clipEntry("2", "Два", "text", "Термінал"),
             clipEntry("3", "Три", "text", "Нотатки")};
  // No installed program has this id, so the icon lookup finds nothing whatever the machine has,
  // and the chip must fall back on the name.
  d.items[1].bundle = QStringLiteral("nork.test.no-such-program");
  fill(d);
  ClipAppsRow* apps = bar->apps();
  // Three entries from two programs give two chips: a name that repeats is listed once.
  EXPECT_EQ(apps->keys(), (QStringList{"Нотатки", "Термінал"}));
  ClipChip* term = apps->chip("Термінал");
  EXPECT_TRUE(term->look().picture.isNull()) << "no icon: the name shows";
  EXPECT_EQ(term->look().title, "Термінал");
  EXPECT_EQ(term->toolTip(), "Лише з програми Термінал");

  QTest::mouseClick(term, Qt::LeftButton);
  EXPECT_EQ(clip->app(), QStringLiteral("Термінал"));
  EXPECT_EQ(term->toolTip(), "Показати з усіх програм");
  QTest::mouseClick(apps->chip("Нотатки"), Qt::LeftButton);
  EXPECT_EQ(clip->app(), QStringLiteral("Нотатки")) << "straight to the other";
  QTest::mouseClick(apps->chip("Нотатки"), Qt::LeftButton);
  EXPECT_FALSE(clip->app().has_value());
}

TEST_F(ClipBarView, TheSearchFieldEditsTheQueryAndItsClearButtonEmptiesIt) {
  fillThree();
  ClipSearchField* search = bar->search();
  EXPECT_TRUE(search->clear()->isHidden());
  EXPECT_EQ(search->edit()->placeholderText(), "Пошук  Ctrl+F");
  QTest::mouseClick(search->edit(), Qt::LeftButton);
  EXPECT_TRUE(clip->searching()) << "a click starts a search";
  search->edit()->setText(QStringLiteral("Звіт"));
  Q_EMIT search->edit()->textEdited(QStringLiteral("Звіт"));
  EXPECT_EQ(clip->query(), "Звіт");
  EXPECT_FALSE(search->clear()->isHidden());

  // Return with the selection past the end of a shrunk list does nothing.
  clip->sel.set(5);
  Q_EMIT search->edit()->returnPressed();
  EXPECT_EQ(hides, 0);
  // The selection is an index into the filtered list, so 0 is the first match for the query, and
  // that is what Return must put on the clipboard.
  clip->sel.set(0);
  Q_EMIT search->edit()->returnPressed();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(onBoard(), "Звіт — квартал");

  clip->sel.set(3);
  QTest::mouseClick(search->clear(), Qt::LeftButton);
  EXPECT_EQ(clip->query(), "");
  EXPECT_EQ(clip->sel(), 0);
  EXPECT_TRUE(search->clear()->isHidden());
}

TEST_F(ClipBarView, TheMoreMenuFollowsThePauseAndCleansUp) {
  fillThree();
  ClipDB d = clip->db();
  d.items[0].pinned = true;
  fill(d);
  ClipMoreMenu* more = bar->more();
  const auto texts = [&] {
    // The menu is never opened in this test, so it is filled by hand before its lines are read;
    // otherwise the texts could be those of an earlier state.
    more->fill();
    QStringList out;
    for (QAction* a : more->menu()->actions()) out.append(a->isSeparator() ? "—" : a->text());
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{"Пауза: не записувати буфер", "Налаштування…",
                                  "Очистити все, що не в папках, тегах і не закріплене", "—"} +
                      clipKeyHelp()));
  // The first four actions are the three commands and the separator; the rest are the key help.
  for (QAction* a : more->menu()->actions().mid(4)) EXPECT_FALSE(a->isEnabled()) << "help lines do nothing";
  EXPECT_FALSE(more->button()->property("paused").toBool());

  more->menu()->actions()[0]->trigger();
  EXPECT_TRUE(clip->paused());
  EXPECT_TRUE(more->button()->property("paused").toBool()) << "the amber symbol";
  EXPECT_EQ(texts().first(), "Знову записувати буфер");
  more->menu()->actions()[0]->trigger();
  EXPECT_FALSE(clip->paused());

  more->menu()->actions()[1]->trigger();
  EXPECT_EQ(settingsOpened, 1);
  more->fill();
  more->menu()->actions()[2]->trigger();
  EXPECT_EQ(visibleIds(), QStringList{"a"}) << "the pinned entry stays, no question asked";
}

TEST_F(ClipBarView, EmptyStatesSayWhyNothingShows) {
  ClipDB d;
  d.folders = {{"f1", "Робота"}};
  d.tags = {{"t1", "Важливе", 0}};
  fill(d);
  const QString drag = "Перетягніть картку сюди зліва або оберіть через праву кнопку";
  // A query decides first: with one, every space says that nothing was found, and even a folder
  // loses its drag hint. Without one the text depends on the space.
  const struct {
    ClipFilter space;
    QString query;
    QString symbol, title, hint;
  } cases[] = {
      {{}, "", "doc.on.clipboard", "Тут зʼявлятиметься все, що ви копіюєте", ""},
      {{ClipFilter::pinned, {}}, "", "doc.on.clipboard", "Тут поки порожньо", ""},
      {{ClipFilter::folder, "f1"}, "", "doc.on.clipboard", "Тут поки порожньо", drag},
      {{ClipFilter::tag, "t1"}, "", "doc.on.clipboard", "Тут поки порожньо", drag},
      {{ClipFilter::folder, "f1"}, "щось", "magnifyingglass", "Нічого не знайдено", ""},
      {{}, "щось", "magnifyingglass", "Нічого не знайдено", ""},
  };
  ClipEmptyState* empty = bar->empty();
  for (const auto& c : cases) {
    clip->filter.set(c.space);
    clip->query.set(c.query);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_TRUE(bar->cards()->isHidden());
    EXPECT_EQ(empty->symbolName(), c.symbol) << c.title.toStdString();
    EXPECT_EQ(empty->title(), c.title);
    EXPECT_EQ(empty->hint(), c.hint) << c.title.toStdString();
  }
  // Both are reset before the entries come in, since the last case's query would still match
  // nothing and keep the cards hidden.
  clip->filter.set({});
  clip->query.set({});
  fillThree();
  EXPECT_TRUE(empty->isHidden());
  EXPECT_FALSE(bar->cards()->isHidden());
}

TEST_F(ClipBarView, TheNoteShowsBesideTheFilters) {
  EXPECT_TRUE(bar->note()->isHidden());
  clip->note.set(QStringLiteral("Розпізнаю текст…"));
  EXPECT_FALSE(bar->note()->isHidden());
  EXPECT_EQ(bar->note()->text(), "Розпізнаю текст…");
  clip->note.set(std::nullopt);
  EXPECT_TRUE(bar->note()->isHidden());
}

// Entries the store's bound leaves out, when the history is read and when a
// copy takes it past the bound again, are told where the history is seen: in
// the note of the top row.
TEST(ClipBarBound, EntriesLeftOutForTheBoundAreToldInTheTopRow) {
  // The temporary home is set up before the Clip is made, so the history file is written to and
  // read from there.
  test::TempHome home;
  home.installGlobals();
  ClipDB stored;
  for (int i = 0; i < 12; ++i) {
    ClipItem item =
        clipEntry(QStringLiteral("E%1").arg(i), QStringLiteral("Запис %1 — ").arg(i) + QString(2000, u'ж'));
    // Each entry is a second older than the one before, so E11 is the oldest and the first that a
    // bound by age alone would drop.
    item.at = item.at.addSecs(-i);
    item.pinned = i == 11;  // the oldest stays whatever the bound
    stored.items.append(item);
  }
  const qint64 size = encodeClipDB(stored).size();
  home.write("whisper/clipboard/clip.json", encodeClipDB(stored));

  test::FakeClipboard board;
  Clip clip(board, home.file("whisper/clipboard"));
  // The bound is taken from the encoded size, so it follows the format: with entries of nearly
  // equal length, six tenths leaves room for about seven of the twelve. It is set before start()
  // so that it holds when the history is read.
  clip.setStoreBound(size * 6 / 10);
  clip.saver().setDelay(0);
  clip.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 10000));
  // How many fit depends on the encoding, so the number left out is worked out from what stayed
  // and then compared with the note.
  const qsizetype left = 12 - clip.db().items.size();
  ASSERT_GT(left, 0);
  EXPECT_TRUE(clip.db().items.last().pinned);

  // The bar is made only after loading, so it must show a note that was set before it existed, not
  // just react to later changes.
  ClipBar bar(clip, [] {});
  bar.setBarWidth(1100);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  EXPECT_TRUE(bar.note()->isVisible());
  EXPECT_TRUE(bar.note()->text().endsWith(QStringLiteral("вилучено найстаріших записів: %1").arg(left)))
      << bar.note()->text().toStdString();

  // Without this the old note would still be visible and the wait below would end at once, proving
  // nothing about the new entry.
  clip.note.set(std::nullopt);
  // The filler is twice as long as that of a stored entry, enough to take the history past the
  // bound again.
  clip.add(clipEntry("NEW", QStringLiteral("Новий запис — ") + QString(4000, u'ї')));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.note()->isVisible(); }, 10000));
  EXPECT_TRUE(bar.note()->text().contains(QStringLiteral("вилучено найстаріших записів: ")))
      << bar.note()->text().toStdString();
  // The new entry stays although it is the largest: older ones make room for it.
  EXPECT_EQ(clip.db().items.first().id, "NEW");
}

}  // namespace
}  // namespace nork
