// The meeting page around its tabs: the header actions, the banners, the
// card of tabs 0 to 5 with a real AI tool stand-in behind "Згенерувати", and
// the pending view with its tasks block writing the meeting's items file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

#include "ai/descriptions.h"
#include "audio_fixtures.h"
#include "core/constants.h"
#include "model_fixture.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/parse_due.h"
#include "ui/board/who_field.h"
#include "ui/hub/sync_panel.h"
#include "ui/kit/chips.h"
#include "ui/kit/popover.h"
#include "ui/meeting/attach_block.h"
#include "ui/meeting/banners.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/face_button.h"
#include "ui/meeting/head_actions.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/pending_tasks.h"
#include "ui/meeting/pending_view.h"
#include "ui/meeting/tab_card.h"
#include "ui/meeting/tasks_view.h"
#include "ui/meeting/transcript_view.h"
#include "ui/meeting/view_switch.h"

namespace nork::test {
namespace {

const QString kStem = "2025-03-07 14-30 — Нарада";
// A second meeting for tests that switch the page, or that need a path which belongs to no file or
// pending row.
const QString kOther = "2025-03-08 10-00 — Синхрон";

// The defaults give a task that trips neither count of the badly formed summary, so a test spoils
// only the field it is about: task("Без дати", "Олена", "") lacks a due date and nothing else.
MeetItem task(const QString& title, const QString& who = "Олена", const QString& due = "20.03.2025",
              const QString& status = "new") {
  // The status is set apart from the constructor call; "done" here is what keeps a task out of the
  // count of open ones.
  MeetItem item("task", true, title, "", who, due, "auto");
  item.status = status;
  return item;
}

class MeetingBodyTest : public ModelFixture {
 protected:
  // The workspace goes to the base fixture at construction, before SetUp runs, so a derived
  // fixture picks another one through its own constructor.
  explicit MeetingBodyTest(const QString& workspace = "stev") : ModelFixture(workspace) {}

  // The base SetUp has to run first, since the transcript and the model used below come from it.
  // Derived fixtures call this one in turn and then change what it made.
  void SetUp() override {
    ModelFixture::SetUp();
    txt = transcriber.transcript(kStem, "[00:01] Олена: почнемо\n");
    m->items.set({txt});
    // The lambda reads the field each time it is called, so a test can change issues later. The
    // assignment alone notifies nobody: follow it with a model change, such as a new tab, before
    // looking at the banners.
    m->issueCounter = [this](const TranscriptPath&) { return issues; };
  }

  // The page is shown as a window of its own because isVisible() is true only when the ancestors
  // are shown too. The caller owns it, and the model it refers to must outlive it.
  std::unique_ptr<Detail> page(const QString& t, int width = 1180) {
    auto d = std::make_unique<Detail>(*m);
    // Replaced before the transcript is set, so the generate control starts as a button whatever
    // descriptions the meeting has. The header test swaps this function again to reach the other
    // state.
    d->generateAll()->nothingLeft = [](const Model&, const TranscriptPath&) { return false; };
    d->setTranscript(t);
    d->resize(width, 760);
    d->show();
    return d;
  }

  // Writes a WAV named so that it belongs to the given meeting: only the date and the time lose
  // their dashes, and the rest of the stem is kept. "2025-03-07 14-30 — Нарада" gives "20250307
  // 1430 — Нарада.wav".
  QString audio(const QString& stem) {
    const auto digits = [](QString s) { return s.remove(QRegularExpression("\\D")); };
    // Characters 0 to 9 are the date and 11 to 15 the time; mid(16) starts at the space before the
    // title, so no separator is added there.
    const QString name = digits(stem.left(10)) + " " + digits(stem.mid(11, 5)) + stem.mid(16);
    const QString path = g().audioDir + "/" + name + ".wav";
    QDir().mkpath(g().audioDir);
    writeAudio(path, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 1.0, 440, 0.3));
    return path;
  }

  // Reads from disk, not from the model, to prove what was really stored. A missing, unreadable or
  // undecodable file comes back as an empty list too, so a test that must tell these apart reads
  // the bytes itself.
  QList<MeetItem> itemsFile() const {
    QFile f(Model::itemsFile(txt));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return decodeItems(f.readAll()).value_or(QList<MeetItem>());
  }

  // What the stubbed issue counter returns; above 0 the banner about badly formed tasks may show.
  int issues = 0;
  // Path of the meeting's transcript. PendingBodyTest deletes the file but goes on using the path,
  // from which the items file is found as well.
  QString txt;
};

// ---- the tab card

TEST_F(MeetingBodyTest, GenerateShowsProgressThenTheTextWithItsActions) {
  const QString markdown = "# Короткий опис\n- **Бюджет** погоджено\nОлена готує `план`.\n";
  // The gate holds the answer back until openGate, so the progress state lasts long enough to be
  // seen however fast the machine is.
  StandIn tool = StandIn::install(g().claude, {StandIn::gated("answer", StandIn::step(markdown))});

  auto d = page(txt);
  m->tab.set(MeetingTab::shortDescription);
  TabCard* card = d->card();
  ASSERT_EQ(card->state(), "generate");
  EXPECT_EQ(card->generateButton()->text(), "Згенерувати: короткий опис");
  EXPECT_TRUE(card->generateButton()->filled());
  EXPECT_FALSE(card->errorLabel()->isVisible());

  QTest::mouseClick(card->generateButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->state() == "progress"; }, 30000));
  EXPECT_EQ(d->generateAll()->state(), GenerateAll::State::running);
  tool.openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->state() == "text"; }, 15000));
  // One click, one run of the tool. A second call would mean that the page started the job again
  // while showing its progress.
  EXPECT_EQ(tool.calls().size(), 1);
  // The header control follows the same job: running while the card shows progress, a button again
  // once the text is there.
  EXPECT_EQ(d->generateAll()->state(), GenerateAll::State::button);

  // The description's Markdown is what is copied, not the rendered text.
  EXPECT_TRUE(card->regenerateButton()->isVisible());
  QTest::mouseClick(card->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), markdown);
  QTest::mouseClick(card->fileButton(), Qt::LeftButton);
  ASSERT_TRUE(m->viewer().has_value());
  EXPECT_EQ(m->viewer()->files, QStringList{descFile(txt, Kind::Short)});
  EXPECT_EQ(m->viewer()->index, 0);
  EXPECT_FALSE(m->viewer()->live);
  auto* prose = card->findChild<QWidget*>("proseLines");
  ASSERT_TRUE(prose);
  EXPECT_TRUE(prose->isVisible());
  // The Markdown has a single "- " line, so exactly one bullet widget is expected; the heading and
  // the last paragraph must not make one.
  EXPECT_EQ(prose->findChildren<QWidget*>("bullet").size(), 1);

  // A job started elsewhere shows as progress too, and the old text stays until then.
  tool.clearCalls();  // the gate closes again
  // The click has to come after the calls are cleared: with the gate still open the answer could
  // arrive before the progress state is seen.
  QTest::mouseClick(card->regenerateButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->state() == "progress"; }, 30000));
  tool.openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->state() == "text"; }, 30000));

  // The transcript tab: no "Перегенерувати", and the file is the transcript itself.
  m->tab.set(MeetingTab::transcript);
  EXPECT_EQ(card->state(), "text");
  EXPECT_FALSE(card->regenerateButton()->isVisible());
  QTest::mouseClick(card->fileButton(), Qt::LeftButton);
  EXPECT_EQ(m->viewer()->files, QStringList{txt});
  QTest::mouseClick(card->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "[00:01] Олена: почнемо\n");
}

TEST_F(MeetingBodyTest, AFailedJobLeavesItsTextSelectableUnderTheButton) {
  QJsonObject fail = StandIn::step("", 1);
  // The step carries a failing run's message on stderr, with an empty answer and 1 as its second
  // argument.
  fail.insert("stderr", "ліміт вичерпано");
  StandIn tool = StandIn::install(g().claude, {fail});
  auto d = page(txt);
  m->tab.set(MeetingTab::problems);
  TabCard* card = d->card();
  EXPECT_EQ(card->generateButton()->text(), "Згенерувати: проблеми зустрічі");
  QTest::mouseClick(card->generateButton(), Qt::LeftButton);
  // Waits for the model's error and not for the card, because the card is in the "generate" state
  // both before the click and after the failure, so waiting for that would end at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->errors().contains(key(txt, Kind::Problems)); }, 15000));
  EXPECT_EQ(card->state(), "generate");
  EXPECT_TRUE(card->errorLabel()->isVisible());
  EXPECT_EQ(card->errorLabel()->text(), m->errors().value(key(txt, Kind::Problems)));
  EXPECT_FALSE(card->errorLabel()->text().isEmpty());
  // Plain text matters because the message comes from an outside program: anything in it that
  // looks like markup must be shown as it is.
  EXPECT_EQ(card->errorLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(card->errorLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(card->errorLabel()->palette().color(QPalette::WindowText), QColor("#dc2626"));
}

TEST_F(MeetingBodyTest, AMeetingWithoutATranscriptFileShowsAnEmptyCard) {
  // The path is listed among the meetings but no file is made for it, which is the whole
  // difference from the other tests' meeting.
  const QString gone = g().folder + "/" + kOther + ".txt";
  m->items.set({txt, gone});
  auto d = page(gone);
  m->tab.set(MeetingTab::transcript);
  EXPECT_EQ(d->card()->state(), "empty");
}

TEST_F(MeetingBodyTest, TheBodysViewsAreMadeOncePerMeeting) {
  const QString other = transcriber.transcript(kOther);
  m->items.set({txt, other});
  auto d = page(txt);

  m->tab.set(MeetingTab::tasks);
  // QPointer turns null when the widget is deleted, which lets the test see the end of a view it
  // does not own.
  QPointer<TasksView> tasks = d->card()->tasksView();
  ASSERT_TRUE(tasks);
  EXPECT_EQ(tasks->transcript(), txt);
  // A new tick makes the page look at its data again; the view must survive that as well as the
  // change of tab, or its unsaved state would be lost.
  m->tick.set(m->tick() + 1);
  m->tab.set(MeetingTab::transcript);
  TranscriptView* transcript = d->card()->transcriptView();
  ASSERT_NE(transcript, nullptr);
  EXPECT_EQ(transcript->transcript(), txt);
  EXPECT_EQ(transcript->raw(), "[00:01] Олена: почнемо\n");
  m->tab.set(MeetingTab::tasks);
  EXPECT_EQ(d->card()->tasksView(), tasks) << "kept while the meeting stays";
  EXPECT_EQ(d->card()->transcriptView(), transcript);

  d->setTranscript(other);
  ASSERT_TRUE(d->card()->tasksView());
  EXPECT_EQ(d->card()->tasksView()->transcript(), other);
  // The old view is deleted with deleteLater, and no event loop runs here, so the deferred deletes
  // are delivered by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tasks.isNull()) << "another meeting's view starts afresh";

  // The hub filing panel, one per meeting, while filing.
  m->syncing.set(true);
  m->tick.set(m->tick() + 1);
  QPointer<SyncPanel> filing = d->body()->currentWidget()->findChild<SyncPanel*>();
  ASSERT_TRUE(filing);
  EXPECT_EQ(d->body()->currentWidget()->objectName(), "filing");
  EXPECT_TRUE(filing->isVisible());
  // Syncing is still on, so the change of meeting has to replace the filing panel: the old one
  // goes, and the new meeting gets its own.
  d->setTranscript(txt);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(filing.isNull());
  EXPECT_TRUE(d->body()->currentWidget()->findChild<SyncPanel*>());
  // Filing takes the body's place, so it is ended before the card's notes tab is checked.
  m->syncing.set(false);
  m->tab.set(MeetingTab::notes);
  EXPECT_EQ(d->card()->state(), "notes");
  ASSERT_TRUE(d->card()->notesBox());
  EXPECT_TRUE(d->card()->notesBox()->isVisible());
}

// ---- the header actions

TEST_F(MeetingBodyTest, HeaderButtonsAndTheGenerateControl) {
  auto d = page(txt);
  HeadButtons* head = d->headButtons();
  EXPECT_TRUE(head->hubButton()->isVisible());
  EXPECT_EQ(head->hubButton()->text(), "Внести в НОРК");
  EXPECT_EQ(head->removeButton()->toolTip(), "Видалити зустріч: у карантин на 7 днів");
  // The map is keyed by the transcript's file name with its extension, not by the bare stem or the
  // full path. An entry is enough, even a default one, to turn the label from filing to updating.
  m->synced.update([&](SyncMap& map) { map.insert(kStem + ".txt", SyncInfo{}); });
  EXPECT_EQ(head->hubButton()->text(), "Оновити в НОРК");

  QTest::mouseClick(head->chatButton(), Qt::LeftButton);
  EXPECT_TRUE(m->chatOpen());
  QTest::mouseClick(head->chatButton(), Qt::LeftButton);
  EXPECT_FALSE(m->chatOpen());

  QTest::mouseClick(head->pdfButton(), Qt::LeftButton);
  EXPECT_TRUE(m->pdfOpen());
  ASSERT_TRUE(head->pdfPopover());
  EXPECT_TRUE(head->pdfPopover()->isVisible());
  ASSERT_TRUE(head->pdfChooser());
  EXPECT_TRUE(head->pdfChooser()->isVisible());
  EXPECT_EQ(head->pdfChooser()->transcript(), txt);
  // Closing the popover from its own side must reset the model's flag too; otherwise the model
  // would go on saying that the chooser is open.
  head->pdfPopover()->close();  // as a click outside does
  EXPECT_FALSE(m->pdfOpen());

  QTest::mouseClick(head->hubButton(), Qt::LeftButton);
  EXPECT_TRUE(m->syncing());
  EXPECT_FALSE(d->headerActions()->isVisible());
  // Filing hides the header actions, so it is switched off before the generate control is looked
  // at.
  m->syncing.set(false);

  // Any description being written, or tasks being formed, whoever started it.
  GenerateAll* gen = d->generateAll();
  EXPECT_EQ(gen->state(), GenerateAll::State::button);
  EXPECT_EQ(gen->button()->toolTip(), "Згенерувати все");
  // The busy set is written directly, with no job behind it, which shows that the control reads
  // the model and does not remember its own clicks. One kind being written is enough.
  for (const QString& k : {key(txt, Kind::Short), key(txt, Kind::Long), key(txt, Kind::Problems)}) {
    m->busy.set({k});
    EXPECT_EQ(gen->state(), GenerateAll::State::running) << k.toStdString();
  }
  // A job of another meeting in the same folder must not make this page look busy.
  m->busy.set({key(g().folder + "/інша.txt", Kind::Short)});
  EXPECT_EQ(gen->state(), GenerateAll::State::button);
  m->busy.set({});
  m->forming.set({txt});
  EXPECT_EQ(gen->state(), GenerateAll::State::running);
  m->forming.set({});
  gen->nothingLeft = [](const Model&, const TranscriptPath&) { return true; };
  // nothingLeft is a plain function and its replacement sends no signal, so the control is told to
  // look again.
  gen->refresh();
  EXPECT_EQ(gen->state(), GenerateAll::State::nothing);
  EXPECT_FALSE(gen->isVisible());
  // Only the generate control disappears when nothing is left to write; the view switch beside it
  // stays.
  EXPECT_TRUE(d->viewSwitch()->isVisible());
}

class RemoteBodyTest : public MeetingBodyTest {
 protected:
  // SetUp and the helpers are inherited unchanged, so any difference in the header comes from the
  // workspace alone.
  RemoteBodyTest() : MeetingBodyTest("kalyn") {}
};

TEST_F(RemoteBodyTest, NoHubButtonInTheRemoteWorkspace) {
  auto d = page(txt);
  EXPECT_FALSE(d->headButtons()->hubButton()->isVisible());
  EXPECT_TRUE(d->headButtons()->pdfButton()->isVisible());
  EXPECT_TRUE(d->headButtons()->chatButton()->isVisible());
}

// ---- banners

TEST(MeetingBanners, SummaryLeavesOutZeroCounts) {
  EXPECT_EQ(wrongSummary(2, 1, 3, 1, 4),
            "без відповідального: 2 · без дедлайну: 1 · проблем без задачі: 3 · спікерів без імені: 1 · "
            "дій без імені: 4");
  EXPECT_EQ(wrongSummary(0, 2, 0, 0, 0), "без дедлайну: 2");
  EXPECT_EQ(wrongSummary(1, 0, 0, 0, 1), "без відповідального: 1 · дій без імені: 1");
  // With nothing to report the text is empty, without stray separators.
  EXPECT_EQ(wrongSummary(0, 0, 0, 0, 0), "");
  EXPECT_EQ(tooManyText(6), "Задач 6, норма до 5. Варто обʼєднати схожі");
}

// Builds seven entries of which five count: the done task and the unformed one are left out. One
// more open task makes six, the first number over the norm.
TEST_F(MeetingBodyTest, FiveOpenTasksAreFineSixAreTooMany) {
  QList<MeetItem> items;
  for (int i = 0; i < 5; ++i) items << task("Задача " + QString::number(i));
  items << task("Зроблена", "Олена", "20.03.2025", "done");
  MeetItem unformed = task("Порожня");
  unformed.formed = false;
  items << unformed;
  ASSERT_OK(m->saveItems(txt, items));
  auto d = page(txt);
  m->tab.set(MeetingTab::overview);
  EXPECT_FALSE(d->banners()->tooManyShown());
  EXPECT_FALSE(d->slot("banners")->isVisible());

  items << task("Шоста");
  // The page is already open here, so the save itself has to bring the banner up, with no change
  // of tab or meeting.
  ASSERT_OK(m->saveItems(txt, items));
  EXPECT_TRUE(d->banners()->tooManyShown());
  EXPECT_TRUE(d->slot("banners")->isVisible());
  EXPECT_EQ(d->banners()->tooManyLabel()->text(), "Задач 6, норма до 5. Варто обʼєднати схожі");

  // The task split hides both banners; they come back on another tab.
  issues = 1;
  m->tab.set(MeetingTab::transcript);
  EXPECT_TRUE(d->banners()->wrongShown());
  m->tab.set(MeetingTab::split);
  EXPECT_FALSE(d->banners()->wrongShown());
  EXPECT_FALSE(d->banners()->tooManyShown());
  m->tab.set(MeetingTab::transcript);
  QTest::mouseClick(d->banners()->splitButton(), Qt::LeftButton);
  EXPECT_EQ(m->tab(), MeetingTab::split);
  EXPECT_FALSE(d->slot("banners")->isVisible());
  m->tab.set(MeetingTab::transcript);
  // Installed before the click, because the merge button starts the tool at once. The answer "[[0,
  // 1]]" is one group of two tasks, hence one idea with two members below.
  StandIn tool = StandIn::install(g().claude, {StandIn::step("[[0, 1]]")});
  QTest::mouseClick(d->banners()->mergeButton(), Qt::LeftButton);
  EXPECT_EQ(m->tab(), MeetingTab::split);
  // The proposal runs on for the split to show; it ends here, not in the next test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->mergeIdeas().contains(txt); }, 30000));
  ASSERT_EQ(m->mergeIdeas().value(txt).size(), 1);
  EXPECT_EQ(m->mergeIdeas().value(txt).first().size(), 2);
  EXPECT_FALSE(m->ideasBusy().contains(txt));
  EXPECT_EQ(tool.calls().size(), 1);
}

// The first task has neither an assignee nor a due date that can be read, since "колись" is no
// date; the second lacks only the date. That gives 1 and 2: the figures add up to three though
// only two tasks are at fault.
TEST_F(MeetingBodyTest, BadlyFormedSummaryCountsATaskInBothRows) {
  ASSERT_OK(
      m->saveItems(txt, {task("Без усього", "", "колись"), task("Без дати", "Олена", ""), task("Гаразд")}));
  // Set before the page is made, so the banner is right from its first look.
  issues = 2;
  auto d = page(txt);
  m->tab.set(MeetingTab::transcript);
  ASSERT_TRUE(d->banners()->wrongShown());
  EXPECT_EQ(d->banners()->summary()->text(), "без відповідального: 1 · без дедлайну: 2");
}

TEST_F(MeetingBodyTest, PlayerAndBannersSideBySideWhenBothFitElseStacked) {
  audio(kStem);
  issues = 1;
  auto wide = page(txt, 1180);
  m->tab.set(MeetingTab::transcript);
  // Geometry is valid only after the posted layout events have run, so they are processed before
  // positions are read, here and after each resize.
  QApplication::processEvents();
  QWidget* player = wide->playerCard();
  QWidget* banners = wide->slot("banners");
  ASSERT_TRUE(player->isVisible() && banners->isVisible());
  EXPECT_EQ(player->y(), banners->y());
  EXPECT_GE(player->width(), 400);
  EXPECT_GE(banners->width(), 400);

  // Two cards of at least 400 cannot stand side by side in 800 once there is any gap or margin, so
  // the banners move below and take the player's full width.
  wide->resize(800, 760);
  QApplication::processEvents();
  EXPECT_GT(banners->y(), player->y());
  EXPECT_EQ(banners->width(), player->width());

  // Banners alone take the full width.
  issues = 0;
  // An empty list leaves no tasks to complain of, and with the counter at 0 the whole banner slot
  // goes, while the player stays.
  ASSERT_OK(m->saveItems(txt, {}));
  wide->resize(1180, 760);
  QApplication::processEvents();
  EXPECT_FALSE(banners->isVisible());
  EXPECT_TRUE(player->isVisible());
}

TEST_F(MeetingBodyTest, FailedAudioBannerHandsTheAudioBack) {
  const QString file = audio(kStem);
  // The list of failed recordings holds bare file names, one to a line, not paths.
  transcriber.failed(QFileInfo(file).fileName().toUtf8() + "\n");
  auto d = page(txt);
  m->tick.set(m->tick() + 1);
  ASSERT_TRUE(d->slot("failedAudio")->isVisible());
  QTest::mouseClick(d->failedAudioBanner()->retry(), Qt::LeftButton);
  // Both sides are checked: the model no longer reports the recording as failed, and the banner
  // leaves without a reload of the page.
  EXPECT_TRUE(m->failedAudio(txt).isEmpty());
  EXPECT_FALSE(d->slot("failedAudio")->isVisible());
}

// ---- the pending view

class PendingBodyTest : public MeetingBodyTest {
 protected:
  // Turns the ready meeting into a waiting one: the transcript file is removed, the list of
  // meetings emptied, and an importing row with the same stem put in. The base SetUp must come
  // first, as it would write the transcript again.
  void SetUp() override {
    MeetingBodyTest::SetUp();
    QFile::remove(txt);
    m->items.set({});
    m->importing.set({{kStem, "Запис", ""}});
  }
};

TEST_F(PendingBodyTest, StatusFollowsThePendingRow) {
  auto d = page(txt);
  ASSERT_EQ(d->mode(), Detail::Mode::pending);
  PendingView* view = d->pendingView();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->status()->text(), "Обробляю файл…");
  // The row's last field now names the recording, which moves the status from taking the file in
  // to waiting in the queue.
  m->importing.set({{kStem, "Запис", "20250307 1430 — Нарада.m4a"}});
  EXPECT_EQ(view->status()->text(), "У черзі на розпізнавання");
  // The working stem wins over the queue: the row itself has not changed, only the meeting being
  // recognised.
  m->working.set(kStem);
  EXPECT_EQ(view->status()->text(), "Розпізнається…");
  // A meeting with no importing row gets the recognising text as well, though the working stem is
  // another one.
  EXPECT_EQ(pendingStatus(*m, g().folder + "/" + kOther + ".txt"), "Розпізнається…");
  // The meeting's files can be added while it waits.
  ASSERT_TRUE(view->attachBlock());
  EXPECT_EQ(view->attachBlock()->parentWidget(), view->attachPlace());
  EXPECT_TRUE(view->attachBlock()->isVisible());
  EXPECT_EQ(view->attachBlock()->fileButton()->text(), "＋ Файл");
}

// A recording that waits because the speech program is missing names it and
// the place where it is looked for; a meeting that waits for nothing of that
// says nothing of it.
TEST_F(PendingBodyTest, TheMissingSpeechProgramIsNamedWhileTheRecordingWaits) {
  auto d = page(txt);
  QLabel* gap = d->pendingView()->engineGap();
  EXPECT_FALSE(gap->isVisible());

  // The check for the speech program is made by this tick; the text read on the next line depends
  // on it.
  Portable::shared().tick();  // this home has neither whisper-cli nor the model
  const QString told = Portable::shared().engineGap();
  ASSERT_TRUE(told.contains(g().home + "/whisper/src/build/bin/whisper-cli")) << told.toStdString();
  EXPECT_FALSE(gap->isVisible()) << "a file still being taken in waits for no recogniser";

  // Giving the row a recording's name is what makes the meeting wait for the recogniser, so the
  // gap appears now, with no further tick.
  m->importing.set({{kStem, "Запис", "20250307 143000-Nork.m4a"}});
  EXPECT_TRUE(gap->isVisible());
  // The model is missing too: the page says how to bring it without a network.
  EXPECT_EQ(gap->text(), told + "\n" + Portable::shared().modelState());
  EXPECT_TRUE(gap->text().contains(QString::fromLatin1(modelURL))) << gap->text().toStdString();
  EXPECT_TRUE(gap->text().contains(QString::fromLatin1(modelSHA256)));
  // The text holds paths and a link, which must be shown and copied exactly as written.
  EXPECT_EQ(gap->textFormat(), Qt::PlainText);
  EXPECT_EQ(d->pendingView()->status()->text(), "У черзі на розпізнавання");
  // Saves a picture only when the variable names a folder; an ordinary run skips it.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    d->pendingView()->grab().save(dir + "/pending_engine_gap.png");
}

TEST_F(PendingBodyTest, TasksGoStraightIntoTheItemsFile) {
  auto d = page(txt);
  PendingTasks* tasks = d->pendingView()->tasks();
  ASSERT_TRUE(tasks);
  MeetItem important("important", true, "Важливе", "");
  MeetItem question("question", true, "Питання", "");
  // Two entries of other kinds go in first, to show that adding and removing a task leaves them
  // and their order alone.
  ASSERT_OK(m->saveItems(txt, {important, question}));

  // Blank input is refused quietly: the field keeps it and the file still has two entries.
  tasks->field()->setText("   ");
  tasks->add();
  EXPECT_EQ(tasks->field()->text(), "   ");
  EXPECT_EQ(itemsFile().size(), 2);

  const int tick = m->tick();
  tasks->field()->setText("  Підготувати звіт \n");
  QTest::keyClick(tasks->field(), Qt::Key_Return);
  EXPECT_EQ(tasks->field()->text(), "");
  EXPECT_GE(m->tick(), tick + 2);
  const QList<MeetItem> items = itemsFile();
  // The new task goes to the end, after the two earlier entries, so it is found at index 2.
  ASSERT_EQ(items.size(), 3);
  const MeetItem& added = items[2];
  EXPECT_FALSE(QUuid(added.id).isNull());
  EXPECT_EQ(added.kind, "task");
  EXPECT_FALSE(added.t.has_value());
  EXPECT_TRUE(added.formed);
  EXPECT_EQ(added.title, "Підготувати звіт");
  EXPECT_EQ(added.detail, "");
  // The assignee and the due date are filled in from the defaults, since the field takes only a
  // title.
  EXPECT_EQ(added.who, defaultWho);
  EXPECT_EQ(added.due, defaultDue());
  EXPECT_EQ(added.source, "manual");
  EXPECT_EQ(added.done, false);
  EXPECT_EQ(added.status, "new");
  // The optional fields must stay unset and not become empty values.
  EXPECT_FALSE(added.comments || added.history || added.hubRow || added.hubSub || added.problem ||
               added.also || added.merged);
  // Only the task gets a row; the other two entries are in the same file but not in this block.
  EXPECT_EQ(tasks->rowIds(), QStringList{added.id});
  EXPECT_EQ(tasks->row(added.id)->findChild<QLabel*>("title")->text(), "Підготувати звіт");
  EXPECT_EQ(tasks->row(added.id)->findChild<QLabel*>("due")->text(), defaultDue());

  // Removing takes only that task; the other kinds stay.
  QTest::mouseClick(tasks->row(added.id)->findChild<QAbstractButton*>("remove"), Qt::LeftButton);
  EXPECT_EQ(itemsFile(), QList<MeetItem>({important, question}));
  EXPECT_TRUE(tasks->rowIds().isEmpty());

  // Removing the last task of a file that holds nothing else leaves an empty list.
  tasks->field()->setText("Остання");
  tasks->add();
  // Cuts the file down to the new task alone, so that the removal below takes its last entry.
  ASSERT_OK(m->saveItems(txt, {itemsFile().last()}));
  QTest::mouseClick(tasks->row(itemsFile().last().id)->findChild<QAbstractButton*>("remove"), Qt::LeftButton);
  // Read as raw bytes, because itemsFile() would return an empty list for a missing file too.
  QFile f(Model::itemsFile(txt));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "[]");
}

TEST_F(PendingBodyTest, ARowsAssigneeIsEditedInPlace) {
  auto d = page(txt);
  PendingTasks* tasks = d->pendingView()->tasks();
  tasks->field()->setText("Підготувати звіт");
  tasks->add();
  const QString id = itemsFile().last().id;
  // Kept as a pointer to prove further down that a change of assignee does not rebuild the row. A
  // rebuild would delete the field while it is being used.
  QWidget* row = tasks->row(id);
  auto* who = row->findChild<WhoField*>("who");
  ASSERT_NE(who, nullptr);
  EXPECT_TRUE(who->isVisible());
  EXPECT_EQ(who->text(), defaultWho) << "the short form: the name alone";

  who->choose("Олена Петренко");
  EXPECT_EQ(itemsFile().last().who, "Олена Петренко");
  EXPECT_EQ(tasks->row(id), row) << "the row stays, with its field";
  EXPECT_EQ(who->text(), "Олена Петренко");
  // Clearing stores an empty assignee, not the default one; the prompt is only what the field
  // shows and must not reach the file.
  who->clear();
  EXPECT_EQ(itemsFile().last().who, "");
  EXPECT_EQ(who->text(), "＋ Призначити");
}

TEST_F(PendingBodyTest, AFailedSaveKeepsTheTypedTask) {
  auto d = page(txt);
  PendingTasks* tasks = d->pendingView()->tasks();
  ASSERT_TRUE(tasks);
  // A folder where the items file should be: the write fails.
  ASSERT_TRUE(QDir().mkpath(Model::itemsFile(txt)));
  tasks->field()->setText("Підготувати звіт — до п'ятниці");
  tasks->add();
  // The field is cleared only after a successful save, so the person can try again without
  // retyping. The failure is told through the model's import error, and no row appears for a task
  // that was not stored.
  EXPECT_EQ(tasks->field()->text(), "Підготувати звіт — до п'ятниці");
  EXPECT_FALSE(m->importError().isEmpty());
  EXPECT_TRUE(tasks->rowIds().isEmpty());
}

}  // namespace
}  // namespace nork::test
