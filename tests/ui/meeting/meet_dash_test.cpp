// The overview tab: the panels and their heights, the compact rule, the three
// states of the description panels with their busy keys, the speaker warning,
// the buttons, and the gap lines that have the AI tool stand-in rewrite a
// description.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "ai/descriptions.h"
#include "core/constants.h"
#include "notes_fixture.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "ui/kit/chips.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/popover.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/meet_dash.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/problems_body.h"

namespace nork::test {
namespace {

using State = MeetDash::State;

// A second meeting beside the fixture's own, for tests that check that files, busy keys or the
// page's dashboard belong to one meeting and not to another.
const QString kOther = "2025-03-08 10-00 — Синхрон, друга нарада";

// Tests write the meeting's files with these helpers and then build a dashboard over the shared
// model m. Some go on to change files or model values under a live dashboard, to check that it
// follows.
class MeetDashTest : public NotesFixture {
 protected:
  // The dashboard has no parent, so it lives as long as the returned pointer. It is shown because
  // isVisible() is false for children of a hidden window, and many checks below ask for it.
  std::unique_ptr<MeetDash> dash(const QString& t) {
    auto d = std::make_unique<MeetDash>(*m, t);
    d->resize(1100, 900);
    d->show();
    return d;
  }

  // Without a transcript the description goes to the fixture's own meeting, txt.
  void describe(Kind kind, const QByteArray& text, const QString& t = {}) {
    put(descFile(t.isEmpty() ? txt : t, kind), text);
  }

  // Kinds go round in turn, so four items are a task, a problem, a note and a task again. The tick
  // is raised after the save, so that a dashboard already on screen takes up the new file; raised
  // before, it would announce the old one.
  void items(int count) {
    QList<MeetItem> list;
    const QStringList kinds{"task", "problem", "note"};
    for (int i = 0; i < count; ++i)
      list << MeetItem(kinds[i % 3], true, "Пункт №" + QString::number(i + 1), "");
    ASSERT_OK(saveItems(txt, list));
    m->tick.set(m->tick() + 1);
  }

  // Clicks at the widget's place on screen, scrolled into view first.
  static void click(MeetDash* d, QWidget* w) {
    QApplication::processEvents();  // the page is laid out
    d->findChild<QScrollArea*>("dashScroll")->ensureWidgetVisible(w);
    QTest::mouseClick(w, Qt::LeftButton);
  }

  // Looks a button up by its text. isVisibleTo() passes over buttons in a part of the panel that
  // is hidden at the moment, so a button counts only in the state now showing. Gives null when
  // there is none.
  static QAbstractButton* button(const QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QAbstractButton*>())
      if (b->text() == text && b->isVisibleTo(in->window())) return b;
    return nullptr;
  }
};

// ---- the compact rule

TEST_F(MeetDashTest, TasksTakeTheNotesRoomOnlyWithoutNotesTextAndWithMoreThanTwoItems) {
  struct Case {
    const char* name;
    std::optional<QByteArray> notes;  // none: no notes file
    int items;
    bool compact;
  };
  // Three items are the fewest that make the page compact, and two are not enough. An empty notes
  // file equals a missing one, while white space counts as text here, unlike in the descriptions,
  // where it counts as missing.
  const Case cases[] = {
      {"no notes file, three items", std::nullopt, 3, true},
      {"empty notes file, five items", QByteArray(), 5, true},
      {"no notes file, two items", std::nullopt, 2, false},
      {"no notes file, no items", std::nullopt, 0, false},
      {"notes of white space only count as text", QByteArray(" \n"), 3, false},
      {"notes text", QByteArray("Зателефонувати Олені"), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one notes path, so what the case before wrote has to go first. Otherwise "no
    // notes file, two items" would run with the empty file of the case above it.
    QFile::remove(notesText());
    if (c.notes) put(notesText(), *c.notes);
    items(c.items);
    auto d = dash(txt);
    EXPECT_EQ(d->compact(), c.compact);
    ASSERT_TRUE(d->panel("Задачі"));
    // The tasks panel grows by 268: the 300 of the notes panel it replaces, less the 32 of the
    // button that stays in that place. The gap between the two is there either way.
    EXPECT_EQ(d->panel("Задачі")->height(), c.compact ? 568 : 300);
    EXPECT_EQ(d->plusNotes()->isVisible(), c.compact);
    EXPECT_EQ(d->panel("Примітки") != nullptr, !c.compact);
    if (!c.compact) {
      EXPECT_EQ(d->panel("Примітки")->height(), 300);
    }
  }
  // A missing items file, and one that does not decode, are no items.
  QFile::remove(notesText());
  // The array has three entries, so counting them raw would make the page compact. The notes file
  // is removed first, because the text left by the last case would keep the page from being
  // compact whatever the items were.
  put(itemsFile(txt), "[{\"kind\": 5}, {}, {}]");
  EXPECT_FALSE(dash(txt)->compact());
}

// The request to see the notes is kept by the dashboard object, not by the model or a file: it
// outlasts a change of items but not the dashboard itself.
TEST_F(MeetDashTest, TheNotesAskedForStayWhileTheDashboardLivesAndTheColumnsEndLevel) {
  items(3);
  auto d = dash(txt);
  ASSERT_TRUE(d->compact());
  // This pointer is used again after the click below, so the test also relies on the tasks panel
  // being resized in place and not replaced by a new one.
  QWidget* tasks = d->panel("Задачі");
  // Lets the layout place the widgets before their edges are compared.
  QApplication::processEvents();
  // 568 + 16 + 32 on the right, as 300 + 16 + 300 on the left.
  const QWidget* problems = d->panel("Проблеми");
  EXPECT_EQ(d->plusNotes()->height(), 32);
  EXPECT_EQ(d->plusNotes()->geometry().bottom(), problems->geometry().bottom());
  EXPECT_EQ(tasks->width(), problems->width());

  QTest::mouseClick(d->plusNotes(), Qt::LeftButton);
  EXPECT_TRUE(d->notesOpen());
  EXPECT_FALSE(d->compact());
  EXPECT_EQ(tasks->height(), 300);
  ASSERT_TRUE(d->panel("Примітки"));
  EXPECT_FALSE(d->plusNotes()->isVisible());

  items(6);  // more items arrive: the notes stay
  // Six items and no notes text would make a new dashboard compact, so only the earlier click
  // keeps the notes here.
  EXPECT_FALSE(d->compact());
  EXPECT_TRUE(d->panel("Примітки"));

  // A new dashboard starts compact again.
  EXPECT_TRUE(dash(txt)->compact());
}

// Three items and an emptied notes file meet the compact rule. Applying it at once would take the
// editor away from under the person typing, so the dashboard has to hold back.
TEST_F(MeetDashTest, EmptyingTheNotesWhileTypingKeepsThemOnScreen) {
  put(notesText(), "Олена");
  items(3);
  auto d = dash(txt);
  ASSERT_FALSE(d->compact());
  auto* editor = d->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(editor);
  QApplication::setActiveWindow(d.get());
  editor->setFocus();
  // The window system may grant activation and focus later, and the key press is meant for an
  // editor that has the focus, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  // Read right after the key press with no wait, so the edit has to reach the file at once. It
  // also proves that the notes really are empty before the layout is checked.
  ASSERT_EQ(NotesFixture::bytes(notesText()), "");
  EXPECT_FALSE(d->compact());
  EXPECT_TRUE(editor->isVisible());
}

// ---- the description panels

TEST_F(MeetDashTest, EachPanelShowsTheFirstStateThatApplies) {
  struct Case {
    const char* name;
    Kind kind;
    std::optional<QByteArray> file;
    bool busy;
    State state;
    QString shown;
  };
  // A running job wins over text, and blank text counts as missing. A heading goes only if it is
  // the title as a whole: the longer one merely starts with it and stays. Where a heading is taken
  // off, the line break at the end goes too; text left alone keeps it.
  const Case cases[] = {
      {"never written", Kind::Short, std::nullopt, false, State::missing, ""},
      {"problems of white space only", Kind::Problems, QByteArray("  \n\n \t\n"), false, State::missing, ""},
      {"problems", Kind::Problems, QByteArray("- **Бюджет** не погоджено\n"), false, State::text,
       "- **Бюджет** не погоджено\n"},
      {"a heading that repeats the title goes", Kind::Short, QByteArray("## Короткий опис\n- Головне\n"),
       false, State::text, "- Головне"},
      {"a longer heading stays", Kind::Short,
       QByteArray("# Короткий опис наради про бюджет відділу продажів\nТекст"), false, State::text,
       "# Короткий опис наради про бюджет відділу продажів\nТекст"},
      {"long", Kind::Long, QByteArray("Довгий текст"), false, State::text, "Довгий текст"},
      {"a job at work hides the text", Kind::Long, QByteArray("Довгий текст"), true, State::generating, ""},
      {"a job at work, nothing written yet", Kind::Problems, std::nullopt, true, State::generating, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kinds come up more than once in the table. Without this the last case, which needs no
    // problems file, would find the one written by the third.
    QFile::remove(descFile(txt, c.kind));
    if (c.file) describe(c.kind, *c.file);
    // The whole set is replaced, so a case without a job also clears the key of the case before.
    m->busy.set(c.busy ? TextSet{key(txt, c.kind)} : TextSet{});
    auto d = dash(txt);
    EXPECT_EQ(d->state(c.kind), c.state);
    EXPECT_EQ(d->shownText(c.kind), c.shown);
    // The widget for each state is found by its object name, which is the name of the state.
    const QString wanted = c.state == State::missing ? "missing"
                           : c.state == State::text  ? "text"
                                                     : "generating";
    ASSERT_TRUE(d->section(c.kind)->findChild<QWidget*>(wanted));
    EXPECT_TRUE(d->section(c.kind)->findChild<QWidget*>(wanted)->isVisible());
    if (c.state == State::missing) {
      EXPECT_TRUE(button(d->section(c.kind), "Згенерувати"));
      EXPECT_TRUE(d->section(c.kind)->findChild<QLabel*>() != nullptr);
    }
  }
}

// A busy key joins the transcript with the kind. Both dashboards are built before the keys change,
// so they must follow the set while they live.
TEST_F(MeetDashTest, BusyKeysStayWithTheirMeetingAndKind) {
  const QString other = transcriber.transcript(kOther);
  auto here = dash(txt);
  auto there = dash(other);
  for (const Kind kind : Kind::allCases()) {
    SCOPED_TRACE(kind.id().toStdString());
    m->busy.set({key(txt, kind)});
    for (const Kind k : Kind::allCases()) {
      EXPECT_EQ(here->state(k), k == kind ? State::generating : State::missing);
      // The other meeting stays as it was even for the same kind, because its transcript makes a
      // different key.
      EXPECT_EQ(there->state(k), State::missing);
    }
  }
  // No description was ever written, so with the keys gone each panel falls back to missing and
  // not to text.
  m->busy.set({});
  for (const Kind k : Kind::allCases()) EXPECT_EQ(here->state(k), State::missing);
}

TEST_F(MeetDashTest, GenerateTurnsOnlyItsPanelToWorkThenShowsTheText) {
  // The gate holds the answer back until the test opens it. Without it the job could end before
  // the generating state was seen.
  StandIn tool =
      StandIn::install(g().claude, {StandIn::gated("answer", StandIn::step("- Головне: бюджет\n"))});
  auto d = dash(txt);
  for (const Kind kind : Kind::allCases()) {
    EXPECT_EQ(d->state(kind), State::missing);
    EXPECT_TRUE(button(d->section(kind), "Згенерувати"));
  }
  click(d.get(), button(d->section(Kind::Long), "Згенерувати"));
  // The click only starts the job, so both changes of state are waited for, up to 30 seconds each.
  ASSERT_TRUE(QTest::qWaitFor([&] { return d->state(Kind::Long) == State::generating; }, 30000));
  EXPECT_EQ(d->state(Kind::Short), State::missing);
  EXPECT_EQ(d->state(Kind::Problems), State::missing);
  auto* label = d->section(Kind::Long)->findChild<QWidget*>("generating")->findChild<QLabel*>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Nork AI думає…");

  tool.openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return d->state(Kind::Long) == State::text; }, 30000));
  EXPECT_EQ(d->shownText(Kind::Long), "- Головне: бюджет\n");
  EXPECT_EQ(tool.calls().size(), 1);
}

// The path runs from a gap line to its popover, from there to the AI tool, and back into the one
// description that holds the line. The short description has text of its own, so a rewrite that
// touched it would show.
TEST_F(MeetDashTest, AClarifiedGapLineRewritesItsDescriptionAlone) {
  describe(Kind::Short, "- Бюджет погоджено\n");
  describe(Kind::Long, "- Хто веде облік, не визначено\n- Бюджет погоджено\n");
  StandIn tool =
      StandIn::install(g().claude, {StandIn::gated("answer", StandIn::step("- Облік веде Олена\n"))});
  auto d = dash(txt);
  ASSERT_EQ(d->state(Kind::Long), State::text);
  // Of the two lines only the one that leaves something undecided becomes a button; the settled
  // one does not.
  const auto gaps = d->section(Kind::Long)->findChildren<QAbstractButton*>("gapLine");
  ASSERT_EQ(gaps.size(), 1);
  click(d.get(), gaps[0]);
  auto* popover = gaps[0]->findChild<Popover*>("gapPopover");
  ASSERT_TRUE(popover);
  popover->findChild<QPlainTextEdit*>("gapNote")->setPlainText("облік веде Олена");
  // Takes the first Action found in the popover, so the button that sends the note has to stay the
  // first one.
  QTest::mouseClick(popover->findChild<Action*>(), Qt::LeftButton);

  ASSERT_TRUE(QTest::qWaitFor([&] { return d->state(Kind::Long) == State::generating; }, 30000));
  EXPECT_EQ(d->state(Kind::Short), State::text);
  tool.openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return d->state(Kind::Long) == State::text; }, 30000));
  EXPECT_EQ(d->shownText(Kind::Long), "- Облік веде Олена\n");
  // Asserted, not just expected, because the next check reads the first call.
  ASSERT_EQ(tool.calls().size(), 1);
  // The tool is told which line is meant, and the person's answer is also kept in the meeting's
  // context file.
  EXPECT_TRUE(QString::fromUtf8(tool.calls()[0].stdinData).contains("Хто веде облік, не визначено"));
  EXPECT_TRUE(
      QString::fromUtf8(bytes(globals().contextDir + "/" + kStem + ".txt")).contains("облік веде Олена"));
}

TEST_F(MeetDashTest, TheProblemsAndFilesPanelsHoldTheirBlocks) {
  describe(Kind::Problems, "## Проблеми\n- **Бюджет** не погоджено\n");
  auto d = dash(txt);
  bool problems = false;
  // dynamic_cast goes by the C++ type, so the search works even for a class without a meta-object
  // of its own, which findChildren() would need.
  for (QObject* o : d->section(Kind::Problems)->findChildren<QObject*>())
    problems = problems || dynamic_cast<nork::ProblemsBody*>(o);
  EXPECT_TRUE(problems);
  // The heading repeats the panel's title, so it is dropped along with the line break at the end.
  EXPECT_EQ(d->shownText(Kind::Problems), "- **Бюджет** не погоджено");
  QWidget* files = d->panel("Файли й посилання");
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->findChild<QWidget*>("attachBlockView"));
}

// ---- the speaker warning

TEST_F(MeetDashTest, TheSpeakerWarningShowsOverTheShortDescriptionWhenSpeakersWereGuessed) {
  // All three descriptions have text, so the count of one below shows that the warning belongs to
  // the short one alone and is not repeated over the others.
  for (const Kind kind : Kind::allCases()) describe(kind, "- **Бюджет** погоджено\n");
  auto d = dash(txt);  // the transcript names no speakers, and nothing shaped it
  QAbstractButton* warning = d->speakerWarning();
  ASSERT_TRUE(warning);
  EXPECT_TRUE(d->section(Kind::Short)->isAncestorOf(warning));
  EXPECT_EQ(d->findChildren<QAbstractButton*>("speakerWarning").size(), 1);
  EXPECT_EQ(warning->text(), "Хто що казав визначено за змістом, не за голосом. Перевірте в «Розділенні».");
  QTest::mouseClick(warning, Qt::LeftButton);
  EXPECT_EQ(m->tab(), MeetingTab::split);

  // Speakers of its own: no warning.
  const QString named = transcriber.transcript(kOther, "[00:01] Олена: почнемо\n[00:05] Тарас: так\n");
  // This meeting gets a short description too, so that the warning is absent because of the named
  // speakers and not for want of text.
  describe(Kind::Short, "- **Бюджет** погоджено\n", named);
  EXPECT_FALSE(dash(named)->speakerWarning());
}

// A word longer than the short description's panel is wide breaks at the
// panel's edge and goes on in the next line, at the page's width in the
// default window and after the window is resized; words that fit wrap whole.
TEST_F(MeetDashTest, AWordWiderThanTheShortDescriptionBreaksAtItsEdge) {
  // Eight copies of a 19-letter word make 152 letters with no space to break at.
  QString word;
  for (int i = 0; i < 8; ++i) word += i ? "найвідповідальніший" : "Найвідповідальніший";
  describe(Kind::Short,
           ("Учасники узгодили: " + word + " — і так далі.\n- **" + word + "** ще раз\n").toUtf8());
  Detail page(*m);
  page.setTranscript(txt);
  m->tab.set(MeetingTab::overview);
  page.resize(1180 - int(sideWidth), 760);  // the page in the window as it first opens
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  ASSERT_TRUE(page.dash());
  QWidget* panel = page.dash()->section(Kind::Short);
  ASSERT_TRUE(panel);
  const QFontMetrics metrics(kitFont(14));
  // The opening width again, then 60 narrower, then 400 wider than the opening one, so the breaks
  // are checked after shrinking and after growing.
  for (const int width : {1180 - int(sideWidth), 1120 - int(sideWidth), 1580 - int(sideWidth)}) {
    SCOPED_TRACE(width);
    page.resize(width, 760);
    QCoreApplication::processEvents();
    auto* area = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    const QWidget* view = area->viewport();
    // The labels may hold zero-width spaces as places to break, so these are stripped from a copy
    // of the text before the word is looked for. One label is the plain paragraph, the other the
    // bold list item.
    QList<QLabel*> lines;
    for (QLabel* l : panel->findChildren<QLabel*>())
      if (l->text().remove(QChar(0x200B)).contains(word)) lines << l;
    ASSERT_EQ(lines.size(), 2);
    // A line that breaks anew asks for its height on the next layout pass.
    (void)QTest::qWaitFor(
        [&] {
          // The result of the wait is dropped on purpose: if the heights never settle, the checks
          // below name the label and the measure that fell short.
          return std::all_of(lines.cbegin(), lines.cend(),
                             [](QLabel* l) { return l->height() >= l->heightForWidth(l->width()); });
        },
        2000);
    for (QLabel* line : lines) {
      // The label's corner is mapped into the viewport, so both right edges are in the same
      // coordinates.
      const QRect shown(line->mapTo(view, QPoint()), line->size());
      EXPECT_LE(shown.right(), view->rect().right()) << "the line ends inside the panel";
      EXPECT_GE(line->height(), 2 * metrics.lineSpacing()) << "the word goes on in the next line";
      EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "every line of it shows";
    }
    // A maximum of 0 means that the content is no wider than the viewport, so there is nothing to
    // scroll sideways.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
  }
  // A word that fits keeps its letters together.
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    // Nothing is stripped here: a zero-width space inside either word would make the match fail.
    if (l->text().contains("Учасники")) EXPECT_TRUE(l->text().contains("Учасники узгодили:"));
  }
}

// ---- the tasks, notes and sections panels

TEST_F(MeetDashTest, OpenAllShowsTheBoardOfThisMeeting) {
  auto d = dash(txt);
  QAbstractButton* open = d->openAll();
  ASSERT_TRUE(open->isVisible());
  QWidget* tasks = d->panel("Задачі");
  // Over the panel's top trailing corner.
  EXPECT_EQ(open->parentWidget(), tasks);
  EXPECT_EQ(open->y(), 9);
  // QRect::right() is the last pixel inside, one less than x plus width, hence the extra 1. In a
  // panel 500 wide the button's right edge is at 489, and 500 - 489 - 1 leaves 10.
  EXPECT_EQ(tasks->width() - open->geometry().right() - 1, 10);
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_TRUE(m->showAll());
  EXPECT_EQ(m->allMeet(), std::optional<QString>(txt));
}

// Panels are looked up by their title, so once sections exist the notes panel is found under its
// new name.
TEST_F(MeetDashTest, SectionsBringTheirPanelAndNameTheNotesPanel) {
  auto d = dash(txt);
  EXPECT_FALSE(d->panel("Розділи"));
  EXPECT_EQ(d->notesTitle()->text(), "Примітки");

  sectionsAt({0, 600});
  m->tick.set(m->tick() + 1);
  EXPECT_TRUE(d->panel("Розділи"));
  EXPECT_EQ(d->notesTitle()->text(), "Примітки за розділами");
  ASSERT_TRUE(d->panel("Примітки за розділами"));
  EXPECT_EQ(d->panel("Примітки за розділами")->height(), 300);
}

// ---- on the meeting page

TEST_F(MeetDashTest, TheOverviewTabHostsTheDashboardAndMakesItAnewEachTime) {
  items(3);
  Detail page(*m);
  page.setTranscript(txt);
  page.resize(1180, 900);
  m->tab.set(MeetingTab::overview);
  page.show();
  ASSERT_TRUE(page.dash());
  EXPECT_EQ(page.tabs()->currentWidget()->objectName(), "dash");
  EXPECT_TRUE(filled(page.tabs()->currentWidget()));
  QTest::mouseClick(page.dash()->plusNotes(), Qt::LeftButton);
  // The notes are opened so that there is something to lose: if the page kept the dashboard for
  // later, it would come back with them open.
  ASSERT_TRUE(page.dash()->notesOpen());

  m->tab.set(MeetingTab::tasks);
  // Leaving the tab drops the dashboard, so dash() is null on the other tabs and must be asked for
  // again after each change of tab or meeting.
  EXPECT_FALSE(page.dash());
  m->tab.set(MeetingTab::overview);
  ASSERT_TRUE(page.dash());
  EXPECT_FALSE(page.dash()->notesOpen());
  EXPECT_TRUE(page.dash()->compact());

  const QString other = transcriber.transcript(kOther);
  page.setTranscript(other);
  ASSERT_TRUE(page.dash());
  EXPECT_EQ(page.dash()->transcript(), other);
}

// Renders the tab as the program shows it, to be looked at: with nothing
// generated yet, and with descriptions, problems, notes, sections and tasks.
TEST_F(MeetDashTest, RendersBothWays) {
  // Names the folder for the pictures. When it is unset both pages are still built and drawn, but
  // nothing is saved.
  const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
  // Four items and no notes text give the compact page.
  items(4);
  auto bare = dash(txt);
  bare->resize(1180, 1100);
  QApplication::processEvents();
  const QImage empty = bare->grab().toImage();
  EXPECT_FALSE(empty.isNull());

  const QString full = transcriber.transcript(kOther, "[00:01] текст\n");
  describe(
      Kind::Short,
      "## Короткий опис\n## Головне\n- Бюджет відділу погоджено на квартал\n- Олена готує план закупівель\n"
      "## Хто що робить\n- **Олена:** план закупівель\n- **Не визначено:** звіт для правління (?)\n",
      full);
  describe(Kind::Long, "## Бюджет\n- Обговорили бюджет на квартал\n- Хто веде облік, не визначено\n", full);
  describe(Kind::Problems, "- **Сканер** не працює третій тиждень\n", full);
  // Written by its full path, because notesText() takes no meeting and this one is not the
  // fixture's own.
  put(globals().manualDir + "/" + stemOf(full) + ".txt", "Зателефонувати постачальнику");
  QList<MeetItem> list{
      MeetItem("task", true, "Підготувати план закупівель", "", "Олена", "20.03.2025", "auto"),
      MeetItem("task", true, "Полагодити сканер", "", "Тарас", "", "auto")};
  // No tick is needed, since the dashboard for this meeting is built only afterwards. Two tasks,
  // and notes with text, keep the notes panel on the page.
  ASSERT_OK(saveItems(full, list));
  auto rich = dash(full);
  rich->resize(1180, 1100);
  QApplication::processEvents();
  const QImage shown = rich->grab().toImage();
  EXPECT_FALSE(shown.isNull());
  if (!dir.isEmpty()) {
    empty.save(dir + "/dashboard_compact.png");
    shown.save(dir + "/dashboard.png");
  }
}

}  // namespace
}  // namespace nork::test
