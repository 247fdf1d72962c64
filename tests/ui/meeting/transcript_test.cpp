// The transcript tab: where section heads and timed notes stand among the
// turns, the paragraphs of recognised text, the header's states, the automatic
// shaping of a long transcript, the turns with their avatars, colours, names
// and times, and the read-only text that keeps the reader's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "audio_fixtures.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/marks.h"
#include "library/timed_notes.h"
#include "library/transcript_layout.h"
#include "meeting/player.h"
#include "model/model.h"
#include "pulse_daemon.h"
#include "result_checks.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "temp_home.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/wrapped_text.h"
#include "ui/meeting/read_only_text.h"
#include "ui/meeting/transcript_list.h"
#include "ui/meeting/transcript_view.h"

namespace nork::test {
namespace {

// ---- placement of section heads and timed notes

QList<MeetSection> sectionsAt(const QList<double>& starts) {
  // The ids are the indexes, so the expected heads can be written as plain numbers. Each section
  // ends where the next one starts, and the last keeps the default end: starts {0, 600} give
  // section 0 an end of 600 and leave the end of section 1 unset.
  QList<MeetSection> out;
  for (int i = 0; i < starts.size(); ++i) {
    MeetSection s;
    s.id = i;
    s.start = starts[i];
    if (i + 1 < starts.size()) s.end = starts[i + 1];
    s.name = "Розділ " + QString::number(i);
    out << s;
  }
  return out;
}

QList<Turn> turnsAt(const QStringList& times) {
  // Speaker, text and topic flag are the same in each turn, so only the times can make one layout
  // differ from another.
  QList<Turn> out;
  for (int i = 0; i < times.size(); ++i) out << Turn{i, times[i], QString("Олена"), "текст", false};
  return out;
}

// Positions with the sections of their heads, and with the times of their notes.
QMap<int, int> headsOf(const TurnLayout& l) {
  QMap<int, int> out;
  for (auto it = l.heads.cbegin(); it != l.heads.cend(); ++it) out.insert(it.key(), it->id);
  return out;
}
QMap<int, QList<double>> timesOf(const QMap<int, QList<NoteLine>>& notes) {
  // An untimed note that did get placed would show up as -1 instead of vanishing from the
  // comparison. The lists compare in order, so the order of notes around one turn is checked as
  // well.
  QMap<int, QList<double>> out;
  for (auto it = notes.cbegin(); it != notes.cend(); ++it)
    for (const NoteLine& n : *it) out[it.key()] << n.t.value_or(-1);
  return out;
}

// Traced for the first case: the turns start at 0, 300, 650 and 700 s and section 1 at 600 s, so
// its head stands at turn 2. The note at 310 follows turn 1, which started at 300. The note at 620
// is in section 1 but earlier than its first turn, so it goes before turn 2, under the new head.
// The note at 660 follows turn 2, since turn 3 only starts at 700.
TEST(TranscriptLayout, PlacesHeadsAndNotesAmongTheTurns) {
  const struct {
    const char* what;
    QList<double> sections;
    QStringList turns;
    std::optional<QList<NoteLine>> notes;
    // Keys are positions of turns and values are section ids. An id may come back under a later
    // key: with turns at 0, 610 and 300 s, section 0 has a head at position 0 and again at
    // position 2.
    QMap<int, int> heads;
    // Notes that stand before the turn at the key, used where no turn of their section has started
    // yet; the map below holds those that follow a turn already begun.
    QMap<int, QList<double>> before;
    QMap<int, QList<double>> after;
  } cases[] = {
      {"two sections, notes inside, before and after turns",
       {0, 600},
       {"0:00", "5:00", "10:50", "11:40"},
       QList<NoteLine>{{660, "b"}, {620, "a"}, {310, "c"}},
       {{0, 0}, {2, 1}},
       {{2, {620}}},
       {{1, {310}}, {2, {660}}}},
      {"a note before the first turn of its section",
       {0},
       {"1:00", "2:00"},
       QList<NoteLine>{{10, "n"}},
       {{0, 0}},
       {{0, {10}}},
       {}},
      {"a first turn before every section belongs to the first",
       {60, 300},
       {"0:10", "6:00"},
       std::nullopt,
       {{0, 0}, {1, 1}},
       {},
       {}},
      {"a section after the last turn has no head; its notes go after the last turn",
       {0, 900},
       {"0:00", "13:20"},
       QList<NoteLine>{{950, "late"}},
       {{0, 0}},
       {},
       {{1, {950}}}},
      {"untimed turns take the next timed turn's section, at the end the one before",
       {0, 600},
       {"0:00", "—", "11:00", "?"},
       std::nullopt,
       {{0, 0}, {1, 1}},
       {},
       {}},
      {"times going back open the earlier section again",
       {0, 600},
       {"0:00", "10:10", "5:00"},
       std::nullopt,
       {{0, 0}, {1, 1}, {2, 0}},
       {},
       {}},
      {"no turns: nothing is placed", {0}, {}, QList<NoteLine>{{5, "n"}}, {}, {}, {}},
      {"notes without a time never appear",
       {},
       {"0:00"},
       QList<NoteLine>{{std::nullopt, "x"}, {5, "y"}},
       {},
       {},
       {{0, {5}}}},
      {"no sections and no notes", {}, {"0:00", "0:10"}, std::nullopt, {}, {}, {}},
      {"notes without sections go by time",
       {},
       {"0:10", "0:20"},
       QList<NoteLine>{{15, "a"}, {5, "b"}, {25, "c"}},
       {},
       {{0, {5}}},
       {{0, {15}}, {1, {25}}}},
      {"equal times keep the notes' order",
       {},
       {"0:10"},
       QList<NoteLine>{{12, "a"}, {12, "b"}},
       {},
       {},
       {{0, {12, 12}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TurnLayout l = layout(turnsAt(c.turns), sectionsAt(c.sections), c.notes);
    EXPECT_EQ(headsOf(l), c.heads);
    EXPECT_EQ(timesOf(l.before), c.before);
    EXPECT_EQ(timesOf(l.after), c.after);
  }
  // Equal times keep the order the notes were written in.
  const TurnLayout l = layout(turnsAt({"0:10"}), {}, QList<NoteLine>{{12, "перша"}, {12, "друга"}});
  // The table compares times only, and {12, 12} reads the same either way round, so the text tells
  // which note came first. The value(0) calls give an empty default if nothing was placed, which
  // fails the check without an out-of-range access.
  EXPECT_EQ(l.after.value(0).value(0).text, "перша");
}

// ---- paragraphs of recognised text

QString lines(int count, const QString& line) {
  // The newline goes between the lines only, with none after the last.
  QStringList out;
  for (int i = 0; i < count; ++i) out << line;
  return out.join('\n');
}

// The expected sizes include the single spaces that replace the line breaks: four lines of 100
// characters make 4 * 100 + 3 = 403, and seven make 7 * 100 + 6 = 706. Where a sentence ends the
// paragraph closes sooner; without an end it runs on to the longer limit.
TEST(TranscriptParagraphs, FoldLinesByLengthAndSentenceEnds) {
  const QString dot = QString(99, u'а') + ".";  // 100 characters
  const QString bare = QString(100, u'б');      // no end of sentence
  const QString ell = QString(99, u'в') + "…";
  // Each "е" with its combining accent is two code units but one character, so the line is 99 * 2
  // + 1 = 199 units long. Folding must go by characters: three such lines already hold 599 units,
  // more than the 403 at which plain lines are folded, yet four are expected in a paragraph.
  QString accented;  // 100 characters, 199 code units
  for (int i = 0; i < 99; ++i) accented += QString("е\u0301");
  accented += "?";
  const QString huge = QString(750, u'г');

  const struct {
    const char* what;
    QString text;
    QList<int> sizes;  // characters of each paragraph, in code units
  } cases[] = {
      {"lines ending a sentence: four to a paragraph", lines(8, dot), {403, 403}},
      {"lines without an end: seven to a paragraph", lines(14, bare), {706, 706}},
      {"an ellipsis ends a sentence", lines(5, ell), {403, 100}},
      {"combining marks count once", lines(8, accented), {4 * 199 + 3, 4 * 199 + 3}},
      {"a line longer than 700 is one paragraph", huge + "\n" + dot, {750, 100}},
      {"only blank lines", " \n\t\n\n\u00A0\u2003\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString out = paragraphs(c.text);
    QList<int> sizes;
    // Splitting an empty string gives one empty part, which would count as a paragraph of size 0.
    // Blank input has to give no paragraphs at all.
    if (!out.isEmpty())
      for (const QString& p : out.split("\n\n")) sizes << int(p.size());
    EXPECT_EQ(sizes, c.sizes);
  }
  // Spaces, tabs, no-break spaces and em spaces are trimmed from the ends of each line, and a line
  // made only of them leaves no trace, not even a second space.
  EXPECT_EQ(paragraphs("  перший рядок\t\n\n \u00A0\nдругий.\u2003\n"), "перший рядок другий.");
  // A line that opens with a mark joins the space before it into one character.
  EXPECT_EQ(paragraphs(QString(380, u'а') + "\n\u0301."), QString(380, u'а') + " \u0301.");
}

// ---- the view

class TranscriptViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come first: the lines below read the tool's path and the folder from the
    // globals.
    home.installGlobals("stev");
    // The scripted answer names two speakers in two turns, which is what a successful shaping
    // leaves in the list in the tests below.
    tool = std::make_unique<StandIn>(
        StandIn::install(globals().claude, {StandIn::step("[00:01] Спікер 1: так\n[00:05] Спікер 2: ні")}));
    m = std::make_unique<Model>();
    txt = globals().folder + "/2025-03-07 14-30 — Нарада.txt";
  }

  // These two only put files in place. An open view takes up a changed shaped file when the
  // model's tick changes, so a test either writes before making the view or bumps the tick
  // afterwards.
  void write(const QString& text) { put(txt, text.toUtf8()); }
  void shaped(const QString& text) { put(shapedFile(txt), text.toUtf8()); }

  // The raw text is both stored on disk and handed to the view. Showing comes last because it can
  // start the automatic shaping, and because isVisible() of a child is true only inside a shown
  // parent. Each test holds the view as a local, so it is destroyed before the fixture's model.
  std::unique_ptr<TranscriptView> view(const QString& raw) {
    write(raw);
    auto v = std::make_unique<TranscriptView>(*m, txt);
    v->resize(1000, 640);
    v->setRaw(raw);
    v->show();
    return v;
  }

  // The body's pages are told apart by object name: "text" for paragraphs or the stored text,
  // "turns" for the list of turns.
  static QString page(const TranscriptView& v) { return v.body()->currentWidget()->objectName(); }

  // Collects link targets in reading order by walking the blocks and, within each, the fragments.
  // A fragment is a run of one character format, so a link drawn in two formats would be listed
  // twice.
  static QStringList anchors(const QTextDocument* doc) {
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) out << it.fragment().charFormat().anchorHref();
    return out;
  }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  ScriptedDialogs dialogs;
  QString txt;
};

// The first text has times but no speakers and shows as paragraphs until it is shaped; the second
// names its speakers and shows as turns without shaping. Both are far below 300 characters, so
// showing the view starts no automatic shaping that would upset the states set by hand.
TEST_F(TranscriptViewTest, HeaderAndBodyFollowTheShapingState) {
  const QString plain = "[00:01] перший рядок\n[00:04] другий рядок.\n";
  const QString own = "[00:01] Олена: так\n[00:04] Андрій: ні\n";
  const struct {
    const char* what;
    QString raw;
    std::optional<QString> shapedText;
    bool failed;
    std::optional<QString> progress;
    const char* body;
    bool busy, legend, guess, shape, failedNote, reshape, flip;
    const char* shapeText;
  } rows[] = {
      {"not shaped", plain, std::nullopt, false, std::nullopt, "text", false, false, false, true, false,
       false, false, "Оформити: спікери й абзаци"},
      {"shaping failed", plain, std::nullopt, true, std::nullopt, "text", false, false, false, true, true,
       false, false, "Оформити ще раз"},
      {"shaping", plain, std::nullopt, false, QString("Оформлюю 2 з 3…"), "text", true, false, false, false,
       false, false, false, ""},
      {"shaped", plain, QString("[00:01] Спікер 1: так\n"), false, std::nullopt, "turns", false, true, true,
       false, false, true, true, ""},
      {"reshaping a shaped one", plain, QString("[00:01] Спікер 1: так\n"), false, QString("Оформлюю 1 з 1…"),
       "turns", true, false, false, false, false, false, true, ""},
      {"a shaped file without turns", plain, QString(""), false, std::nullopt, "turns", false, true, true,
       false, false, true, true, ""},
      {"speakers of its own", own, std::nullopt, false, std::nullopt, "turns", false, true, false, false,
       false, false, true, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one path, so a shaped file left by an earlier row would turn a "not shaped"
    // row into a shaped one. The two model states are likewise set in each row, to empty where the
    // row has none.
    QFile::remove(shapedFile(txt));
    // This asks whether the row has a text, not whether the text is empty. The row with ""
    // therefore writes an empty file, and that still counts as shaped: the turns page appears with
    // its buttons and no turns.
    if (r.shapedText) shaped(*r.shapedText);
    m->shapeFailed.set(r.failed ? PathSet{txt} : PathSet{});
    m->shaping.set(r.progress ? PathMap{{txt, *r.progress}} : PathMap{});
    auto v = view(r.raw);
    EXPECT_EQ(page(*v), r.body);
    EXPECT_EQ(v->progressArea()->isVisible(), r.busy);
    // Only the busy rows carry a progress text, and reading an empty optional is undefined
    // behaviour.
    if (r.busy) {
      EXPECT_EQ(v->progressText()->text(), *r.progress);
    }
    EXPECT_EQ(v->legend()->isVisible(), r.legend);
    EXPECT_EQ(v->guessNote()->isVisible(), r.guess);
    EXPECT_EQ(v->shapeButton()->isVisible(), r.shape);
    if (r.shape) {
      EXPECT_EQ(v->shapeButton()->text(), r.shapeText);
    }
    EXPECT_EQ(v->failedNote()->isVisible(), r.failedNote);
    EXPECT_EQ(v->reshapeButton()->isVisible(), r.reshape);
    EXPECT_EQ(v->originalButton()->isVisible(), r.flip);
    if (QString(r.body) == "text") {
      EXPECT_EQ(v->text()->text(), paragraphs(r.raw));
    }
  }
  m->shaping.set({});
  m->shapeFailed.set({});
}

TEST_F(TranscriptViewTest, OriginalShowsTheStoredTextAndKeepsTheLegend) {
  shaped("[00:01] Спікер 1: так\n[00:03] Олена: ні\n");
  const QString raw = "[00:01] так\n[00:03] ні\n";
  auto v = view(raw);
  EXPECT_EQ(v->originalButton()->text(), "Оригінал");
  v->originalButton()->click();
  EXPECT_TRUE(v->original());
  EXPECT_EQ(page(*v), "text");
  // The comparison is with the raw text itself, not with paragraphs(raw): the original keeps its
  // times and line breaks.
  EXPECT_EQ(v->text()->text(), raw);
  EXPECT_EQ(v->originalButton()->text(), "Оформлена");
  EXPECT_TRUE(v->legend()->isVisible());
  EXPECT_FALSE(v->guessNote()->isVisible());
  v->originalButton()->click();
  EXPECT_EQ(page(*v), "turns");
  EXPECT_TRUE(v->guessNote()->isVisible());
}

// The stored text opens at its first line, in a long transcript too.
TEST_F(TranscriptViewTest, OriginalOpensAtTheFirstLine) {
  setLook(*qApp);
  QString raw;
  // The stored text runs from [0:00] to [6:39] in 400 lines, while the shaped one has 40 turns, so
  // the two pages differ greatly in length.
  for (int i = 0; i < 400; ++i)
    raw += QString("[%1:%2] Рядок розмови номер %3 про план.\n")
               .arg(i / 60)
               .arg(i % 60, 2, 10, QChar('0'))
               .arg(i);
  QString turns;
  for (int i = 0; i < 40; ++i)
    turns += QString("[00:%1] Олена: репліка %2\n").arg(i, 2, 10, QChar('0')).arg(i);
  shaped(turns);
  auto v = view(raw);
  // Events are run before the click so that the view has settled on the turns page, and again
  // after it so that a scroll put off until the layout would show up in the checks.
  QCoreApplication::processEvents();
  v->originalButton()->click();
  ASSERT_EQ(page(*v), "text");
  QCoreApplication::processEvents();
  EXPECT_EQ(v->text()->verticalScrollBar()->value(), 0);
  // The scroll bar gives a number only; this asks which line is really drawn in the top corner of
  // the text.
  const QTextCursor top = v->text()->cursorForPosition(QPoint(4, 4));
  EXPECT_EQ(top.blockNumber(), 0);
  // The picture is saved only when the variable names a directory; no check depends on it.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    v->grab().save(dir + "/transcript_original.png");
}

// At the page's narrowest the six speakers of the legend keep their counts
// whole; the hint beside them gives way.
TEST_F(TranscriptViewTest, TheLegendKeepsItsCountsAtTheNarrowestPage) {
  setLook(*qApp);
  QString turns;
  const QStringList people{"Олександра", "Володимир", "Спікер 3", "Катерина", "Святослав", "Спікер 6"};
  // Sixty turns shared by six speakers give each of them ten, so the counts have two digits.
  for (int i = 0; i < 60; ++i)
    turns += QString("[00:%1] %2: репліка\n").arg(i, 2, 10, QChar('0')).arg(people[i % 6]);
  shaped(turns);
  auto v = view("[00:01] текст\n");
  // The window's least width less the sidebar and the page's margins.
  v->resize(1120 - 274 - 48, 640);
  // The new width reaches the chips only once the pending layout has run.
  QCoreApplication::processEvents();
  // Direct children only, so that a widget inside a chip would not be counted as another chip.
  const auto chips = v->legend()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(chips.size(), 6);
  // A chip narrower than its size hint has to cut something. Chip and button have different
  // parents, so both are mapped to the view's coordinates before the chip's right edge is compared
  // with the button's left one.
  for (QWidget* chip : chips) {
    EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->accessibleName().toStdString() << " is cut";
    const QRect inHeader(chip->mapTo(v.get(), QPoint()), chip->size());
    EXPECT_LE(inHeader.right(), v->originalButton()->mapTo(v.get(), QPoint()).x()) << "under the buttons";
  }
  EXPECT_TRUE(v->guessNote()->isVisible());
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    v->grab(QRect(0, 0, v->width(), 60)).save(dir + "/transcript_legend_narrow.png");
}

TEST_F(TranscriptViewTest, ALongUnshapedTranscriptIsShapedOnceWhenShown) {
  QString accented = QString(299, u'а') + "е\u0301";  // 300 characters in 301 code units
  // Shaping starts by itself only above 300 characters, and only if there is no shaped file, no
  // earlier failure and no speakers in the text. The last row is 15 + 290 = 305 characters long,
  // so it is the named speaker that holds it back, not the length.
  const struct {
    const char* what;
    QString raw;
    bool shapedBefore;
    bool failed;
    bool shapes;
  } rows[] = {
      {"300 characters", QString(300, u'а'), false, false, false},
      {"301 characters", QString(301, u'а'), false, false, true},
      {"300 characters with a combining mark", accented, false, false, false},
      {"301 characters, already shaped", QString(301, u'а'), true, false, false},
      {"301 characters, shaping failed before", QString(301, u'а'), false, true, false},
      {"301 characters naming its speakers", "[00:01] Олена: " + QString(290, u'а'), false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Tool, file and failure mark are shared by the rows. The second row's run leaves a shaped
    // file behind, which would keep the later rows from starting for the wrong reason.
    tool->clearCalls();
    QFile::remove(shapedFile(txt));
    if (r.shapedBefore) shaped("[00:01] Олена: так\n");
    m->shapeFailed.set(r.failed ? PathSet{txt} : PathSet{});
    auto v = view(r.raw);
    // No events have been run since the view was shown, so the start must be marked in the model
    // during show() itself.
    EXPECT_EQ(m->shaping().contains(txt), r.shapes);
    // The tool records its call before it answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->shaping().contains(txt); }, 10000));
    // Where nothing was started the wait above ends at once, and the count shows that the tool was
    // not called.
    EXPECT_EQ(tool->calls().size(), r.shapes ? 1 : 0);
    if (r.shapes) {
      // The shaped turns replace the paragraphs; a later refresh or a second
      // showing starts nothing more.
      EXPECT_EQ(page(*v), "turns");
      EXPECT_EQ(v->turnsList()->turns().size(), 2);
      // A change of the tick makes the view look at its files again, as any refresh does.
      m->tick.set(m->tick() + 1);
      v->hide();
      v->show();
      EXPECT_FALSE(m->shaping().contains(txt)) << "shaping starts at once, or not at all";
      EXPECT_EQ(tool->calls().size(), 1);
    }
  }
}

TEST_F(TranscriptViewTest, AFailedAutomaticShapingIsNotRepeatedOnTheNextShowing) {
  // The steps must be replaced before the view is made, since showing 400 characters starts the
  // tool straight away. This answer is empty and ends in the failed state that the wait below
  // looks for.
  tool->setSteps({StandIn::step("", 1)});
  auto v = view(QString(400, u'а'));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->shapeFailed().contains(txt); }, 10000));
  EXPECT_EQ(v->shapeButton()->text(), "Оформити ще раз");
  EXPECT_TRUE(v->failedNote()->isVisible());
  v->hide();
  v->show();
  // The failure mark in the model is what holds back a second run; the user can still ask for one
  // with the button.
  EXPECT_FALSE(m->shaping().contains(txt)) << "shaping starts at once, or not at all";
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST(TranscriptTurnsLook, AvatarCharactersAndContinuations) {
  const struct {
    QString name;
    QString shown;
  } avatars[] = {{"Спікер 2", "2"}, {"Спікер 12", "2"},         {"марія", "М"},
                 {"олена", "О"},    {"e\u0301mile", "E\u0301"}, {"", ""}};
  for (const auto& a : avatars) EXPECT_EQ(avatarChar(a.name), a.shown) << a.name.toStdString();

  const auto turn = [](int id, std::optional<QString> who, bool topic = false) {
    return Turn{id, "0:01", who, "текст", topic};
  };
  // A turn continues the one before if both name the same speaker. Turns 3 and 4 have no speaker,
  // so 4 does not continue 3 and 5 does not continue 4, although Андрій also spoke in turn 2. The
  // topic flag on turn 6 does not break the run.
  const QList<Turn> turns{turn(0, "Олена"),        turn(1, "Олена"),      turn(2, "Андрій"),
                          turn(3, std::nullopt),   turn(4, std::nullopt), turn(5, "Андрій"),
                          turn(6, "Андрій", true), turn(7, "Андрій")};
  const bool expected[] = {false, true, false, false, false, false, true, true};
  for (int i = 0; i < turns.size(); ++i) EXPECT_EQ(continues(turns, i), expected[i]) << i;
}

// The colour goes by the speaker's place in the list and starts over after the seventh, so places
// 0 and 7 share one. A name that is not in the list gets that same first colour.
TEST(TranscriptTurnsLook, TheEighthSpeakerTakesTheFirstColour) {
  QStringList speakers;
  for (int i = 1; i <= 8; ++i) speakers << "Спікер " + QString::number(i);
  EXPECT_EQ(speakerColor("Спікер 8", speakers), colorHex(0x17456A));
  EXPECT_EQ(speakerColor("Спікер 7", speakers), colorHex(0x64748B));
  EXPECT_EQ(speakerColor("Спікер 2", speakers), colorHex(0x15803D));
  EXPECT_EQ(speakerColor("невідомий", speakers), colorHex(0x17456A));
}

TEST_F(TranscriptViewTest, LegendShowsTheFirstSixSpeakersWithTheirTurns) {
  QString text;
  // Eight speakers take one turn each and the first then speaks again. The legend stops at six,
  // but the list must still know all eight.
  for (int i = 1; i <= 8; ++i) text += QString("[00:%1] Спікер %2: так\n").arg(i, 2, 10, QChar('0')).arg(i);
  text += "[00:20] Спікер 1: ще\n";
  shaped(text);
  // The 50 characters are filler: the turns come from the shaped file written above.
  auto v = view(QString(50, u'а'));
  const auto chips = v->legend()->findChildren<QWidget*>();
  ASSERT_EQ(chips.size(), 6);
  EXPECT_EQ(chips[0]->accessibleName(), "Спікер 1");
  EXPECT_EQ(chips[5]->accessibleName(), "Спікер 6");
  EXPECT_EQ(v->turnsList()->speakers().size(), 8);
}

TEST_F(TranscriptViewTest, AContinuationHasNoNameRowAndLinesUpWithTheTextAbove) {
  shaped(
      "[00:01] Олена: перша\n[00:02] Олена: друга\n## Бюджет\n[00:03] Спікер 2: третя\n[00:04] Спікер 2: "
      "четверта\n");
  auto v = view(QString(50, u'а'));
  const QTextDocument* doc = v->turnsList()->document();
  // Only the first turn of a run has links for the name and the time, so "друга" and "четверта"
  // have none. The heading line takes a number too, which is why "третя" is 3 and not 2.
  EXPECT_EQ(anchors(doc), (QStringList{"who:0", "time:0", "who:3", "time:3"}));
  QList<double> margins;
  for (const char* words : {"перша", "друга", "третя", "четверта"})
    margins << doc->find(words).block().blockFormat().leftMargin();
  // The indent is the same with and without a name row, so a run by one speaker reads as one
  // column; the heading stands further left, at 20.
  EXPECT_EQ(margins, (QList<double>{60, 60, 60, 60}));
  EXPECT_EQ(doc->find("Бюджет").block().blockFormat().leftMargin(), 20);
}

TEST_F(TranscriptViewTest, ARefreshWithNothingChangedKeepsTheDocument) {
  shaped("[00:01] Олена: перша\n[00:02] Андрій: друга\n");
  auto v = view(QString(50, u'а'));
  // Counted after the view is shown, so the first build is already in. The same file must then
  // cost no build, and a changed one exactly one.
  const int builds = v->turnsList()->builds();
  m->tick.set(m->tick() + 1);
  EXPECT_EQ(v->turnsList()->builds(), builds);
  shaped("[00:01] Олена: перша\n[00:02] Андрій: друга змінена\n");
  m->tick.set(m->tick() + 1);
  EXPECT_EQ(v->turnsList()->builds(), builds + 1);
}

TEST_F(TranscriptViewTest, AChangedTurnKeepsTheReaderWhereHeWas) {
  QString text;
  // Three speakers take turns in rotation, so no turn continues the one above and each has its own
  // name row, which makes the document tall.
  for (int i = 0; i < 300; ++i)
    text +=
        QString("[%1:%2] Спікер %3: рядок %4\n").arg(i / 60).arg(i % 60, 2, 10, QChar('0')).arg(i % 3).arg(i);
  shaped(text);
  auto v = view(QString(50, u'а'));
  QScrollBar* bar = v->turnsList()->verticalScrollBar();
  // The scroll range grows as the text is laid out. Setting 2000 too early would be clamped to the
  // smaller maximum, and the last check would fail for that reason.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 2000; }, 5000));
  bar->setValue(2000);
  // replace() changes the text in place and returns it. The numbers stop at 299, so "рядок 150"
  // matches a single turn.
  shaped(text.replace("рядок 150", "рядок сто п'ятдесят"));
  m->tick.set(m->tick() + 1);
  EXPECT_EQ(v->turnsList()->document()->find("рядок сто п'ятдесят").isNull(), false);
  EXPECT_EQ(bar->value(), 2000);
}

TEST_F(TranscriptViewTest, ATimeClickSeeksAndStartsPlayback) {
  // Playback needs a sound server: the media backend fails without one.
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  shaped("[00:01] Олена: перша\n[00:02] Андрій: друга\n[кінець] Андрій: третя\n");
  auto v = view(QString(50, u'а'));
  TranscriptTurns* list = v->turnsList();
  Player& player = *m->player;

  // The time is looked up afresh on each call, because the colour has to be read again after audio
  // is loaded and the document may have been drawn anew.
  const auto timeColor = [&] { return list->document()->find("00:02").charFormat().foreground().color(); };
  // No audio: the time is drawn muted and does nothing.
  EXPECT_FALSE(list->audio());
  EXPECT_EQ(timeColor(), muted);
  // Follows the link directly, as a click on the time of turn 1 would, without having to find it
  // on the screen.
  list->follow(TranscriptTurns::link("time", 1));
  EXPECT_FALSE(player.playing());

  const QString wav = home.file("audio/a.wav");
  QDir().mkpath(QFileInfo(wav).path());
  writeAudio(wav, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 4.0, 440, 0.3));
  player.load(wav);
  ASSERT_TRUE(player.ready());
  EXPECT_TRUE(list->audio());
  EXPECT_EQ(timeColor(), navy);

  // Started before the click, so the elapsed time is an upper bound for how long playback can have
  // run. If 300 ms have passed, the position may be at most 2.05 + 0.3 = 2.35 s, which keeps the
  // check valid on a slow machine.
  QElapsedTimer since;
  since.start();
  list->follow(TranscriptTurns::link("time", 1));  // paused: seeks, then plays
  // Playing from 2 s on: by now it is at most as far on as the time since.
  const double at = player.time();
  EXPECT_GE(at, 1.95);
  EXPECT_LE(at, 2.05 + since.elapsed() / 1000.0);
  EXPECT_TRUE(player.playing());
  // A click during playback must not act as a pause: it moves to 1 s and the sound goes on.
  list->follow(TranscriptTurns::link("time", 0));  // playing: moves and keeps playing
  EXPECT_NEAR(player.time(), 1.0, 0.3);
  EXPECT_TRUE(player.playing());
  // Playback is stopped first, so that if the player were running afterwards, only the click could
  // have started it.
  player.stop();
  list->follow(TranscriptTurns::link("time", 2));  // a time that is no clock does nothing
  EXPECT_FALSE(player.playing());
  player.load(std::nullopt);
  EXPECT_FALSE(list->audio());
}

TEST_F(TranscriptViewTest, SpeakerMenuShowsNamesAsTextAndKeepsTheFileReadable) {
  // Both names are awkward on purpose: a colon separates the speaker from the words in the shaped
  // file, and an ampersand marks a shortcut key in a menu.
  m->lib.update([](Library& lib) { lib.people = QStringList{"Д-р: Іван", "Петро & Ко"}; });
  shaped("[00:01] Спікер 1: перша\n[00:02] Спікер 2: друга\n");
  auto v = view(QString(50, u'а'));
  QMenu* menu = v->turnsList()->speakerMenu(0);
  QStringList items;
  for (QAction* a : menu->actions()) items << (a->isSeparator() ? "—" : a->text());
  // "&&" is how a menu shows one "&" instead of taking it for a shortcut key.
  // The meeting's participants first, then the rest of the library's people.
  const QStringList participants = m->participants(txt);
  EXPECT_EQ(items, participants + QStringList({"Д-р: Іван", "Петро && Ко", "—", "Інший…"}));

  // The participants fill the first places, so this index is the first of the other people, "Д-р:
  // Іван". Written with its colon, the name would be cut at "Д-р" on the next reading.
  menu->actions()[int(participants.size())]->trigger();
  // Read back from the disk and parsed again, so the check covers what was stored and not only
  // what the view holds. A missing file gives no turns and stops the test at the size check.
  QList<Turn> turns = parseTurns(QString::fromUtf8(bytesOf(shapedFile(txt)).value_or("")));
  ASSERT_EQ(turns.size(), 2);
  ASSERT_TRUE(turns[0].who);
  EXPECT_FALSE(turns[0].who->contains(':'));
  EXPECT_EQ(turns[1].who, "Спікер 2");
  EXPECT_EQ(v->turnsList()->turns(), turns);  // the view read the change

  // Answers for the two name dialogs in order: first a typed name that again has a colon, then
  // none, which stands for cancelling.
  dialogs.names = {QString("Марія: нова"), std::nullopt};
  menu = v->turnsList()->speakerMenu(1);
  // The last action is "Інший…", which asks for a name; the dialog opens with an empty field.
  menu->actions().last()->trigger();
  EXPECT_EQ(dialogs.namesAsked.value(0).first, "Хто це сказав");
  EXPECT_EQ(dialogs.namesAsked.value(0).second, "");
  turns = parseTurns(QString::fromUtf8(bytesOf(shapedFile(txt)).value_or("")));
  ASSERT_TRUE(turns.value(1).who);
  EXPECT_TRUE(turns[1].who->startsWith("Марія"));
  EXPECT_FALSE(turns[1].who->contains(':'));

  // Taken after the second rename, so the cancelled dialog must leave the file the same byte for
  // byte.
  const QByteArray before = bytesOf(shapedFile(txt)).value_or("");
  v->turnsList()->speakerMenu(1)->actions().last()->trigger();  // cancelled
  EXPECT_EQ(bytesOf(shapedFile(txt)).value_or(""), before);
}

TEST_F(TranscriptViewTest, SectionHeadsAndNotesStandAmongTheTurns) {
  // Marks, notes and shaped text are all on disk before the view is made, so its first build
  // already has to combine them.
  put(marksFile(txt), encodeMarks({Mark{newId(), "section", 0, QString("Вступ")},
                                   Mark{newId(), "section", 60, QString("Бюджет на квартал")}}));
  ASSERT_OK(saveTimedNotes(txt, {{5, "Зателефонувати постачальнику"}, {61, "Рахунок до п'ятниці"}}));
  shaped(
      "[00:01] Олена: Добрий день, почнімо з короткого огляду.\n"
      "[00:04] Олена: Спершу про те, що зробили за тиждень.\n"
      "[00:09] Спікер 2: Постачальник підтвердив строки, обладнання буде в середу.\n"
      "## Бюджет\n"
      "[01:02] Андрій: По бюджету лишилось два питання: оренда і доставка.\n"
      "[01:10] Марія: Доставку беру на себе, рахунок надішлю до п'ятниці.\n");
  auto v = view(QString(50, u'а'));
  const QTextDocument* doc = v->turnsList()->document();
  const QString all = doc->toPlainText();
  SCOPED_TRACE(all.toStdString());
  EXPECT_TRUE(all.contains("Розділ 1 Вступ"));
  EXPECT_TRUE(all.contains("Розділ 2 Бюджет на квартал"));
  // The note at 5 s falls between the turns at 4 s and 9 s, so it must come before the later one.
  EXPECT_LT(all.indexOf("Зателефонувати"), all.indexOf("Постачальник підтвердив"));
  // No turn of the second section starts by 61 s: the note opens the section.
  EXPECT_GT(all.indexOf("Рахунок до п'ятниці"), all.indexOf("Розділ 2"));
  EXPECT_LT(all.indexOf("Рахунок до п'ятниці"), all.indexOf("оренда і доставка"));
  EXPECT_EQ(doc->find("Розділ 1").block().blockFormat().topMargin(), 7);  // no space before the first head
  // The later head has 28 more above it than the first one, 35 against 7.
  EXPECT_EQ(doc->find("Розділ 2").block().blockFormat().topMargin(), 16 + 12 + 7);

  // The very first picture of the list already has the section bands and the
  // avatars: they are drawn after the text is laid out, not only once a
  // scroll has laid it out.
  const QImage first = v->turnsList()->viewport()->grab().toImage();
  // Counts the pixels close to a colour: the differences in red, green and blue must add up to
  // less than 30. A pixel off by 9 in each channel (27) counts, one off by 10 in each (30) does
  // not.
  const auto inked = [&](const QColor& want) {
    int n = 0;
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x) {
        const QColor c = first.pixelColor(x, y);
        n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                 std::abs(c.blue() - want.blue()) <
             30;
      }
    return n;
  };
  EXPECT_GT(inked(navy), 2000) << "section bands";
  // The same green that speakerColor gives to the second place in the list.
  EXPECT_GT(inked(QColor(0x15803d)), 200) << "the second speaker's avatar";

  const QString png = qEnvironmentVariable("NORK_TRANSCRIPT_PNG");
  if (!png.isEmpty()) {
    v->resize(1000, 640);
    v->grab().save(png);
  }
}

TEST(ReadOnlyTextTest, TheSameTextKeepsScrollAndSelectionAnotherStartsAtTheTop) {
  QString text;
  // Four hundred lines in a view 200 pixels high leave plenty to scroll, so a kept position
  // differs clearly from the top.
  for (int i = 0; i < 400; ++i) text += "рядок " + QString::number(i) + "\n";
  ReadOnlyText view(text);
  view.resize(400, 200);
  view.show();
  EXPECT_TRUE(view.isReadOnly());
  // Selects the characters from 500 to 540. Setting the cursor can scroll the view to it, so the
  // scroll position is chosen only afterwards.
  QTextCursor c = view.textCursor();
  c.setPosition(500);
  c.setPosition(540, QTextCursor::KeepAnchor);
  view.setTextCursor(c);
  QCoreApplication::processEvents();
  const int middle = view.verticalScrollBar()->maximum() / 2;
  ASSERT_GT(middle, 0);
  view.verticalScrollBar()->setValue(middle);

  // Setting equal text must change nothing the reader can see; replacing the document would lose
  // both the scroll and the selection.
  view.setText(text);
  EXPECT_EQ(view.verticalScrollBar()->value(), middle);
  EXPECT_EQ(view.textCursor().selectionStart(), 500);
  EXPECT_EQ(view.textCursor().selectionEnd(), 540);

  // One added line is enough to make it another text: the view goes back to the top and drops the
  // selection, whose positions belonged to the old text.
  view.setText(text + "ще\n");
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
  EXPECT_FALSE(view.textCursor().hasSelection());
  EXPECT_EQ(view.toPlainText(), text + "ще\n");
}

}  // namespace
}  // namespace nork::test
