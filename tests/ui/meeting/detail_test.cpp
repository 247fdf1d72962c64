// The meeting page frame: which body and header it shows in each mode, the
// title block, the kind menu, the long title, the view switch, and which
// audio it hands the shared player as meetings open and close.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>

#include "library/day_groups.h"
#include "library/meeting_files.h"

#include "audio_fixtures.h"
#include "hub/hub_audio.h"
#include "hub_meetings.h"
#include "meeting/player.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/look.h"
#include "ui/kit/wrapped_text.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/full_title.h"
#include "ui/meeting/player_bar.h"
#include "ui/meeting/view_switch.h"

namespace nork::test {
namespace {

// Both stems have the form the helpers below cut by position: the day in the first 10 characters,
// the time in characters 11 to 15, and the rest from 16 on.
const QString kStem = "2025-03-07 14-30 — Нарада";
const QString kOther = "2025-03-08 10-00 — Синхрон";

// Opens the page on one listed meeting. The workspace is a parameter, so that the classes derived
// from this one can run the same page in the other workspace, where the hub chip and the audio
// follow other rules.
class DetailTest : public ModelFixture {
 protected:
  explicit DetailTest(const QString& workspace = "stev") : ModelFixture(workspace) {}

  void SetUp() override {
    ModelFixture::SetUp();
    txt = transcriber.transcript(kStem);
    m->items.set({txt});
  }

  // A page of the meeting, shown in a window of the main window's size.
  std::unique_ptr<Detail> page(const QString& t) {
    auto d = std::make_unique<Detail>(*m);
    d->setTranscript(t);
    d->resize(1180, 760);
    d->show();
    return d;
  }

  // Named the way the audio folder names a meeting's recording: the digits of
  // its day and time, then the rest of the stem.
  QString audio(const QString& stem, double seconds = 1.0) {
    // For "2025-03-07 14-30 — Нарада" the digits are "20250307" and "1430", and the file becomes
    // "20250307 1430 — Нарада.wav".
    const auto digits = [](QString s) { return s.remove(QRegularExpression("\\D")); };
    const QString name = digits(stem.left(10)) + " " + digits(stem.mid(11, 5)) + stem.mid(16);
    const QString path = g().audioDir + "/" + name + ".wav";
    QDir().mkpath(g().audioDir);
    writeAudio(path, ffmpeg::AudioFormat::Wav16, tone(44100, 1, seconds, 440, 0.3));
    return path;
  }

  // Marks a meeting as filed in the hub by writing the entry straight into the model, with no hub
  // involved. The sync time is the same moment as kSynced below, so tests can place file times
  // around it. hubAudio names the hub's recording, if there is one.
  void link(const QString& stem, const std::optional<QString>& hubAudio = std::nullopt) {
    m->synced.update([&](SyncMap& map) {
      map.insert(stem + ".txt", SyncInfo{5,
                                         "Нарада відділу",
                                         "2025-03-07",
                                         QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::UTC),
                                         {},
                                         {},
                                         hubAudio});
    });
  }

  // The pages are told apart by their object names, so these names must stay as the tests have
  // them.
  static QString pageName(QStackedWidget* stack) { return stack->currentWidget()->objectName(); }

  QString txt;
};

// The second row settles which state wins: a meeting still pending shows the pending body even
// while a sync is running.
TEST_F(DetailTest, ModeDecidesTheHeaderActionsAndTheBody) {
  const struct {
    const char* what;
    bool pending;
    bool syncing;
    Detail::Mode mode;
    const char* body;
    bool actions;
  } rows[] = {
      {"pending", true, false, Detail::Mode::pending, "pending", false},
      {"pending while filing", true, true, Detail::Mode::pending, "pending", false},
      {"filing", false, true, Detail::Mode::filing, "filing", false},
      {"a tab", false, false, Detail::Mode::tab, "tab", true},
  };
  auto d = page(txt);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row sets all three values on the same page, so nothing carries over from the row
    // before. A pending meeting is one missing from the items and present among the imports under
    // the same stem.
    m->items.set(r.pending ? QStringList() : QStringList{txt});
    m->importing.set(r.pending ? QList<Importing>{{kStem, "Запис", ""}} : QList<Importing>{});
    m->syncing.set(r.syncing);
    EXPECT_EQ(d->mode(), r.mode);
    EXPECT_EQ(pageName(d->body()), r.body);
    EXPECT_EQ(d->headerActions()->isVisible(), r.actions);
    EXPECT_EQ(d->viewSwitch()->isVisible(), r.actions);
    EXPECT_TRUE(d->titleLabel()->isVisible());  // the title block stays in every mode
  }

  // The last three rows are bare numbers cast to a tab. They must fall back to the card page and
  // not leave the stack on whatever it showed before.
  const struct {
    MeetingTab tab;
    const char* body;
  } tabs[] = {{MeetingTab::transcript, "card"},
              {MeetingTab::shortDescription, "card"},
              {MeetingTab::longDescription, "card"},
              {MeetingTab::problems, "card"},
              {MeetingTab::notes, "card"},
              {MeetingTab::tasks, "card"},
              {MeetingTab::overview, "dash"},
              {MeetingTab::split, "split"},
              {MeetingTab(8), "card"},
              {MeetingTab(-1), "card"},
              {MeetingTab(99), "card"}};
  for (const auto& t : tabs) {
    m->tab.set(t.tab);
    EXPECT_EQ(pageName(d->tabs()), t.body) << int(t.tab);
  }
}

TEST_F(DetailTest, ANewTabEasesInAndLeavesNoEffectBehind) {
  // Set before the page is made: opening a meeting shows its tab without a fade, and only a later
  // change of tab gets one.
  m->tab.set(MeetingTab::shortDescription);
  auto d = page(txt);
  EXPECT_EQ(d->tabs()->graphicsEffect(), nullptr);
  m->tab.set(MeetingTab::longDescription);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(d->tabs()->graphicsEffect());
  ASSERT_TRUE(effect);
  // No events run between the change of tab and this check, so the fade is still near its start.
  EXPECT_LT(effect->opacity(), 1.0);
  // The fade lasts a fraction of a second; a busy machine may take far longer to play it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return d->tabs()->graphicsEffect() == nullptr; }, 15000));
  // The filing panel is no tab: it comes without a fade.
  m->syncing.set(true);
  // The tab changes while the filing body is up, so there is nothing on the screen to fade in.
  m->tab.set(MeetingTab::problems);
  EXPECT_EQ(d->tabs()->graphicsEffect(), nullptr);
}

TEST_F(DetailTest, TitleBlockShowsNameTimeAndTheFileNameOnlyForATitledMeeting) {
  auto d = page(txt);
  EXPECT_EQ(d->titleLabel()->text(), "Нарада");
  EXPECT_EQ(d->whenLabel()->text(), rowParts(txt).when);
  // The expected time above comes from rowParts itself, so two empty strings would match; this
  // line rules that out.
  EXPECT_FALSE(d->whenLabel()->text().isEmpty());
  EXPECT_FALSE(d->fileLabel()->isVisible());

  // Titles are kept under the transcript's file name with its ending. Once a title replaces the
  // name from the stem, that name moves to the file label.
  m->titles.update([&](NameMap& map) { map.insert(kStem + ".txt", "Планування кварталу"); });
  EXPECT_EQ(d->titleLabel()->text(), "Планування кварталу");
  EXPECT_TRUE(d->fileLabel()->isVisible());
  EXPECT_EQ(d->fileLabel()->text(), "Нарада");

  // With no day and time at the head of the stem, the time label is empty.
  const QString undated = transcriber.transcript("просто нотатки");
  d->setTranscript(undated);
  EXPECT_EQ(d->whenLabel()->text(), "");
}

// The pencil follows the name; a name too long for two lines, even at the
// smallest size, ends in "…".
TEST_F(DetailTest, TitleKeepsToTwoLinesAndThePencilFollowsTheName) {
  // Where the lines break depends on the font, so the application's own is set before the page is
  // built.
  setLook(*qApp);
  auto d = page(txt);
  QCoreApplication::processEvents();
  WrappedText* title = d->titleLabel();
  // The pencil is found as the first QLabel under the title's parent; another label placed before
  // it there would be taken instead.
  QWidget* pencil = title->parentWidget()->findChild<QLabel*>();
  ASSERT_NE(pencil, nullptr);
  EXPECT_EQ(title->lines(), QStringList{"Нарада"});
  // QRect::right() is one less than the true edge, hence the extra 1. A title at 0 and 100 wide
  // has right() 99; with the pencil at 108 the gap is 108 - 99 - 1 = 8.
  EXPECT_EQ(pencil->x() - title->geometry().right() - 1, 8);

  QString longName;
  // Twelve sentences of about 40 characters each, some 480 in all, far more than two lines hold at
  // any size the title may take.
  for (int i = 1; i <= 12; ++i) longName += QString("Нарада про бюджет, план і звіт номер %1. ").arg(i);
  m->titles.update([&](NameMap& map) { map.insert(kStem + ".txt", longName.trimmed()); });
  QCoreApplication::processEvents();
  ASSERT_EQ(title->lines().size(), 2);
  EXPECT_TRUE(title->lines().last().endsWith("…")) << title->lines().last().toStdString();
  // The title shrinks to 0.7 of its 25 pixels at the least: 17.5, rounded to 18. Only then is the
  // text cut.
  EXPECT_EQ(title->font().pixelSize(), qRound(25 * 0.7));
  EXPECT_LE(title->height(), 2 * QFontMetrics(title->font()).lineSpacing() + 2);
  EXPECT_GT(pencil->x(), title->geometry().right());
}

TEST_F(DetailTest, TitleClickRenamesThroughTheModel) {
  auto d = page(txt);
  dialogs.names = {QString("Нова назва")};
  QTest::mouseClick(d->findChild<QWidget*>("title"), Qt::LeftButton);
  EXPECT_EQ(dialogs.namesAsked.size(), 1);
  EXPECT_EQ(m->name(txt), "Нова назва");
}

// The time of the test's hub link, and a file modified at a time.
const QDateTime kSynced(QDate(2025, 3, 7), QTime(9, 5), Qt::UTC);
void touch(const QString& path, const QDateTime& when) {
  // The file has to be open for its time to be set, and ReadWrite, unlike WriteOnly, keeps its
  // contents.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST_F(DetailTest, HubChipTellsChangesMadeSinceTheLastSync) {
  // A minute before the sync, so that once linked the transcript counts as already filed.
  touch(txt, kSynced.addSecs(-60));
  auto d = page(txt);
  EXPECT_FALSE(d->hubChip()->isVisible());  // never filed

  link(kStem);
  EXPECT_TRUE(d->hubChip()->isVisible());
  EXPECT_EQ(d->hubChip()->text(), "✓ Передано в веб");
  EXPECT_TRUE(d->hubChip()->toolTip().startsWith("«Нарада відділу», 7.03, "))
      << d->hubChip()->toolTip().toStdString();

  // Each file that goes to the hub, written after the sync; the items file
  // counts only in the remote workspace.
  struct Case {
    const char* what;
    QString file;
    QDateTime when;
    QString chip;
  };
  const QString notes = g().manualDir + "/" + kStem + ".txt";
  const QString items = g().tasksDir + "/" + kStem + ".json";
  // Building this list already writes the notes, the description and the items file, so they all
  // exist from the first case on. That is why the loop first sets every file back to before the
  // sync and then touches only the one under test.
  const QList<Case> cases = {
      {"the transcript", txt, kSynced.addSecs(60), "Є зміни, не внесені в НОРК"},
      {"within the five seconds of the sync", txt, kSynced.addSecs(4), "✓ Передано в веб"},
      {"the live notes", put(notes, "нотатка"), kSynced.addSecs(3600), "Є зміни, не внесені в НОРК"},
      {"a description", put(descFile(txt, Kind::Problems), "проблеми"), QDateTime::currentDateTimeUtc(),
       "Є зміни, не внесені в НОРК"},
      {"the items file", put(items, "[]"), QDateTime::currentDateTimeUtc(), "✓ Передано в веб"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& f : {txt, notes, items, descFile(txt, Kind::Problems)})
      if (QFile::exists(f)) touch(f, kSynced.addSecs(-60));
    touch(c.file, c.when);
    m->tick.set(m->tick() + 1);  // as every writer does
    EXPECT_TRUE(d->hubChip()->isVisible());
    EXPECT_EQ(d->hubChip()->text(), c.chip);
  }
}

class RemoteDetailTest : public DetailTest {
 protected:
  // The other workspace: here the items file counts as a change and the chip has its own texts.
  RemoteDetailTest() : DetailTest("kalyn") {}
};

TEST_F(RemoteDetailTest, HubChipShowsOnlyChangesInTheRemoteWorkspace) {
  touch(txt, kSynced.addSecs(-60));
  auto d = page(txt);
  link(kStem);
  // Filed and unchanged, the meeting shows no chip here, while in the other workspace it says that
  // all is handed over.
  EXPECT_FALSE(d->hubChip()->isVisible());
  // Saving writes the items file now, later than the link's sync time, and that alone makes it a
  // change to be sent.
  ASSERT_OK(m->saveItems(txt, {MeetItem("task", true, "Звіт", "")}));
  EXPECT_TRUE(d->hubChip()->isVisible());
  EXPECT_EQ(d->hubChip()->text(), "Синхронізується…");
  // The remove button is not merely hidden in this workspace: there is none, so callers must check
  // for null.
  EXPECT_EQ(d->playerBar()->removeButton(), nullptr);
}

TEST_F(DetailTest, KindMenuMarksTheCurrentKindAndAddsANewOne) {
  auto d = page(txt);
  // The second kind is taken, so that a tick placed on the first one by default would be noticed.
  m->setKind(txt, m->allKinds().value(1));
  const QString current = m->meetKind(txt);

  QStringList titles;
  QList<QAction*> actions = d->kindMenu()->actions();
  for (QAction* a : actions)
    if (!a->isSeparator()) titles << a->text();
  QStringList expected;
  for (const QString& k : m->allKinds()) expected << (k == current ? "✓ " + k : k);
  expected << "Новий тип…";
  EXPECT_EQ(titles, expected);
  // The expected list is built from the same kinds, so with a current kind missing from them it
  // would match without a tick; this line requires exactly one.
  EXPECT_EQ(titles.filter("✓ ").size(), 1);

  // Cancelling the new kind changes nothing; a name sets it.
  const Library before = m->lib();
  actions.last()->trigger();
  EXPECT_EQ(dialogs.namesAsked.value(0).first, "Новий тип зустрічі");
  EXPECT_EQ(dialogs.namesAsked.value(0).second, "");
  EXPECT_EQ(m->lib(), before);
  // The spaces around the typed name are dropped: "  Ретро " is stored as "Ретро".
  dialogs.names = {QString("  Ретро ")};
  d->kindMenu()->actions().last()->trigger();
  EXPECT_EQ(m->meetKind(txt), "Ретро");

  // Picking a listed kind.
  d->kindMenu()->actions().first()->trigger();
  EXPECT_EQ(m->meetKind(txt), m->allKinds().first());
}

TEST_F(DetailTest, LongTitleIsAddedOpenedFoldedAndStartsFoldedForAnotherMeeting) {
  auto d = page(txt);
  FullTitle* full = d->fullTitle();
  EXPECT_TRUE(full->addButton()->isVisible());
  EXPECT_EQ(full->addButton()->text(), "＋ Повна назва");
  EXPECT_EQ(full->addButton()->toolTip(), "Детальна назва під короткою");
  EXPECT_FALSE(full->foldButton()->isVisible());

  // The first click finds no name waiting, the second gets only spaces. Both must count as no
  // title: nothing is stored and the block stays folded.
  full->addButton()->click();  // cancelled
  dialogs.names = {QString("   ")};
  full->addButton()->click();  // blank
  EXPECT_TRUE(m->fullTitles().isEmpty());
  EXPECT_FALSE(full->open());

  // The spaces and the line break at the ends are trimmed before storing. A title just added is
  // shown open, without a click on the fold button.
  dialogs.names = {QString("  Нарада про план продажів на квартал \n")};
  full->addButton()->click();
  EXPECT_EQ(m->fullTitles().value(kStem + ".txt"), "Нарада про план продажів на квартал");
  EXPECT_TRUE(full->open());
  EXPECT_EQ(full->foldButton()->symbolName(), "chevron.down");
  EXPECT_TRUE(full->changeButton()->isVisible());
  EXPECT_TRUE(full->textLabel()->isVisible());
  EXPECT_EQ(full->textLabel()->text(), "Нарада про план продажів на квартал");

  dialogs.names = {QString("Інша")};
  full->changeButton()->click();
  EXPECT_EQ(dialogs.namesAsked.last().first, "Повна назва");
  // The second part is the text the question starts with: the present long title, so that it can
  // be edited and not typed again.
  EXPECT_EQ(dialogs.namesAsked.last().second, "Нарада про план продажів на квартал");
  EXPECT_EQ(full->textLabel()->text(), "Інша");

  full->foldButton()->click();
  EXPECT_FALSE(full->open());
  EXPECT_EQ(full->foldButton()->symbolName(), "chevron.right");
  EXPECT_FALSE(full->changeButton()->isVisible());
  EXPECT_FALSE(full->textLabel()->isVisible());

  // Opened again first, so that the folded state seen next comes from the change of meeting. Going
  // back to the first meeting finds it folded too: the open state is not remembered for each
  // meeting.
  full->foldButton()->click();
  const QString other = transcriber.transcript(kOther);
  m->fullTitles.update([&](NameMap& map) { map.insert(kOther + ".txt", "Друга"); });
  d->setTranscript(other);
  EXPECT_FALSE(full->open());
  d->setTranscript(txt);
  EXPECT_FALSE(full->open());
}

TEST_F(DetailTest, ViewSwitchLightsOnlyItsTabsAndCountsIssues) {
  int issues = 0;
  // The counter holds the variable by reference, so changing it further down changes what the
  // model reports.
  m->issueCounter = [&](const TranscriptPath&) { return issues; };
  ViewSwitch none(*m);
  // Made before any meeting is selected, so there is nothing to count and the title stands without
  // a number.
  EXPECT_EQ(none.segments().value(2).title, "Розділення");  // no open meeting

  m->selected.set(txt);
  auto d = page(txt);
  ViewSwitch* s = d->viewSwitch();
  // lit is the index of the lit segment; the tabs without a segment of their own give -1, and then
  // the highlight is hidden instead of staying on the last one.
  const struct {
    MeetingTab tab;
    int lit;
  } rows[] = {{MeetingTab::overview, 0},
              {MeetingTab::transcript, 1},
              {MeetingTab::split, 2},
              {MeetingTab::shortDescription, -1},
              {MeetingTab::longDescription, -1},
              {MeetingTab::problems, -1},
              {MeetingTab::notes, -1},
              {MeetingTab::tasks, -1}};
  for (const auto& r : rows) {
    m->tab.set(r.tab);
    EXPECT_EQ(s->lit(), r.lit) << int(r.tab);
    EXPECT_EQ(s->highlight()->isVisible(), r.lit >= 0) << int(r.tab);
  }

  issues = 3;
  // The new count alone is not noticed: the switch asks the counter again when the tick moves.
  m->tick.set(m->tick() + 1);
  QStringList titles;
  for (QAbstractButton* b : s->buttons()) titles << b->text();
  EXPECT_EQ(titles, (QStringList{"Огляд", "Транскрибація", "Розділення · 3"}));
  EXPECT_EQ(ViewSwitch::splitTitle(1234), "Розділення · 1234");

  s->buttons()[2]->click();
  // The click only has to set the model's tab; the page listens to the model, which is why its
  // body has changed as well.
  EXPECT_EQ(m->tab(), MeetingTab::split);
  EXPECT_EQ(pageName(d->tabs()), "split");
  s->buttons()[0]->click();
  EXPECT_EQ(m->tab(), MeetingTab::overview);
  // A title never wraps or shrinks below its text.
  for (QAbstractButton* b : s->buttons())
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
}

TEST_F(DetailTest, OpensTheFirstAudioReloadsWhenItGoesAndStopsWhenHidden) {
  const QString first = audio(kStem);
  auto d = page(txt);
  // Makes sure that the file name built by audio() is matched to this meeting, as the checks below
  // rest on it.
  ASSERT_EQ(m->audioFiles(txt).size(), 1);
  EXPECT_EQ(m->player->file(), std::optional<QString>(first));
  EXPECT_TRUE(d->playerCard()->isVisible());
  EXPECT_EQ(d->playerBar()->name(), "Нарада");

  // The audio removed: the count changes, and the player is emptied.
  QFile::remove(first);
  // The file is gone from the disk, but the page counts the recordings again only when the tick
  // moves.
  m->tick.set(m->tick() + 1);
  EXPECT_FALSE(m->player->file());
  EXPECT_FALSE(d->playerCard()->isVisible());

  // Another meeting on the same page gets its own first recording.
  const QString other = transcriber.transcript(kOther);
  // Written before the meeting is opened, because the page looks for the first recording when it
  // gets the transcript.
  const QString second = audio(kOther);
  d->setTranscript(other);
  EXPECT_EQ(m->player->file(), std::optional<QString>(second));

  // Hidden, the page stops the player and keeps the file.
  m->player->seek(0.5);
  d->hide();
  EXPECT_FALSE(m->player->playing());
  EXPECT_EQ(m->player->file(), std::optional<QString>(second));
}

TEST_F(DetailTest, PlayerRemoveStopsAsksAndEmptiesThePlayerWhenNoAudioIsLeft) {
  const QString file = audio(kStem);
  auto d = page(txt);
  // Both answers decline, whichever way the model asks, so the file must stay on the disk and in
  // the player.
  dialogs.answer = false;
  dialogs.alertAnswer = -1;
  d->playerBar()->removeButton()->click();
  EXPECT_FALSE(dialogs.log.isEmpty());  // the model asked before removing anything
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(m->player->file(), std::optional<QString>(file));
}

// ---- the hub's audio in the remote workspace

class HubAudioDetailTest : public DetailTest {
 protected:
  HubAudioDetailTest() : DetailTest("kalyn") {}
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    // The hub's address is set before the base SetUp, so that it is already there for whatever
    // that prepares. The secret comes after it, since its path is read from g().
    hubBase_ = stub.apiBase();
    DetailTest::SetUp();
    put(g().hubSecret, "secret\n");
    clearHeard();
  }
  // Declared before the hub, which is built from it: members are made in this order and destroyed
  // in the reverse one.
  HubStub stub;
  HubMeetings hub{stub};
};

TEST_F(HubAudioDetailTest, AnotherMeetingOpenedWhileTheFirstOnesAudioLoadsKeepsItsOwn) {
  const QString hubName = "Нарада 7.wav";
  QByteArray bytes;
  {
    const QString tmp = home.file("hub.wav");
    writeAudio(tmp, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 1.0, 440, 0.3));
    bytes = *bytesOf(tmp);
  }
  hub.putAudio(hubName, bytes);
  // Keeps the download from ending before the test has moved to the other meeting, which is the
  // order of events being tested.
  hub.holdAudio();
  link(kStem, hubName);
  m->selected.set(txt);
  auto d = page(txt);
  EXPECT_FALSE(m->player->file());  // nothing local: the hub's copy is on its way

  const QString other = transcriber.transcript(kOther);
  const QString second = audio(kOther);
  // The selection in the model and the page's transcript both move on, so neither still points to
  // the first meeting when its audio arrives.
  m->selected.set(other);
  d->setTranscript(other);
  EXPECT_EQ(m->player->file(), std::optional<QString>(second));

  hub.releaseAudio();
  // The late download is still completed and kept on the disk; the file's appearance tells that it
  // has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Model::heardFile(hubName)); }, 20000));
  // Lets the handlers of the finished download run, so that a player wrongly switched to the first
  // meeting's audio would show in the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(m->player->file(), std::optional<QString>(second));
  EXPECT_NE(m->heard(), std::optional<QString>(Model::heardFile(hubName)));
}

TEST_F(HubAudioDetailTest, TheHubsAudioIsLoadedForTheMeetingOnScreen) {
  const QString hubName = "Нарада 7.wav";
  const QString tmp = home.file("hub.wav");
  // Two seconds long, so that the length read back below shows that the player has really opened
  // this recording.
  writeAudio(tmp, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 2.0, 440, 0.3));
  hub.putAudio(hubName, *bytesOf(tmp));
  link(kStem, hubName);
  m->selected.set(txt);
  auto d = page(txt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->player->file().has_value(); }, 20000));
  EXPECT_EQ(m->player->file(), std::optional<QString>(Model::heardFile(hubName)));
  EXPECT_NEAR(m->player->length(), 2.0, 0.01);
  EXPECT_TRUE(d->playerCard()->isVisible());  // heard counts as audio
}

// ---- a look at the page

// Beside two banners the player card keeps its own height at the top of the
// row instead of stretching to theirs.
TEST_F(DetailTest, BesideTwoBannersThePlayerCardKeepsItsHeight) {
  audio(kStem, 5);
  // The issues and the tasks are in place before the page opens on the overview, so the banners
  // are there from its first layout.
  m->issueCounter = [](const TranscriptPath&) { return 2; };
  QList<MeetItem> tasks;
  for (int i = 1; i <= 6; ++i) tasks << MeetItem("task", true, QString("Задача %1").arg(i), "Деталі");
  ASSERT_OK(m->saveItems(txt, tasks));
  m->selected.set(txt);
  m->tab.set(MeetingTab::overview);
  auto d = page(txt);
  QCoreApplication::processEvents();
  QWidget* banners = d->findChild<QWidget*>("banners");
  ASSERT_NE(banners, nullptr);
  ASSERT_TRUE(d->playerCard()->isVisible());
  ASSERT_TRUE(banners->isVisible());
  // Above 102 pixels the row is well over the 70 allowed to the card below, so a card stretched to
  // the banners could not pass.
  ASSERT_GT(banners->height(), 62 + 40) << "two banners stand in the row";
  EXPECT_EQ(d->playerCard()->y(), banners->y());
  EXPECT_LE(d->playerCard()->height(), 70);
}

TEST_F(DetailTest, RendersTheWholePage) {
  setLook(*qApp);  // the application's icons and font
  // Long enough for the seek to 12 seconds below to fall inside the recording.
  audio(kStem, 75);
  link(kStem);
  m->titles.update(
      [&](NameMap& map) { map.insert(kStem + ".txt", "Планування кварталу з відділом продажів"); });
  m->fullTitles.update([&](NameMap& map) { map.insert(kStem + ".txt", "Квартальний план: цілі, ризики"); });
  m->issueCounter = [](const TranscriptPath&) { return 3; };
  m->selected.set(txt);
  m->tab.set(MeetingTab::overview);
  auto d = page(txt);
  // The long title starts folded, so it is opened here to be in the picture.
  d->fullTitle()->foldButton()->click();
  m->player->seek(12);
  QWidget frame;
  frame.resize(1180, 760);
  auto* back = new Backdrop(&frame);
  // The frame has no layout, so the backdrop and the page are sized by hand.
  back->resize(frame.size());
  // The frame deletes its children, so the smart pointer must give the page up; otherwise it would
  // be deleted twice.
  Detail* shown = d.release();
  shown->setParent(&frame);
  shown->resize(frame.size());
  frame.show();
  // A widget given a new parent is hidden until it is shown again.
  shown->show();
  QCoreApplication::processEvents();
  const QImage shot = frame.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    shot.save(dir + "/meeting_page.png");
  // The backdrop's navy sky above and its light ground below, the player's white card on the sky.
  const qreal dpr = shot.devicePixelRatio();
  // The grab is in device pixels, so each point is scaled: at a ratio of 2 the point (2, 2) is the
  // pixel (4, 4).
  const QColor sky = shot.pixelColor(QPoint(2, 2) * dpr);
  EXPECT_GT(sky.blue(), sky.red() + 30);
  EXPECT_LT(sky.lightness(), 120);
  EXPECT_GT(shot.pixelColor(QPoint(2, frame.height() - 3) * dpr).lightness(), 200);
  QWidget* player = shown->playerCard();
  ASSERT_TRUE(player->isVisible());
  // Six pixels in from the card's top right corner, taken to the frame's coordinates first and
  // only then scaled.
  const QPoint inCard = player->mapTo(&frame, QPoint(player->width() - 6, 6)) * dpr;
  EXPECT_GT(shot.pixelColor(inCard).lightness(), 245) << "the player's card";
}

}  // namespace
}  // namespace nork::test
