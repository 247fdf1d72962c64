// The live panel's views over a recording set up by hand: the section head's
// duration pill at its thresholds, the speaker keys over the meeting's people,
// the assign row, the title field, the rows by mode, and the marks file that
// what is typed reaches.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "core/constants.h"
#include "core/globals.h"
#include "core/settings.h"
#include "model/model.h"
#include "model/model_title_jobs.h"
#include "recorder/recorder.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/header/place_row.h"
#include "ui/kit/colors.h"
#include "ui/live/glyphs.h"
#include "ui/live/live_button.h"
#include "ui/live/live_panel.h"
#include "ui/live/panel_key.h"
#include "ui/live/people_rows.h"
#include "ui/live/pill_label.h"
#include "ui/live/screen_row.h"
#include "ui/live/section_head.h"
#include "ui/meeting/attach_block.h"

namespace nork {
namespace {

// A missing file gives a marker text, so it cannot be taken for an empty one; parsed as JSON, the
// marker yields an empty document.
QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Types text as the keyboard would, one character a key press (QTest's own
// key clicks know only Latin letters).
void type(QWidget* w, const QString& text) {
  // The events go straight to `w`, so it needs neither the focus nor a shown window. The key code
  // is 0 and the character travels as the event's text.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &release);
  }
}

// Puts a model and its recorder in the middle of a recording by setting the stem and the start
// time, with nothing really being recorded. The tests change the recorder's values and check how
// the views and the files in the temporary home follow.
class LiveViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals come first, so that the model is built when they already point into the
    // temporary home.
    home.installGlobals();
    m = std::make_unique<Model>();
    // The stem names the recording's files: the marks are read from <stem>.json, and <stem>.txt is
    // both the notes file and the key in the titles.
    r().stem = QStringLiteral("2026-03-07 10-15 — Запис Nork 101500");
    start = QDateTime::currentDateTime().addSecs(-100);
    r().started.set(start);
  }
  Recorder& r() { return *m->recorder; }
  QString live() { return liveTranscript(r()); }
  // The views' clock, standing at `seconds` of the recording.
  LiveClock at(const double& seconds) {
    // Holds a reference to the caller's variable, so a test moves the clock by assigning to it:
    // 2401.5 gives the start plus 2,401,500 ms. The variable must outlive the view that uses the
    // clock, and a temporary must not be passed.
    return [this, &seconds] { return start.addMSecs(qint64(seconds * 1000)); };
  }
  // Reads the file anew at each call, so it shows what has reached the disk and not what the
  // recorder holds. A missing file gives an empty array.
  QJsonArray storedMarks() {
    return QJsonDocument::fromJson(bytes(globals().marksDir + "/" + r().stem + ".json")).array();
  }
  static Mark speakerMark(double t, const QString& name) {
    return Mark{.kind = QStringLiteral("speaker"), .t = t, .text = name};
  }

  // The screen recorder as the screen keys reach it: what they pressed,
  // whether a video runs and since when, and who hears of a start or an end.
  struct ScreenDesk {
    QStringList pressed;
    bool on = false;
    std::optional<QDateTime> since;
    // The QPointer turns null when the listening widget is deleted, so announce skips it and does
    // not call into a dead object.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    void announce() {
      for (const auto& [context, changed] : listeners)
        if (context) changed();
    }
  };
  // The actions look at `desk` each time they are called, so a test changes the state by assigning
  // to it. A row learns of the change only through announce or its own timer.
  ScreenActions screenActions() {
    return {.screenshot = [this] { desk.pressed << "screenshot"; },
            .startScreen = [this] { desk.pressed << "startScreen"; },
            .pickWindow = [this] { desk.pressed << "pickWindow"; },
            .stopScreen = [this] { desk.pressed << "stopScreen"; },
            .scrOn = [this] { return desk.on; },
            .since = [this] { return desk.since; },
            .observe =
                [this](QObject* context, std::function<void()> changed) {
                  desk.listeners.append({context, std::move(changed)});
                }};
  }
  // The panel's places filled with the program's own views; the screen keys reach `desk`.
  LivePanelViews views() {
    return {
        .placeRow = [](Model& model, const QString& t) -> QWidget* { return new PlaceRow(model, t, true); },
        .attachRow = [](Model& model, const QString& t, const Attachment& a) -> QWidget* {
          return new AttachRow(model, t, a, false, true);
        },
        .screen = screenActions()};
  }

  // Declared first and so destroyed last: the model goes while its temporary home still exists.
  test::TempHome home;
  std::unique_ptr<Model> m;
  QDateTime start;
  ScreenDesk desk;
};

TEST_F(LiveViews, DurationPillTurnsAmberAtTwentyMinutesAndBlinksFromForty) {
  struct Case {
    double elapsed;
    SectionPill::Tone tone;
    double opacity;
    QString text;
    QString warning;
  };
  // Amber starts at 1200 s and alarm at 2400 s, both included. Fractions are cut, not rounded, so
  // 2399.9 still reads 39:59. In alarm, even seconds are drawn at 0.45 and odd ones at full
  // strength: 2400 is faded, 2401.5 counts as 2401 and is not.
  const Case cases[] = {
      {1199, SectionPill::Tone::plain, 1, "У розділі 19:59", ""},
      {1200, SectionPill::Tone::amber, 1, "У розділі 20:00", "Понад 20 хв"},
      {2399.9, SectionPill::Tone::amber, 1, "У розділі 39:59", "Понад 20 хв"},
      {2400, SectionPill::Tone::alarm, 0.45, "У розділі 40:00", "Час переходити до наступного: ＋"},
      {2401.5, SectionPill::Tone::alarm, 1, "У розділі 40:01", "Час переходити до наступного: ＋"},
      {3725, SectionPill::Tone::alarm, 1, "У розділі 1:02:05", "Час переходити до наступного: ＋"},
  };
  for (const Case& c : cases) {
    const SectionPill pill = sectionPill(r(), 0, c.elapsed);
    EXPECT_EQ(pill.text, c.text) << c.elapsed;
    EXPECT_EQ(pill.tone, c.tone) << c.elapsed;
    EXPECT_DOUBLE_EQ(pill.opacity, c.opacity) << c.elapsed;
    EXPECT_EQ(pill.warning, c.warning) << c.elapsed;
  }
  // A closed section of 50 minutes stays plain and warns of nothing.
  r().marks.set({Mark{.kind = QStringLiteral("section"), .t = 3000, .text = {}}});
  // The section mark at 3000 s ends the first section, so its length stays 50:00 although the
  // clock stands at 3100.
  const SectionPill closed = sectionPill(r(), 0, 3100);
  EXPECT_EQ(closed.text, "Розділ закрито · 50:00 · дописане піде в його час");
  EXPECT_EQ(closed.tone, SectionPill::Tone::plain);
  EXPECT_TRUE(closed.warning.isEmpty());

  // The head redraws the pill from its clock.
  r().marks.set({});
  double now = 1199;
  // The head reads `now` through its clock, but only when ticked; each step below sets the time
  // and then calls tickDuration.
  SectionHead head(r(), at(now));
  auto* pill = static_cast<PillLabel*>(head.pill());
  EXPECT_EQ(pill->fg(), ink2);
  EXPECT_EQ(pill->fill().alpha(), 0);
  EXPECT_TRUE(head.warning()->isHidden());
  now = 1200;
  head.tickDuration();
  EXPECT_EQ(pill->text(), "У розділі 20:00");
  EXPECT_EQ(pill->fg(), QColor(Qt::white));
  EXPECT_EQ(pill->fill(), amber);
  EXPECT_FALSE(head.warning()->isHidden());
  EXPECT_EQ(head.warning()->text(), "Понад 20 хв");
  now = 2400;
  head.tickDuration();
  // 2400 is an even second, the faded half of the blink; one second later the fill is back at full
  // strength.
  EXPECT_EQ(pill->fill(), faded(alarm, 0.45));
  // The label holds the text as `drawable` returns it, so the expected text goes through the same
  // call.
  EXPECT_EQ(head.warning()->text(), drawable("Час переходити до наступного: ＋"));
  now = 2401;
  head.tickDuration();
  EXPECT_EQ(pill->fill(), alarm);
}

TEST_F(LiveViews, SectionTabsAndTheNameFieldReachTheMarksFile) {
  SectionHead head(r());
  // With a single section there is nothing to switch between: either no tabs exist or the widget
  // that holds them is hidden.
  EXPECT_TRUE(head.tabs().isEmpty() || head.tabs().first()->parentWidget()->isHidden());
  head.nextButton()->click();
  ASSERT_EQ(r().sectionCount(), 2);
  ASSERT_EQ(head.tabs().size(), 2);
  EXPECT_FALSE(head.tabs().first()->parentWidget()->isHidden());
  // Starting a section also moves the view to it, so what is typed next belongs to the new
  // section.
  EXPECT_EQ(r().view(), 1);
  EXPECT_EQ(head.tabs()[1]->fill(), navy);

  QTest::mouseClick(head.tabs()[0], Qt::LeftButton);
  EXPECT_EQ(r().view(), 0);
  EXPECT_TRUE(static_cast<QLabel*>(head.pill())->text().startsWith("Розділ закрито · "));
  // Looking back at section 0 does not make it the current one: the second tab keeps a faint navy
  // fill and its tooltip as the current section.
  EXPECT_EQ(head.tabs()[1]->fill(), faded(navy, 0.16));
  EXPECT_EQ(head.tabs()[1]->toolTip(), "Поточний розділ");
  EXPECT_EQ(head.tabs()[0]->toolTip(), "Розділ 1: переглянути й дописати");

  // Typed into the earlier section, the name goes to that section, keystroke by keystroke.
  type(head.nameField(), "Вст");
  // Read between two bursts of typing, to show that the text is on disk before the name is
  // finished.
  EXPECT_EQ(storedMarks().first().toObject().value("text").toString(), "Вст");
  type(head.nameField(), "уп");
  EXPECT_EQ(r().secName(0), "Вступ");
  EXPECT_EQ(r().secName(1), "");
  const QJsonArray stored = storedMarks();
  // One press of the next key leaves two section marks in the file, since the first section has a
  // mark of its own at 0 to carry its name.
  ASSERT_EQ(stored.size(), 2);
  const QJsonObject first = stored[0].toObject();
  EXPECT_EQ(first.value("kind").toString(), "section");
  EXPECT_EQ(first.value("t").toDouble(), 0);
  EXPECT_EQ(first.value("text").toString(), "Вступ");
  // A section without a name has no "text" entry at all, not an empty one.
  EXPECT_FALSE(stored[1].toObject().contains("text"));

  // Back on the current section, the field shows its (empty) name.
  QTest::mouseClick(head.tabs()[1], Qt::LeftButton);
  EXPECT_EQ(head.nameField()->text(), "");
}

TEST_F(LiveViews, SpeakerKeysFollowTheMeetingsPeople) {
  struct Case {
    QStringList filed;
    QStringList subs;  // of the participant keys
  };
  // The owner is a participant without being filed and comes first. Shortcuts 5 to 9 go to the
  // first five people, so with six filed the last two of the seven keys have an empty second line.
  const Case cases[] = {
      {{}, {"Alt+Super+5"}},
      {{"Олена", "Петро", "Ірина", "Тарас", "Марко", "Іван"},
       {"Alt+Super+5", "Alt+Super+6", "Alt+Super+7", "Alt+Super+8", "Alt+Super+9", "", ""}},
  };
  for (const Case& c : cases) {
    for (const QString& name : c.filed) m->togglePerson(live(), name);
    SpeakerButtons keys(r(), *m);
    const QStringList people = m->participants(live());
    ASSERT_EQ(people.size(), c.subs.size());
    EXPECT_EQ(people.first(), ownerName);
    // The two extra keys, general discussion and adding a person, come after the people.
    ASSERT_EQ(keys.keys().size(), people.size() + 2);
    for (qsizetype k = 0; k < people.size(); ++k) {
      EXPECT_EQ(keys.keys()[k]->title(), people[k]);
      EXPECT_EQ(keys.keys()[k]->sub(), c.subs[k]) << k;
      EXPECT_EQ(keys.keys()[k]->fg(), navy) << "no key is current before one is pressed";
    }
    EXPECT_EQ(keys.keys()[people.size()]->title(), "Загальне");
    EXPECT_EQ(keys.keys()[people.size()]->sub(), "обговорення");
    EXPECT_EQ(keys.keys().last()->title(), "＋ Інший");
    EXPECT_EQ(keys.keys().last()->sub(), "додати учасника");
    EXPECT_TRUE(keys.check()->isHidden());
    // Toggling the same names again takes them off the meeting, so each case starts with the owner
    // alone.
    for (const QString& name : c.filed) m->togglePerson(live(), name);
  }
}

TEST_F(LiveViews, TalkTimerAsksEveryFiveMinutesOfOneSpeaker) {
  m->togglePerson(live(), "Олена");
  double now = 100;
  SpeakerButtons keys(r(), *m, at(now));
  // A press makes the speaker mark; pressing the same person again adds none.
  keys.keys()[1]->click();
  ASSERT_EQ(r().speaker(), "Олена");
  keys.keys()[1]->click();
  EXPECT_EQ(r().marks().size(), 1);
  // Replaces the pressed mark with one at exactly 100 s, so the talk time below is `now` minus
  // 100.
  r().marks.set({speakerMark(100, "Олена")});

  // Key 0 is the owner's, so Олена, the only person filed, is at 1. The key is looked up at each
  // use and no pointer is kept across refreshes.
  const auto key = [&] { return keys.keys()[1]; };
  now = 399;
  keys.refresh();
  EXPECT_EQ(key()->fill(), green);
  EXPECT_EQ(key()->fg(), QColor(Qt::white));
  // 399 - 100 = 299 s, one second short of the first question.
  EXPECT_EQ(key()->sub(), "4:59");
  EXPECT_EQ(key()->toolTip(), "Говорить Олена: натисніть, щоб підтвердити");
  EXPECT_TRUE(keys.check()->isHidden());

  now = 400;  // five minutes, an even second: the key blinks
  keys.refresh();
  // 300 s of talk is even and fades the key to 0.4; 301 s, at 401, shows it in full amber.
  EXPECT_EQ(key()->fill(), faded(amber, 0.4));
  EXPECT_FALSE(keys.check()->isHidden());
  EXPECT_EQ(keys.checkText()->text(), "Ще говорить Олена?");
  now = 401;
  keys.refresh();
  EXPECT_EQ(key()->fill(), amber);

  // The answer given at 401 holds until 700, which is 600 s after the mark. The next question is
  // therefore counted in steps of 300 s from the mark and not from the answer, which would have
  // put it at 701.
  keys.yes()->click();
  EXPECT_TRUE(keys.check()->isHidden());
  now = 699;
  keys.refresh();
  EXPECT_TRUE(keys.check()->isHidden()) << "confirmed until the next five minutes";
  now = 700;
  keys.refresh();
  EXPECT_FALSE(keys.check()->isHidden());
  key()->click();  // the key itself confirms too
  EXPECT_TRUE(keys.check()->isHidden());
  now = 1300;
  keys.refresh();
  // 1300 - 100 is 20 minutes of talk, where amber gives way to alarm; the second is even, so the
  // fill is faded.
  EXPECT_EQ(key()->fill(), faded(alarm, 0.4));

  // General discussion asks in its own words.
  r().marks.set({speakerMark(100, generalTalk)});
  now = 401;
  keys.refresh();
  // With the owner and Олена ahead of it, the general key is at 2. Adding Богдан below puts him at
  // that place.
  EXPECT_EQ(keys.keys()[2]->title(), "Загальне");
  EXPECT_EQ(keys.keys()[2]->fill(), amber);
  EXPECT_EQ(keys.checkText()->text(), "Ще загальне обговорення?");

  // "＋ Інший" puts a new person on the meeting and makes them speak.
  test::ScriptedDialogs dialogs;
  // The scripted answer has blanks and a line break around the name; the speaker and the
  // participant must be stored without them.
  dialogs.names = {QStringLiteral("  Богдан \n")};
  keys.keys().last()->click();
  EXPECT_EQ(r().speaker(), "Богдан");
  EXPECT_TRUE(m->participants(live()).contains("Богдан"));
  EXPECT_EQ(keys.keys()[2]->title(), "Богдан");
}

TEST_F(LiveViews, AssignRowAsksForTheLatestTaskOrQuestion) {
  AssignRow row(r(), *m);
  EXPECT_TRUE(row.isHidden());
  r().marks.set({Mark{.kind = QStringLiteral("task"), .t = 205, .text = {}}});
  ASSERT_FALSE(row.isHidden());
  EXPECT_EQ(row.heading()->text(), "Задача · 3:25: хто виконує?");
  // With nobody filed, the row offers the owner, the key for a new person and the one that skips,
  // in that order; the indexes below rely on it.
  ASSERT_EQ(row.buttons().size(), 3);
  EXPECT_EQ(row.buttons()[0]->text(), ownerName);
  row.buttons()[0]->click();
  EXPECT_TRUE(row.isHidden());
  EXPECT_EQ(storedMarks()[0].toObject().value("text").toString(), ownerName);

  // This mark gets its time from the recorder and not from the test, so only the end of the
  // heading is compared.
  r().mark("question");
  ASSERT_FALSE(row.isHidden());
  EXPECT_TRUE(row.heading()->text().endsWith(": до кого питання?"));
  row.buttons().last()->click();  // "Пропустити": left to the AI
  EXPECT_TRUE(row.isHidden());
  const QJsonObject skipped = storedMarks()[1].toObject();
  // Skipping stores an empty text, which differs from having no "text" entry: it records that the
  // question was answered, so the row does not ask again.
  ASSERT_TRUE(skipped.contains("text"));
  EXPECT_EQ(skipped.value("text").toString(), "");

  // A later important point ends the wait for an earlier task.
  r().mark("task");
  EXPECT_FALSE(row.isHidden());
  r().mark("important");
  EXPECT_TRUE(row.isHidden());

  // "＋ Інший" files a new person on the meeting and assigns the mark.
  r().mark("task");
  test::ScriptedDialogs dialogs;
  dialogs.names = {QStringLiteral("Тарас")};
  // The name prompt is answered by the script; the single entry in namesAsked shows that it came
  // up once, under the heading that fits a task.
  row.buttons()[1]->click();
  ASSERT_EQ(dialogs.namesAsked.size(), 1);
  EXPECT_EQ(dialogs.namesAsked[0].first, "Хто виконує");
  EXPECT_EQ(r().marks().last().text, "Тарас");
  EXPECT_TRUE(m->participants(live()).contains("Тарас"));
}

TEST_F(LiveViews, TitleFieldWritesTheTitlesFileAtEveryKeystroke) {
  LivePanel panel(r(), *m, views());
  const QString key = r().stem + ".txt";
  // Reads the titles file from disk at each call, so map and file are compared separately after
  // every edit.
  const auto stored = [&] {
    return QJsonDocument::fromJson(bytes(globals().titlesFile)).object().toVariantMap();
  };
  type(panel.titleField(), "План");
  EXPECT_EQ(m->titles().value(key), "План");
  EXPECT_EQ(stored().value(key).toString(), "План");

  // Emptied, the entry leaves the map and the file.
  panel.titleField()->selectAll();
  // All the text is selected, so one Backspace empties the field.
  QTest::keyClick(panel.titleField(), Qt::Key_Backspace);
  EXPECT_FALSE(m->titles().contains(key));
  EXPECT_FALSE(stored().contains(key));

  // Over 44 characters: fitted in the titles, whole as the full title.
  const QString exact = QString(44, QChar(u'а'));
  type(panel.titleField(), exact);
  // Exactly 44 characters still fit, so no separate full title is kept. The next text has 49 and
  // must be shortened in the titles.
  EXPECT_EQ(m->titles().value(key), exact);
  EXPECT_FALSE(m->fullTitles().contains(key));
  const QString longer = QStringLiteral("Нарада про план робіт на весну і літо для команди");
  panel.titleField()->clear();
  type(panel.titleField(), longer);
  EXPECT_LE(m->titles().value(key).size(), titleLimit);
  EXPECT_EQ(m->fullTitles().value(key), longer);

  // A proposal never replaces what was typed.
  r().titleIdea.set("Пропозиція");
  EXPECT_EQ(panel.titleField()->text(), longer);
  EXPECT_FALSE(panel.offered());
}

TEST_F(LiveViews, ProposalFillsAnEmptyTitleAndCountsAsAutomaticUntilChanged) {
  LivePanel panel(r(), *m, views());
  const QString key = r().stem + ".txt";
  // Setting the value is enough: the panel follows it at once and also files the proposal as the
  // title.
  r().titleIdea.set("Планування спринту");
  EXPECT_EQ(panel.titleField()->text(), "Планування спринту");
  EXPECT_TRUE(panel.offered());
  EXPECT_FALSE(panel.titleHint()->isHidden());
  EXPECT_EQ(m->titles().value(key), "Планування спринту");
  EXPECT_TRUE(autoTitles().contains(key));
  type(panel.titleField(), "!");
  // One typed character makes the title the user's own, so its key leaves the automatic ones,
  // while the panel still counts the proposal as offered.
  EXPECT_FALSE(autoTitles().contains(key));
  EXPECT_TRUE(panel.offered());
}

TEST_F(LiveViews, RowsFollowTheMode) {
  struct Case {
    QString mode;
    bool compact;
  };
  // The last mode is not a known one. It must show all the rows, as dock and free do, and leave
  // the switch with nothing selected.
  const Case cases[] = {{"dock", false}, {"compact", true}, {"free", false}, {"вигаданий", false}};
  LivePanel panel(r(), *m, views());
  for (const Case& c : cases) {
    r().panelMode.set(c.mode);
    EXPECT_EQ(panel.titleBlock()->isHidden(), c.compact) << c.mode.toStdString();
    EXPECT_EQ(panel.fileBlock()->isHidden(), c.compact) << c.mode.toStdString();
    EXPECT_EQ(panel.notesBox()->isHidden(), c.compact) << c.mode.toStdString();
    // Compact hides three blocks, so the panel may shrink to 200; with them shown it needs 420.
    EXPECT_EQ(panel.minimumHeight(), c.compact ? 200 : 420) << c.mode.toStdString();
    EXPECT_FALSE(panel.sectionHead()->isHidden());
    EXPECT_FALSE(panel.speakerButtons()->isHidden());
    EXPECT_FALSE(panel.screenRow()->isHidden());
    // The switch shows the mode selected; an unknown one selects nothing.
    for (const char* id : {"dock", "compact", "free"})
      EXPECT_EQ(panel.modeSwitch()->button(id)->fill() == navy, c.mode == id) << id;
  }
  // A click stores the mode and asks for the window's placement, also for the mode already chosen.
  int placed = 0;
  r().onMode = [&] { ++placed; };
  QTest::mouseClick(panel.modeSwitch()->button("compact"), Qt::LeftButton);
  QTest::mouseClick(panel.modeSwitch()->button("compact"), Qt::LeftButton);
  // The second click leaves the mode as it was, yet onMode must run again, so the count is two and
  // not one.
  EXPECT_EQ(placed, 2);
  EXPECT_EQ(settings::livePanelMode.value(), "compact");
}

TEST_F(LiveViews, ClockMarkKeysAndLastMarkLine) {
  LivePanel panel(r(), *m, views());
  EXPECT_EQ(panel.chunkLabel()->text(), "Шматки по 10 хв");
  r().part.set(3);
  // The part in progress is not saved yet, so part 3 means that 2 are saved.
  EXPECT_EQ(panel.chunkLabel()->text(), "Шматок 3, збережено 2");
  EXPECT_EQ(panel.chunkLabel()->toolTip(),
            "Запис зберігається шматками по 10 хв, після стопу зведеться в один");

  EXPECT_TRUE(panel.pausedLabel()->isHidden());
  EXPECT_FALSE(panel.pauseKey()->isHidden());
  EXPECT_TRUE(panel.resumeKey()->isHidden());
  r().paused.set(QDateTime::currentDateTime());
  EXPECT_FALSE(panel.pausedLabel()->isHidden());
  EXPECT_TRUE(panel.pauseKey()->isHidden());
  EXPECT_FALSE(panel.resumeKey()->isHidden());
  // Stop stays within reach during a pause; only pause and resume change places.
  EXPECT_FALSE(panel.stopKey()->isHidden());
  r().joining.set(true);
  // Joining outranks the pause that is still set: the whole row of keys gives way to the joining
  // row.
  EXPECT_TRUE(panel.keyRow()->isHidden());
  EXPECT_FALSE(panel.joiningRow()->isHidden());
  EXPECT_TRUE(panel.chunkLabel()->isHidden());

  EXPECT_TRUE(panel.lastMarkLabel()->isHidden());
  EXPECT_EQ(panel.markKeys()[0]->title(), "Задача");
  r().marks.set({Mark{.kind = "task", .t = 20, .text = {}}, Mark{.kind = "task", .t = 187, .text = {}}});
  // The key counts the marks of its kind and shows no number when there are none, as "Важливо"
  // does below.
  EXPECT_EQ(panel.markKeys()[0]->title(), "Задача · 2");
  EXPECT_EQ(panel.markKeys()[1]->title(), "Важливо");
  // 187 s is 3:07. The line takes the latest mark of any kind, so the speaker mark added below
  // replaces the task in it.
  EXPECT_EQ(panel.lastMarkLabel()->text(), "Останнє: Задача, 3:07");
  r().marks.update([](QList<Mark>& marks) { marks << speakerMark(200, "Олена"); });
  EXPECT_EQ(panel.lastMarkLabel()->text(), "Останнє: Говорить Олена, 3:20");
}

TEST_F(LiveViews, FileBlockListsTheShownSectionsFilesAndTakesDrops) {
  r().marks.set(
      {Mark{.kind = "section", .t = 60, .text = {}}, Mark{.kind = "section", .t = 120, .text = {}}});
  // The marks at 60 and 120 divide the recording into three sections. The file at 70 s belongs to
  // section 1 and the one at 130 s to section 2; a file with no time shows in all three. The one
  // tied to task "t1" shows in none, though its time fits section 2.
  QList<Attachment> all{Attachment("без часу.pdf"),
                        Attachment("другий.png", std::nullopt, std::nullopt, 130.0),
                        Attachment("перший.png", std::nullopt, std::nullopt, 70.0),
                        Attachment("задачі.png", std::nullopt, QStringLiteral("t1"), 130.0)};
  const auto names = [&](int view) {
    QStringList out;
    for (const Attachment& a : panelFiles(all, r(), view)) out << a.name;
    return out;
  };
  EXPECT_EQ(names(0), QStringList({"без часу.pdf"}));
  EXPECT_EQ(names(1), QStringList({"без часу.pdf", "перший.png"}));
  EXPECT_EQ(names(2), QStringList({"без часу.pdf", "другий.png"}));

  LivePanel panel(r(), *m, views());
  r().view.set(1);
  // Sections count from 0 in the code and from 1 in what the user reads, so view 1 is "розділ 2".
  EXPECT_EQ(panel.fileKey()->toolTip(), "Файл у розділ 2");
  EXPECT_EQ(panel.linkKey()->sub(), "у розділ 2");
  EXPECT_EQ(panel.notesEditor()->placeholderText(), "Нотатки розділу 2…");

  const QString a = home.write("a.txt", "перший");
  const QString b = home.write("b.txt", "другий");
  // Lives on the stack because events sent this way do not take ownership; it must outlast both
  // the enter and the drop.
  QMimeData data;
  QMimeData* mime = &data;
  mime->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel.fileBlock(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // `over` holds only while files hang above the block: the enter sets it and the drop clears it.
  EXPECT_TRUE(panel.over());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel.fileBlock(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(panel.over());
  // The files are not there as soon as the drop returns, so their arrival is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->attachments(live()).size() == 2; }, 10000));
  for (const Attachment& at : m->attachments(live())) {
    ASSERT_TRUE(at.at.has_value());
    // Section 1 is shown while the last mark makes section 2 the current one; a dropped file must
    // get a time that falls into the shown one.
    EXPECT_EQ(r().secIndex(*at.at), 1) << "timed inside the shown section";
  }
}

TEST_F(LiveViews, NotesEditorEditsTheShownSection) {
  LivePanel panel(r(), *m, views());
  type(panel.notesEditor(), "перша");
  EXPECT_EQ(r().secNotes().value(0), "перша");
  // The notes file holds the bare text, written while typing with no separate save.
  EXPECT_EQ(bytes(globals().manualDir + "/" + r().stem + ".txt"), QByteArray("перша"));
  r().nextSection();
  // A new section brings an empty editor. The first section's text is kept apart and returns with
  // its view.
  EXPECT_EQ(panel.notesEditor()->toPlainText(), "");
  r().view.set(0);
  EXPECT_EQ(panel.notesEditor()->toPlainText(), "перша");
}

// The panel's screen keys work from the start and each reaches its own act
// of the screen recorder.
TEST_F(LiveViews, ScreenKeysReachTheScreenRecorder) {
  LivePanel panel(r(), *m, views());
  // Mouse clicks need keys that are laid out and visible, so the panel gets a size and is shown
  // first.
  panel.resize(380, 900);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ScreenRow* row = panel.screenRow();
  const std::pair<PanelKey*, QString> keys[] = {
      {row->shotKey(), "screenshot"}, {row->screenKey(), "startScreen"}, {row->windowKey(), "pickWindow"}};
  for (const auto& [key, act] : keys) {
    SCOPED_TRACE(act.toStdString());
    EXPECT_TRUE(key->isEnabled());
    EXPECT_TRUE(key->isVisible());
    EXPECT_FALSE(key->toolTip().contains("\n")) << "says it is off: " << key->toolTip().toStdString();
    QTest::mouseClick(key, Qt::LeftButton);
    // value with an index gives an empty string when nothing was pressed, so a dead key fails the
    // comparison and does not read outside the list.
    EXPECT_EQ(desk.pressed.value(desk.pressed.size() - 1), act);
  }
  // Three clicks, three acts: no key sets off more than its own.
  EXPECT_EQ(desk.pressed.size(), 3);
  EXPECT_TRUE(row->stopKey()->isHidden());
}

TEST_F(LiveViews, ScreenKeysFollowTheScreenRecorder) {
  double now = 500;
  ScreenRow live(screenActions(), at(now));
  // The row signs up with the screen recorder when it is built; the announcements below depend on
  // this one listener.
  ASSERT_EQ(desk.listeners.size(), 1) << "the row does not observe the screen recorder";
  live.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&live));
  // Only direct children are searched, so a timer that belongs to one of the keys cannot be found
  // instead of the row's own.
  const auto* clock = live.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(live.shotKey()->isEnabled());
  EXPECT_EQ(live.shotKey()->toolTip(), "Знімок екрана з секундою запису, у поточний розділ");
  EXPECT_FALSE(clock->isActive()) << "ticks with no video running";

  // The start is announced; nothing asks the row to refresh.
  desk.on = true;
  desk.announce();
  EXPECT_TRUE(live.screenKey()->isHidden());
  EXPECT_TRUE(live.windowKey()->isHidden());
  EXPECT_FALSE(live.stopKey()->isHidden());
  // The video runs but its start time is still unknown, so the second line stays empty and shows
  // no false 0:00.
  EXPECT_EQ(live.stopKey()->sub(), "");
  EXPECT_TRUE(clock->isActive());
  EXPECT_EQ(clock->interval(), 1000);
  // The row's clock stands at 500 s, so a start 65 s earlier must read 1:05. No announcement
  // follows; only the row's own one-second timer can bring the new text, hence the wait.
  desk.since = start.addSecs(500 - 65);
  EXPECT_TRUE(QTest::qWaitFor([&] { return live.stopKey()->sub() == "пишу 1:05"; }, 10000))
      << live.stopKey()->sub().toStdString();
  EXPECT_EQ(live.stopKey()->fill(), alarm);
  live.hide();
  // The timer needs both a running video and a visible row, so hiding stops it and showing starts
  // it again.
  EXPECT_FALSE(clock->isActive()) << "ticks while hidden";
  live.show();
  EXPECT_TRUE(clock->isActive());
  live.stopKey()->click();
  EXPECT_EQ(desk.pressed, QStringList{"stopScreen"});

  desk.on = false;
  // The start time goes together with the running state, before the announcement, so the row sees
  // a finished state when it looks.
  desk.since.reset();
  desk.announce();
  EXPECT_FALSE(live.screenKey()->isHidden());
  EXPECT_TRUE(live.stopKey()->isHidden());
  EXPECT_FALSE(clock->isActive()) << "ticks on after the video ended";
}

TEST(PanelKeyLook, EmptySecondLineKeepsTheHeightAndLongTitlesDoNotGrow) {
  PanelKey bare({"Пауза", "", {}, {}, ""}, [] {});
  PanelKey full({"Пауза", "мікрофон", {}, {}, ""}, [] {});
  PanelKey longer({QString(200, QChar(u'ж')), "", {}, {}, ""}, [] {});
  EXPECT_EQ(bare.sizeHint().height(), 40);
  EXPECT_EQ(full.sizeHint().height(), 40);
  EXPECT_EQ(longer.sizeHint().height(), 40);
  // A title of 200 letters must not widen the panel; the key's hint stays within 200 pixels.
  EXPECT_LE(longer.sizeHint().width(), 200);
  EXPECT_EQ(bare.fill(), faded(navy, 0.09));
  EXPECT_EQ(bare.fg(), navy);
}

}  // namespace
}  // namespace nork

namespace nork {
namespace {

// The whole panel mid-meeting: a task waiting for a person, a speaker talking
// for six minutes. NORK_TEST_KEEP_SNAPSHOT names a file to keep the picture in.
TEST_F(LiveViews, PanelMidMeeting) {
  m->togglePerson(live(), "Олена");
  r().marks.set({Mark{.kind = "section", .t = 0, .text = QStringLiteral("Вступ")}, speakerMark(20, "Олена"),
                 Mark{.kind = "task", .t = 205, .text = {}}});
  r().sysState.set(QStringLiteral("Пишеться і звук системи"));
  r().part.set(2);
  // Олена has spoken since 20 s, so 381 gives 361 s: past the first five minutes, which makes the
  // key amber and brings up the question.
  double now = 381;  // an odd second: the key does not blink
  LivePanel panel(r(), *m, views(), at(now));
  panel.resize(380, 900);
  panel.show();
  panel.speakerButtons()->refresh();
  EXPECT_FALSE(panel.assignRow()->isHidden());
  EXPECT_FALSE(panel.sysLine()->isHidden());
  EXPECT_EQ(panel.speakerButtons()->keys()[1]->fill(), amber);
  EXPECT_FALSE(panel.speakerButtons()->check()->isHidden());
  const QImage picture = panel.grab().toImage();
  // The picture has device pixels, so its width is divided by the screen's ratio before it is
  // compared with 380.
  EXPECT_EQ(picture.width() / picture.devicePixelRatio(), 380);
  if (const QByteArray keep = qgetenv("NORK_TEST_KEEP_SNAPSHOT"); !keep.isEmpty())
    picture.save(QString(keep));
}

// A panel only 600 high still shows every row whole and apart: the speaker
// check stands below the speaker keys, and what does not fit scrolls.
TEST_F(LiveViews, AShortPanelLaysNoRowOverAnother) {
  // With two people filed there are five speaker keys, and the check, the assign row and the notes
  // are all in use, which makes the short panel as crowded as this test needs.
  m->togglePerson(live(), "Олена");
  m->togglePerson(live(), "Мирдан");
  r().marks.set({Mark{.kind = "section", .t = 0, .text = QStringLiteral("Вступ")}, speakerMark(20, "Олена"),
                 Mark{.kind = "task", .t = 205, .text = {}}});
  r().secNotes.set({QStringLiteral("Нотатка першого розділу")});
  double now = 381;
  LivePanel panel(r(), *m, views(), at(now));
  panel.resize(380, 600);
  panel.show();
  panel.speakerButtons()->refresh();
  SpeakerButtons* speakers = panel.speakerButtons();
  ASSERT_FALSE(speakers->check()->isHidden());
  // The check that came up is laid out within a few turns of the event loop.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return speakers->height() >= speakers->minimumSizeHint().height(); }, 5000));
  // Keys and check are brought into the panel's coordinates, since rectangles from different
  // parents cannot be compared.
  const QRect check(speakers->check()->mapTo(&panel, QPoint()), speakers->check()->size());
  for (PanelKey* key : speakers->keys()) {
    const QRect at(key->mapTo(&panel, QPoint()), key->size());
    EXPECT_FALSE(at.intersects(check)) << key->title().toStdString() << " lies under the check";
  }
  // The rows of the panel, top to bottom, each below the one before.
  QLayout* rows = speakers->parentWidget()->layout();
  int bottom = -1;
  for (int i = 0; i < rows->count(); ++i) {
    const QRect at = rows->itemAt(i)->geometry();
    // Hidden or empty rows take no room and may keep an old position, so they are left out of the
    // comparison.
    if (at.isEmpty() || (rows->itemAt(i)->widget() && rows->itemAt(i)->widget()->isHidden())) continue;
    EXPECT_GE(at.top(), bottom) << "row " << i;
    bottom = std::max(bottom, at.bottom());
  }
  // What does not fit is reached by scrolling.
  auto* scroll = panel.findChild<QScrollArea*>("panelScroll");
  ASSERT_NE(scroll, nullptr);
  // The scroll bar's range is set by a later layout pass, so both the range and the bar's
  // visibility are waited for.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return scroll->verticalScrollBar()->maximum() > 0 && scroll->verticalScrollBar()->isVisible(); },
      5000))
      << scroll->widget()->height() << " in " << scroll->viewport()->height();
  // Here the variable names a folder, and the picture gets a fixed file name in it; with the
  // variable unset nothing is written.
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty())
    panel.grab().save(QString(keep) + "/live_panel_600.png");
}

}  // namespace
}  // namespace nork
