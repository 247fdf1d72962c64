// Marks, sections, speakers, assignees and timed notes of a running recording,
// and the live files they are saved to, read back with the library's readers.

#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/marks.h"
#include "library/timed_notes.h"
#include "recorder/recorder.h"
#include "recorder/recorder_doubles.h"
#include "support/recorder_peer.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

class RecorderLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    RecorderSeams s;
    s.now = clock.fn();
    s.newWriter = [this](const QString& path) -> std::unique_ptr<ChunkWriter> {
      return std::make_unique<FakeWriter>(path, writers);
    };
    s.play = [this](const QString& sound) { sounds << sound; };
    r = std::make_unique<Recorder>(s);
  }

  void begin() {
    r->begin();
    ASSERT_TRUE(r->started());
    sounds.clear();
  }
  // Moves the clock so that the recording stands at `seconds` (no pause running).
  void at(double seconds) { clock.advance(seconds - r->elapsed(clock.at)); }

  QString transcript() const { return transcriptFor(r->stem); }
  QString marksPath() const { return globals().marksDir + "/" + r->stem + ".json"; }
  QString textPath() const { return globals().manualDir + "/" + r->stem + ".txt"; }
  QString timesPath() const { return globals().manualDir + "/" + r->stem + ".json"; }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QJsonArray storedMarks() const { return QJsonDocument::fromJson(bytes(marksPath())).array(); }

  static Mark section(double t, std::optional<QString> text = std::nullopt) {
    return Mark{.kind = "section", .t = t, .text = std::move(text)};
  }

  TempHome home;
  FakeClock clock;
  std::shared_ptr<WriterLog> writers = std::make_shared<WriterLog>();
  QStringList sounds;
  std::unique_ptr<Recorder> r;
};

TEST_F(RecorderLiveTest, NothingChangesOrIsWrittenWhileIdle) {
  r->mark("task");
  r->nextSection();
  r->setSpeaker("Олена");
  r->nameSec(0, "Вступ");
  r->editNotes(0, "нотатка");
  r->saveLive();
  EXPECT_TRUE(r->marks().isEmpty());
  EXPECT_TRUE(r->notes().isEmpty() && RecorderPeer::noteTimes(*r).isEmpty());
  EXPECT_EQ(r->secNotes(), QStringList{QString()});
  EXPECT_FALSE(QFileInfo::exists(globals().marksDir));
  EXPECT_FALSE(QFileInfo::exists(globals().manualDir));

  // After a stop the lists stay, but nothing more is added or written.
  begin();
  at(5);
  r->mark("task");
  const QByteArray saved = bytes(marksPath());
  r->halt();
  clock.advance(30);
  r->mark("question");
  r->setSpeaker("Ігор");
  r->assign(0, "Ігор");
  EXPECT_EQ(r->marks().size(), 1);
  EXPECT_EQ(r->marks()[0].text, "Ігор") << "assign changes the list without a recording";
  EXPECT_EQ(bytes(marksPath()), saved) << "but only a running recording is saved";
}

TEST_F(RecorderLiveTest, MarksTakeTheRecordingClockWithPausesLeftOut) {
  begin();
  at(10);
  r->mark("task");
  r->pause();
  clock.advance(600);
  r->mark("important");  // during a pause: the pause's moment
  r->resume();
  clock.advance(5.25);
  r->mark("question");

  ASSERT_EQ(r->marks().size(), 3);
  EXPECT_EQ(r->marks()[0].t, 10);
  EXPECT_EQ(r->marks()[1].t, 10);
  EXPECT_EQ(r->marks()[2].t, 15.25);
  const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
  for (const Mark& m : r->marks()) EXPECT_TRUE(uuid.match(m.id).hasMatch()) << m.id.toStdString();
  EXPECT_NE(r->marks()[0].id, r->marks()[1].id);

  // Compact, keys in order, no "text" for a mark without one; the library reads it back.
  const QByteArray file = bytes(marksPath());
  EXPECT_TRUE(file.startsWith("[{\"id\":\"" + r->marks()[0].id.toUtf8() + "\",\"kind\":\"task\",\"t\":10}"))
      << file.toStdString();
  EXPECT_FALSE(file.contains("\"text\""));
  EXPECT_EQ(allMarks(transcript()), r->marks());
}

TEST_F(RecorderLiveTest, SectionQueriesOrderOpeningMarksByTime) {
  begin();
  at(400);
  // Opened out of time order; the name mark of the first section in front, and
  // a second early mark that names nothing.
  r->marks.set({section(0, "Вступ"), section(300, "Пізній"),
                Mark{.kind = "task", .t = 200, .text = std::nullopt}, section(120), section(0.5, "ніщо"),
                section(120.05, "Короткий")});
  EXPECT_EQ(r->sectionCount(), 4);
  EXPECT_EQ(r->secStarts(), (QList<double>{0, 120, 120.05, 300}));

  struct Case {
    int n;
    Recorder::SecRange range;
    QString name;
    double stamp;
  };
  const Case cases[] = {
      {0, {0, 120}, "Вступ", 119.9},
      {1, {120, 120.05}, "", 120},  // shorter than the stamp's lead: its start
      {2, {120.05, 300}, "Короткий", 299.9},
      {3, {300, std::nullopt}, "Пізній", 400},  // open: the present moment
      {9, {300, std::nullopt}, "", 400},        // past the end: clamped range, no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(r->secRange(c.n), c.range);
    EXPECT_EQ(r->secName(c.n), c.name);
    EXPECT_DOUBLE_EQ(r->stamp(c.n), c.stamp);
  }

  const std::pair<double, int> index[] = {{-3, 0},     {0, 0},   {119.99, 0}, {120, 1},
                                          {120.05, 2}, {299, 2}, {300, 3},    {1e6, 3}};
  for (const auto& [t, k] : index) EXPECT_EQ(r->secIndex(t), k) << t;
}

TEST_F(RecorderLiveTest, WithoutSectionsThereIsOneOpenSection) {
  begin();
  at(42.5);
  EXPECT_EQ(r->sectionCount(), 1);
  EXPECT_EQ(r->secStarts(), QList<double>{0});
  EXPECT_EQ(r->secRange(0), (Recorder::SecRange{0, std::nullopt}));
  EXPECT_DOUBLE_EQ(r->stamp(0), 42.5);
  EXPECT_EQ(r->secName(0), "");
}

TEST_F(RecorderLiveTest, NextSectionOpensOnlyAfterTheFirstSecondAndNamesAreSaved) {
  begin();
  at(0.9);
  r->nextSection();
  EXPECT_TRUE(r->marks().isEmpty());
  EXPECT_TRUE(sounds.isEmpty());
  EXPECT_EQ(r->view(), 0);

  at(60);
  r->nextSection();
  EXPECT_EQ(r->sectionCount(), 2);
  EXPECT_EQ(r->view(), 1);
  EXPECT_EQ(r->secNotes(), (QStringList{"", ""}));
  EXPECT_EQ(sounds, QStringList{"Tink"});
  EXPECT_EQ(r->secRange(0), (Recorder::SecRange{0, 60}));

  // The first section's name goes into a mark at 0 in front, once.
  r->nameSec(0, "Вступ");
  r->nameSec(0, "Вступне слово");
  ASSERT_EQ(r->marks().size(), 2);
  EXPECT_EQ(r->marks()[0].kind, "section");
  EXPECT_EQ(r->marks()[0].t, 0);
  EXPECT_EQ(r->secName(0), "Вступне слово");
  EXPECT_EQ(r->sectionCount(), 2) << "the name mark opens no section";

  r->nameSec(1, "");
  r->nameSec(5, "нікуди");
  const QJsonArray stored = storedMarks();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].toObject().value("text"), "Вступне слово");
  EXPECT_EQ(stored[0].toObject().value("t"), 0);
  EXPECT_EQ(stored[1].toObject().value("text"), "") << "an empty name is kept as a text";
  EXPECT_EQ(allMarks(transcript()), r->marks());
}

TEST_F(RecorderLiveTest, EditedNotesKeepTheirTimesAndAreSavedWithTheirLines) {
  begin();
  at(10);
  r->editNotes(0, "a");
  EXPECT_EQ(bytes(marksPath()), "[]") << "notes before any mark still write the marks file";
  at(20);
  r->editNotes(0, "a\nb");
  at(30);
  r->editNotes(0, "a\nb\n\n  c\t\n");
  at(40);
  r->editNotes(0, "c\na\nb");  // reordered: every line keeps its time
  EXPECT_EQ(RecorderPeer::noteTimes(*r), (QList<NoteLine>{{30, "c"}, {10, "a"}, {20, "b"}}));
  at(50);
  r->editNotes(0, "c\nX\nb");  // reworded second line: its time by position
  at(60);
  r->editNotes(0, "c\nX\nb\nd");  // a new line: now
  EXPECT_EQ(RecorderPeer::noteTimes(*r), (QList<NoteLine>{{30, "c"}, {10, "X"}, {20, "b"}, {60, "d"}}));

  at(100);
  r->nextSection();
  at(110);
  r->editNotes(1, "e");
  at(120);
  r->editNotes(0, "c\nX\nb\nd\n\nf");  // a closed section: just before its end
  r->editNotes(7, "нікуди");

  const QList<NoteLine> expected{{30, "c"}, {10, "X"}, {20, "b"}, {60, "d"}, {99.9, "f"}, {110, "e"}};
  EXPECT_EQ(RecorderPeer::noteTimes(*r), expected);
  EXPECT_EQ(r->notes(), "c\nX\nb\nd\nf\ne");
  EXPECT_EQ(r->secNotes(), (QStringList{"c\nX\nb\nd\n\nf", "e"})) << "the raw editor text, blank lines too";

  EXPECT_EQ(bytes(textPath()), "c\nX\nb\nd\nf\ne");
  EXPECT_TRUE(bytes(timesPath()).startsWith("[{\"t\":30,\"text\":\"c\"},"));
  EXPECT_EQ(timedNotes(transcript()), expected);
}

// The meeting page adds and changes notes of the running recording through the
// recorder; the panel's text of that section follows, so its next edit keeps them.
TEST_F(RecorderLiveTest, NotesFromElsewhereJoinTheLiveNotesAndThePanelText) {
  r->addNote(5, "ще не пишемо");
  r->editNote({5, "ще не пишемо"}, "ні");
  EXPECT_FALSE(QFileInfo::exists(globals().manualDir));

  begin();
  at(10);
  r->editNotes(0, "перша");
  at(600);
  r->nextSection();
  at(650);
  r->editNotes(1, "друга");
  r->addNote(300, "  зі\nсторінки ");
  r->addNote(300, " ");
  EXPECT_EQ(RecorderPeer::noteTimes(*r),
            (QList<NoteLine>{{10, "перша"}, {300, "зі сторінки"}, {650, "друга"}}));
  EXPECT_EQ(r->secNotes(), (QStringList{"перша\nзі сторінки", "друга"}));
  EXPECT_EQ(timedNotes(transcript()), RecorderPeer::noteTimes(*r));

  at(700);
  r->editNotes(0, r->secNotes()[0] + "\nтретя");
  EXPECT_EQ(RecorderPeer::noteTimes(*r),
            (QList<NoteLine>{{10, "перша"}, {300, "зі сторінки"}, {599.9, "третя"}, {650, "друга"}}));

  r->editNote({300, "зі сторінки"}, "змінена");
  r->editNote({300, "зі сторінки"}, "вже не та");  // gone meanwhile: nothing changes
  r->editNote({650, "друга"}, std::nullopt);
  const QList<NoteLine> expected{{10, "перша"}, {300, "змінена"}, {599.9, "третя"}};
  EXPECT_EQ(RecorderPeer::noteTimes(*r), expected);
  EXPECT_EQ(r->secNotes(), (QStringList{"перша\nзмінена\nтретя", ""}));
  EXPECT_EQ(timedNotes(transcript()), expected);
  EXPECT_EQ(bytes(textPath()), "перша\nзмінена\nтретя");
}

// While paused the clock stands still, so notes, the next section and a
// further one would all share one moment.
TEST_F(RecorderLiveTest, NotesWrittenDuringAPauseStayInTheirSection) {
  begin();
  at(50);
  r->pause();
  clock.advance(30);
  r->editNotes(0, "a");
  r->nextSection();
  r->nextSection();  // no empty section at the same moment
  EXPECT_EQ(r->sectionCount(), 2);
  r->editNotes(0, "a\nb");
  r->editNotes(1, "c");
  r->editNotes(1, "c\nd");

  EXPECT_EQ(RecorderPeer::noteTimes(*r), (QList<NoteLine>{{49.9, "a"}, {49.9, "b"}, {50, "c"}, {50, "d"}}));
  EXPECT_EQ(r->notes(), "a\nb\nc\nd");
}

TEST_F(RecorderLiveTest, SpeakersAndAssignees) {
  begin();
  at(5);
  EXPECT_EQ(r->speaker(), "");
  r->setSpeaker("");  // nobody is the current speaker already
  r->setSpeaker("Олена");
  at(8);
  r->setSpeaker("Олена");
  r->setSpeaker("Ігор");
  ASSERT_EQ(r->marks().size(), 2);
  EXPECT_EQ(r->speaker(), "Ігор");
  EXPECT_EQ(r->marks()[1].t, 8);

  r->mark("task");
  EXPECT_EQ(r->toAssign(), 2);
  r->setSpeaker("Олена");  // speakers and sections do not end the wait
  r->nextSection();
  EXPECT_EQ(r->toAssign(), 2);
  r->mark("important");
  EXPECT_EQ(r->toAssign(), std::nullopt) << "a later important point ends the wait";
  r->mark("question");
  EXPECT_EQ(r->toAssign(), 6);

  r->assign(6, "");  // left to the AI
  r->assign(99, "нікому");
  r->assign(-1, "нікому");
  EXPECT_EQ(r->toAssign(), std::nullopt);

  const QJsonArray stored = storedMarks();
  ASSERT_EQ(stored.size(), 7);
  EXPECT_EQ(stored[6].toObject().value("text"), "");
  EXPECT_FALSE(stored[2].toObject().contains("text")) << "the task has no person";
  EXPECT_EQ(speakerMarks(transcript()).size(), 3);
}

}  // namespace
