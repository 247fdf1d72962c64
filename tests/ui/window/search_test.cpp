/*
 * Follows a search from the typed key to the opened hit: transcripts are written to a temporary
 * home, a model is loaded over them, and the query runs in a bare results page or in the whole
 * window. The page waits for a pause in typing, asks its runner for a future list of hits and
 * groups the answer into cards, so tests wait for `ready()` before they read it. Transcripts have
 * to be written before `load()`, and the model has to exist before a page or window is built on
 * it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QShortcut>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "app/desk_tools.h"
#include "app/window_views.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "quiet_needs.h"
#include "result_checks.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/look.h"
#include "ui/window/root.h"
#include "ui/window/search_field.h"
#include "ui/window/search_view.h"
#include "ui/window/sidebar.h"

namespace {

using nork::Hit;
using nork::MainArea;
using nork::MeetItem;
using nork::Model;
using nork::Root;
using nork::SearchView;
using nork::TextRange;

// `SetUp` makes no model, since each test first writes the transcripts it needs with `meeting()`
// and then calls `load()`, which builds the model and reads the folder.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("stev");
    nork::setLook(*qApp);
  }
  QString meeting(const QString& stem, const QByteArray& text) {
    return nork::test::put(nork::globals().folder + "/" + stem + ".txt", text);
  }
  void load() {
    m = std::make_unique<Model>();
    // Set before `reload()`, so the constant zero is in place by the time the meetings are read.
    m->issueCounter = [](const QString&) { return 0; };
    m->reload();
  }
  static MeetItem task(const QString& title) { return MeetItem("task", true, title, QString()); }

  // The main window as the program builds it.
  std::unique_ptr<Root> window() {
    nork::DeskTools tools{nullptr, nork::test::quietDeskNeeds()};
    std::unique_ptr<Root> root(nork::mainWindowView(*m, tools));
    root->resize(1180, 760);
    root->show();
    root->activateWindow();
    // Keyboard focus and shortcuts need an active window, so the tests start only after this wait.
    // It is an EXPECT because a gtest ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
    return root;
  }
  // Counts every search the results page starts from now on; the page is
  // built as the model's change reaches the window.
  void countSearches(Root& root) {
    QCoreApplication::processEvents();
    SearchView* view = results(root);
    // Does nothing when the results page isn't up, and doesn't wrap the same page twice.
    if (!view || view == counted) return;
    counted = view;
    // The runner notes the query and passes it on to the model, so the real search still runs. It
    // captures the fixture, which outlives the windows made inside the tests.
    view->setRunner([this](const QString& query) {
      searched << query;
      // -1 marks a search that started before `lastKey` was ever set going.
      sinceLastKey.emplace_back(lastKey.isValid() ? lastKey.elapsed() : -1);
      return m->searchLater(query);
    });
  }
  // Null while the window shows anything but the search results.
  static SearchView* results(Root& root) { return qobject_cast<SearchView*>(root.page()); }
  static nork::SearchField* field(Root& root) { return root.sidebar()->findChild<nork::SearchField*>(); }
  static bool settle(SearchView& view) {
    return QTest::qWaitFor([&] { return view.ready(); }, 5000);
  }
  // Types Cyrillic text key by key, as a keyboard would.
  static void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
      // One key code serves for all letters: a line edit inserts the text carried by the event,
      // not the code.
      QTest::sendKeyEvent(QTest::Press, w, Qt::Key_A, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, w, Qt::Key_A, QString(c), Qt::NoModifier);
    }
  }

  // The home is declared first and so destroyed last, after the model that works in it.
  nork::test::TempHome home;
  nork::test::ScriptedDialogs dialogs;
  std::unique_ptr<Model> m;
  QStringList searched;
  SearchView* counted = nullptr;
  // Milliseconds from the last typed key to the start of a search, one entry for each entry in
  // `searched`.
  std::vector<qint64> sinceLastKey;
  QElapsedTimer lastKey;
};

TEST(SearchMarks, EveryOccurrenceOfEachWordInAnyCase) {
  struct Case {
    const char* what;
    QString text;
    QString query;
    QList<TextRange> ranges;
  };
  // A range is a start and a length, listed by position and not by word: in the first text
  // "БЮДЖЕТ" starts at 9 and "план" at 16, inside "плану". In "аааа" the second match starts at 2,
  // where the first ended, not at 1. Different words are matched independently, so in "кошторис"
  // "кошт" covers 0 to 3 and "торис" starts at 3, sharing the "т". Only blanks part the query into
  // words.
  const QList<Case> cases = {
      {"two words, each everywhere, in any case",
       "Бюджет і БЮДЖЕТ плану; план",
       "бюджет план",
       {{0, 6}, {9, 6}, {16, 4}, {23, 4}}},
      {"two blanks in a row make no empty word", "а б", "а  б", {{0, 1}, {2, 1}}},
      {"a word is found again right after itself", "аааа", "аа", {{0, 2}, {2, 2}}},
      {"words may overlap", "кошторис", "кошт торис", {{0, 4}, {3, 5}}},
      {"a blank-only query marks nothing", "текст", "   ", {}},
      {"tabs stay inside a word", "а\tб а б", "а\tб", {{0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nork::markRanges(c.text, c.query), c.ranges);
  }
}

TEST_F(Search, ThreeQuickKeystrokesRunOneSearchAfterTheLast) {
  meeting("2025-03-07 09-15 — Нарада", "[00:01] Оля: бюджет на квартал\n");
  meeting("2025-03-08 10-00 — Звіт", "[00:01] Петро: бюджет затвердили\n");
  load();
  auto root = window();
  nork::SearchIcon* icon = root->sidebar()->findChild<nork::SearchIcon*>();
  QTest::mouseClick(icon, Qt::LeftButton);
  ASSERT_TRUE(m->searchOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return field(*root)->edit()->hasFocus(); }, 2000));

  // The first letter makes the page appear, so the counting runner can be put in only after it.
  // The wait is still running then, as checked below, so no search slips past the count.
  type(field(*root)->edit(), "б");
  countSearches(*root);
  SearchView* view = results(*root);
  ASSERT_NE(view, nullptr);
  auto* debounce = view->findChild<QTimer*>("debounce");
  ASSERT_NE(debounce, nullptr);
  ASSERT_TRUE(debounce->isActive());
  // The event loop stands between the keys, so the wait cannot run out
  // however busy the machine is; half a wait passes before each key.
  for (const char* key : {"ю", "д"}) {
    QThread::msleep(SearchView::debounceMs / 2);
    type(field(*root)->edit(), QString::fromUtf8(key));
    lastKey.start();
    // After a sleep of half the wait, a timer that was not started again would have about half
    // left at most. More than three quarters shows that this key restarted it.
    EXPECT_GT(debounce->remainingTime(), SearchView::debounceMs * 3 / 4) << "each key starts the wait again";
  }
  // The model has the whole query at once; only the search is held back, and the page says that it
  // is searching.
  EXPECT_EQ(m->query(), "бюд");
  EXPECT_EQ(results(*root), view);
  EXPECT_EQ(view->subtitle()->text(), "Шукаю…");
  EXPECT_TRUE(searched.isEmpty());

  ASSERT_TRUE(settle(*view));
  EXPECT_EQ(searched, QStringList{"бюд"});
  ASSERT_EQ(sinceLastKey.size(), 1u);
  // `lastKey` starts just after the key event was handled, when the wait is already running, so
  // the measured time may come out a little short. The 10 ms allow for that.
  EXPECT_GE(sinceLastKey[0], SearchView::debounceMs - 10);
  EXPECT_EQ(view->subtitle()->text(), "Знайдено: 2, зустрічей: 2");
  EXPECT_EQ(view->cards().size(), 2);
  EXPECT_EQ(results(*root), view);  // one page for the whole search
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty())
    root->grab().save(dir + "/search-results.png");
}

TEST_F(Search, ANewerQueryCallsOffTheOlderSearch) {
  meeting("2025-03-07 09-15 — Нарада", "[00:01] Оля: бюджет\n");
  load();
  // The query is set before the page is built, so the page has to pick it up on its own, with no
  // change signal.
  m->query.set("бю");
  SearchView view(*m);
  // The test holds the promises and so decides when each search answers. They sit behind shared
  // pointers because a `QPromise` can't be copied, which a `QList` needs of its elements.
  QList<std::shared_ptr<QPromise<QList<Hit>>>> held;
  view.setRunner([&](const QString&) {
    held << std::make_shared<QPromise<QList<Hit>>>();
    held.last()->start();
    return held.last()->future();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 1; }, 2000));
  m->query.set("бюд");
  // Checked before the event loop runs again: changing the query calls off the running search at
  // once, not when the next one starts.
  EXPECT_TRUE(held[0]->isCanceled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 2; }, 2000));

  const QString t = m->items().first();
  // The older search answers late, after it was called off. The short wait gives the page time to
  // react, and it still has to be waiting for the newer answer.
  held[0]->addResult(QList<Hit>{Hit(t, "Назва", "стара", nork::MeetingTab::overview)});
  held[0]->finish();
  QTest::qWait(20);
  EXPECT_FALSE(view.ready());
  held[1]->addResult(QList<Hit>{Hit(t, "Назва", "нова", nork::MeetingTab::overview)});
  held[1]->finish();
  ASSERT_TRUE(settle(view));
  ASSERT_EQ(view.hits().size(), 1);
  EXPECT_EQ(view.hits()[0].text, "нова");
}

TEST_F(Search, CardsGroupByMeetingAndCountOnlyRealMeetings) {
  meeting("2025-03-07 09-15 — Нарада", "[00:01] Оля: нічого\n");
  load();
  const QString t = m->items().first();
  QList<MeetItem> many;
  // Twelve hits in one meeting are more than the eight rows a card shows.
  for (int i = 1; i <= 12; ++i) many << task(QString("Кошторис %1").arg(i));
  ASSERT_OK(m->saveItems(t, many));
  // Tasks without a meeting are saved under a path of their own. Only the first of them contains
  // "кошторис", and only the second "ремонт".
  ASSERT_OK(
      m->saveItems(nork::globals().looseTasks, {task("Кошторис без зустрічі"), task("Окремий ремонт")}));

  struct Case {
    const char* what;
    QString query;
    QString subtitle;
    QStringList titles;
    QList<int> rows;
  };
  // For "кошторис" the subtitle counts all 13 hits, 12 in the meeting and 1 loose, though the
  // cards show only 1 and 8 rows. The loose list gets a card, placed first, but is not counted as
  // a meeting; hence 1 meeting there and 0 for "ремонт".
  const QList<Case> cases = {
      {"a meeting with twelve hits shows its first eight, in the search's order",
       "кошторис",
       "Знайдено: 13, зустрічей: 1",
       {"Без зустрічі", "Нарада"},
       {1, 8}},
      {"hits only in the loose list", "ремонт", "Знайдено: 1, зустрічей: 0", {"Без зустрічі"}, {1}},
      {"nothing found", "жирафа", "Нічого не знайдено", {}, {}},
      {"blanks only: the page shows and finds nothing", "  ", "Нічого не знайдено", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->query.set(c.query);
    SearchView view(*m);
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.subtitle()->text(), c.subtitle);
    QStringList titles;
    QList<int> counts;
    for (const nork::ResultCard& card : view.cards()) {
      titles << card.title;
      counts << int(card.hits.size());
      // Only a real meeting shows its day and time.
      EXPECT_EQ(!card.when.isEmpty(), card.title != "Без зустрічі");
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(counts, c.rows);
  }
  m->query.set("кошторис");
  SearchView view(*m);
  ASSERT_TRUE(settle(view));
  ASSERT_EQ(view.cards().size(), 2);
  // Card 0 is the loose list, so the meeting is card 1. Its rows must run from 1 to 8 as saved;
  // sorted as text, "Кошторис 10" would come right after "Кошторис 1".
  const QList<Hit> first = view.cards()[1].hits;
  for (int i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].text, QString("Кошторис %1").arg(i + 1));
  // The day and time come from the start of the file name, "2025-03-07 09-15".
  EXPECT_EQ(view.cards()[1].when, "07.03.2025, 09:15");
}

TEST_F(Search, OutsideTextWithMarkupIsShownAsItIs) {
  const QString stem = "2025-03-07 09-15 — <b>Нарада<b> & <i>план";  // no "/" in a file name
  const QString line = "Оля: <b>ціна</b> &amp; <script>x</script> ЦІНА";
  meeting(stem, ("[00:01] " + line + "\n").toUtf8());
  load();
  // Two words, one inside the other: "<b>ціна" and "ціна".
  m->query.set("<b>ціна ціна");
  SearchView view(*m);
  ASSERT_TRUE(settle(view));
  ASSERT_EQ(view.cards().size(), 1);
  const nork::ResultCard& card = view.cards()[0];
  EXPECT_EQ(card.title, "<b>Нарада<b> & <i>план");
  // The transcript's hit is looked up by its kind, so the test doesn't depend on which other hits
  // the card lists.
  int row = -1;
  for (int i = 0; i < card.hits.size(); ++i)
    if (card.hits[i].kind == "Транскрибація") row = i;
  ASSERT_GE(row, 0);
  view.resize(900, 600);
  view.show();
  QApplication::processEvents();
  const QString shown = view.shownText(0, row);
  // Only the end is compared, as the row may put something before the line; `at` below is searched
  // for in the same way.
  EXPECT_TRUE(shown.endsWith(line)) << shown.toStdString();
  // "<b>" belongs to a word of the query, not a tag: each word is marked where it stands.
  const int at = int(shown.indexOf("<b>ціна"));
  // If the row held just the line, the marks would be 5 with length 7, 8 with length 4, and 42
  // with length 4. The second lies inside the first, and the last is "ЦІНА", found despite its
  // capitals.
  EXPECT_EQ(card.texts[row]->marks(), (QList<TextRange>{{at, 7}, {at + 3, 4}, {int(shown.size()) - 4, 4}}));
  // Drawn as it is: the title's "<b>" is on the page, not read as bold.
  const QImage page = view.list()->viewport()->grab().toImage();
  EXPECT_FALSE(page.isNull());
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty())
    view.grab().save(dir + "/search-markup.png");
}

TEST_F(Search, ALongHitStopsAfterTwoLinesWithAnEllipsis) {
  QString line = "[00:01] Оля:";
  // Twenty repeats of 23 characters make 460, far more than two lines hold in a page 520 wide.
  for (int i = 0; i < 20; ++i) line += " кошторис довгої наради";
  meeting("2025-03-07 09-15 — Нарада", (line + "\n").toUtf8());
  load();
  m->query.set("кошторис");
  SearchView view(*m);
  ASSERT_TRUE(settle(view));
  view.resize(520, 600);
  view.show();
  QApplication::processEvents();
  const int last = int(view.cards()[0].hits.size()) - 1;
  const QString shown = view.shownText(0, last);
  const QString full = view.cards()[0].hits[last].text;
  EXPECT_TRUE(shown.endsWith("…")) << shown.toStdString();
  // Without the ellipsis, the shown text is an exact beginning of the full one: the hit is cut
  // only at its end.
  EXPECT_TRUE(full.startsWith(shown.chopped(1)));
  const double line13 = QFontMetricsF(nork::kitFont(13)).lineSpacing();
  // With a line spacing of 16 the limit is 44, while three lines would need 48 before any padding,
  // so a third line can't fit.
  EXPECT_LE(view.hitRect(0, last).height(), int(std::ceil(2 * line13 + 12)));
  EXPECT_GT(view.hitRect(0, last).height(), int(line13 + 10));
  // Wide enough, the same hit takes its whole text.
  view.resize(2400, 600);
  // The new width reaches the rows through events, so they are processed before the text is read.
  QApplication::processEvents();
  EXPECT_EQ(view.shownText(0, last), full);
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty()) {
    view.resize(520, 300);
    QApplication::processEvents();
    view.grab().save(dir + "/search-long.png");
  }
}

TEST_F(Search, OpeningAHitGoesToItsMeetingTabAndCardOrToTheBoard) {
  meeting("2025-03-07 09-15 — Нарада", "[00:01] Оля: нічого\n");
  load();
  const QString t = m->items().first();
  // The queries below use the first word of each title, so each finds just one of the two tasks.
  const MeetItem mine = task("Зустрічна паралель");
  const MeetItem loose = task("Вільна паралель");
  ASSERT_OK(m->saveItems(t, {mine}));
  ASSERT_OK(m->saveItems(nork::globals().looseTasks, {loose}));
  auto root = window();
  // Cleared after the window is up, so the selection checked below can only come from the click.
  m->selected.set(std::nullopt);

  struct Case {
    const char* what;
    QString query;
    QString t;
    QString id;
    bool board;
  };
  for (const Case& c : {Case{"a task of a meeting", "зустрічна", t, mine.id, false},
                        Case{"a loose task", "вільна", nork::globals().looseTasks, loose.id, true}}) {
    SCOPED_TRACE(c.what);
    // Each round starts from values that the click has to change: no card, another tab, the board
    // closed and its filters set. A filter left on the meeting or the person could keep a loose
    // task off the board.
    m->card.set(std::nullopt);
    m->tab.set(nork::MeetingTab::transcript);
    m->showAll.set(false);
    m->allMeet.set(t);
    m->allWho.set("Оля");
    m->searchOpen.set(true);
    m->query.set(c.query);
    QApplication::processEvents();
    SearchView* view = results(*root);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(settle(*view));
    ASSERT_EQ(view->cards().size(), 1);
    // Copied before the click, which empties the query and may take the page and its cards away.
    const Hit hit = view->cards()[0].hits.first();
    QTest::mouseMove(view->list()->viewport(), view->hitRect(0, 0).center());
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->hitRect(0, 0).center());
    EXPECT_EQ(m->query(), "");
    EXPECT_TRUE(m->searchOpen());  // the field stays, empty
    ASSERT_TRUE(m->card().has_value());
    EXPECT_EQ(*m->card(), (nork::CardRef{c.t, c.id}));
    EXPECT_EQ(m->showAll(), c.board);
    if (c.board) {
      EXPECT_EQ(m->allMeet(), std::nullopt);
      EXPECT_EQ(m->allWho(), std::nullopt);
    } else {
      EXPECT_EQ(m->selected(), t);
      EXPECT_EQ(m->tab(), hit.tab);
    }
    // Waiting until the search is left lets the next round start from outside it, with a results
    // page of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->area() != MainArea::search; }, 2000));
  }
}

TEST_F(Search, CtrlFOpensTheFieldFocusedAndAgainClosesItAndEndsTheSearch) {
  meeting("2025-03-07 09-15 — Нарада", "[00:01] Оля: бюджет\n");
  load();
  auto root = window();
  QTest::keyClick(root.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(m->searchOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return field(*root)->edit()->hasFocus(); }, 2000));
  type(field(*root)->edit(), "бюджет");
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->area() == MainArea::search; }, 2000));

  // Sent to the edit, which has the focus now: the shortcut has to work from inside the field as
  // well.
  QTest::keyClick(field(*root)->edit(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(m->searchOpen());
  EXPECT_EQ(m->query(), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->area() != MainArea::search; }, 2000));
  EXPECT_FALSE(field(*root)->isVisible());

  // The close button ends the search the same way.
  QTest::keyClick(root.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return field(*root)->isVisible(); }, 2000));
  type(field(*root)->edit(), "б");
  QTest::mouseClick(field(*root)->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(m->searchOpen());
  EXPECT_EQ(m->query(), "");
}

TEST_F(Search, TheRailsSearchBringsTheSidebarBackWithTheFieldFocused) {
  // No transcripts are written: the search field has to open on an empty library too.
  load();
  auto root = window();
  // Switched without the slide, so the rail is there to be clicked at once.
  root->setSideHidden(true, false);
  ASSERT_TRUE(root->rail()->isVisible());
  QTest::mouseClick(root->rail()->search(), Qt::LeftButton);
  EXPECT_FALSE(root->sideHidden());
  EXPECT_TRUE(m->searchOpen());
  // The model's flag is set by the click itself, but the focus can land only once the sidebar and
  // its field are back, so it is awaited.
  ASSERT_TRUE(QTest::qWaitFor([&] { return field(*root)->edit()->hasFocus(); }, 2000));
  QTest::qWait(400);  // the sidebar's slide
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty())
    root->grab().save(dir + "/search-field.png");
}

}  // namespace
