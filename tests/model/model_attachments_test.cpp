/*
 * Checks how a meeting's attachments are added, listed, opened and removed through the model,
 * using real files in a temporary home. Most tests pass URLs to attach, wait for its future, then
 * read the list back from the model and the bytes from the disk. Files are copied off the main
 * thread and enter the index only when the event loop runs, so results can't be checked before the
 * wait. Scripted dialogs answer the prompts and record opened links, and their answers must be in
 * place before the call that asks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QTest>
#include <QUrl>

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "library/attachments.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace {

using nork::Attachment;
using nork::Model;

// Runs the event loop until the attach call has written its index.
bool settle(const QFuture<void>& done) {
  // Merely blocking on the future would never end, because its last step needs this thread's event
  // loop. After 10 seconds the wait gives up and returns false.
  return QTest::qWaitFor([&] { return done.isFinished(); }, 10000);
}

// A missing file gives a marker text, so a comparison fails with a readable message.
QByteArray fileBytes(const QString& path) {
  return nork::test::bytesOf(path).value_or("<missing>");
}

class ModelAttachments : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come first: the folder used for t below is read from the installed globals.
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
    t = nork::globals().folder + "/2025-03-07 14-05 — Нарада.txt";
    box = nork::attachBox(t);
    // Each prompt is recorded and the paths in chosen are returned as file URLs. An empty chosen
    // acts as a cancelled dialog.
    asks.onFiles = [this](const QString&, const QString& prompt) {
      prompts << prompt;
      QList<QUrl> urls;
      for (const QString& path : chosen) urls << QUrl::fromLocalFile(path);
      return urls;
    };
  }

  QUrl file(const QString& name, const QByteArray& bytes = "data") const {
    return QUrl::fromLocalFile(home.write("Документи/" + name, bytes));
  }
  QStringList namesIn(const QList<Attachment>& list) const {
    QStringList names;
    for (const Attachment& a : list) names << a.name;
    return names;
  }
  QStringList stored() const { return namesIn(m->attachments(t)); }

  // Declared before m, so the model is destroyed while the home still exists.
  nork::test::TempHome home;
  // A second name for asks. The reference may be bound before asks is constructed, as long as
  // nothing uses it until then.
  nork::test::ScriptedDialogs& names = asks;
  std::unique_ptr<Model> m;
  QString t;
  QString box;
  QStringList chosen;
  QStringList prompts;
  nork::test::ScriptedDialogs asks;
  // Refers to a member of asks, so it has to be declared after it.
  QList<QUrl>& opened = asks.opened;
};

TEST_F(ModelAttachments, FilesAreCopiedUnderFreeNamesInOrder) {
  const QUrl report = file("Звіт.pdf", "pdf");
  ASSERT_TRUE(settle(m->attach(t, {report, report})));
  // Numbering goes on across calls, so the third copy is "Звіт 3.pdf". The name index.json is
  // already taken by the list itself, so a user's file of that name becomes "index 2.json".
  ASSERT_TRUE(settle(m->attach(t, {report, file("index.json", "{}")}, QString("TASK"))));

  EXPECT_EQ(stored(), QStringList({"Звіт.pdf", "Звіт 2.pdf", "Звіт 3.pdf", "index 2.json"}));
  const auto list = m->attachments(t);
  EXPECT_EQ(list[0].task, std::nullopt);
  EXPECT_EQ(list[3].task, "TASK");
  EXPECT_EQ(list[3].url, std::nullopt);
  EXPECT_EQ(list[0].at, std::nullopt);  // nothing is being recorded
  EXPECT_EQ(list[0].id.size(), 36);
  EXPECT_NE(list[0].id, list[1].id);
  EXPECT_EQ(fileBytes(box + "/Звіт 3.pdf"), "pdf");
  EXPECT_EQ(fileBytes(box + "/index 2.json"), "{}");
  EXPECT_EQ(m->importError(), "");
}

TEST_F(ModelAttachments, CopyRunsOffTheMainThreadAndTheIndexChangesAfter) {
  const int ticks = m->tick();
  QFuture<void> done = m->attach(t, {file("big.bin", QByteArray(8 << 20, 'x'))});
  // Nothing of the index changes before the main loop takes the copy's result.
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(m->tick(), ticks);
  ASSERT_TRUE(settle(done));
  EXPECT_EQ(stored(), QStringList({"big.bin"}));
  // The counter moves once, when the finished copy is entered in the index, and not when the call
  // starts.
  EXPECT_EQ(m->tick(), ticks + 1);
  EXPECT_EQ(QFileInfo(box + "/big.bin").size(), 8 << 20);
}

TEST_F(ModelAttachments, RefusalsAreReportedAndTheRestIsStillAdded) {
  ASSERT_TRUE(settle(m->attach(t, {file("запис.mp3"), file("clip.mov")})));
  // Both files are refused, but importError holds a single message, so the later one replaces that
  // of the mp3.
  EXPECT_EQ(m->importError(),
            "clip.mov: аудіо й відео до картки не додаються, вони лишаються лише на компʼютері");
  EXPECT_FALSE(QFile::exists(nork::attachIndex(t)));  // a call that adds nothing writes nothing

  const QUrl missing = QUrl::fromLocalFile(home.file("Документи/зник.pdf"));
  ASSERT_TRUE(settle(m->attach(
      t, {missing, file("a.pdf"), QUrl("ftp://files.example.com/x"), QUrl("https://example.com/doc")})));
  EXPECT_EQ(stored(), QStringList({"a.pdf", "example.com"}));
  EXPECT_EQ(m->importError(), "Додаються лише вебпосилання");  // the last failure stays

  // The same two failures in the reverse order leave the other message, which shows that position
  // decides and not the kind of failure.
  ASSERT_TRUE(settle(m->attach(t, {QUrl("ftp://x.org/f"), missing})));
  EXPECT_EQ(m->importError(), "зник.pdf: не вдалося додати");
}

TEST_F(ModelAttachments, LinksAreAskedForAndNormalised) {
  // One answer is used up by each addLink call, in this order.
  names.names = {QString("  example.com/Звіт  "), QString("ftp://example.com/f"), std::nullopt,
                 QString("http://a b")};
  m->addLink(t, QString("TASK"));
  ASSERT_EQ(names.namesAsked.size(), 1);
  EXPECT_EQ(names.namesAsked[0], qMakePair(QString("Посилання"), QString()));
  const auto list = m->attachments(t);
  ASSERT_EQ(list.size(), 1);  // a link needs no copy: it is in the index at once
  EXPECT_EQ(list[0].name, "example.com");
  // Both sides are compared as QUrl, so it doesn't matter whether the stored text has the Cyrillic
  // path percent-encoded. The spaces are trimmed and https is added where no scheme was typed.
  EXPECT_EQ(QUrl(*list[0].url), QUrl("https://example.com/Звіт"));
  EXPECT_EQ(list[0].task, "TASK");

  m->addLink(t);
  EXPECT_EQ(m->importError(), "Додаються лише вебпосилання");
  // Cleared so that the two calls below are seen to leave no message of their own.
  m->importError.set("");
  const int ticks = m->tick();
  m->addLink(t);  // cancelled
  m->addLink(t);  // makes no URL
  EXPECT_EQ(m->tick(), ticks);
  EXPECT_EQ(m->importError(), "");
  EXPECT_EQ(m->attachments(t).size(), 1);
}

TEST_F(ModelAttachments, ChosenFilesAreAttached) {
  chosen = {home.write("Документи/a.pdf", "a"), home.write("Документи/b.png", "b")};
  m->chooseAttachments(t, QString("TASK"));
  EXPECT_EQ(prompts, QStringList({"Додати"}));
  QElapsedTimer clock;
  clock.start();
  // chooseAttachments gives no future to wait for, so the test runs the event loop itself until
  // both names appear or 10 seconds pass. On a timeout the next check fails.
  while (stored().size() < 2 && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(stored(), QStringList({"a.pdf", "b.png"}));

  chosen.clear();  // cancelled
  const int ticks = m->tick();
  m->chooseAttachments(t);
  EXPECT_EQ(m->tick(), ticks);
}

TEST_F(ModelAttachments, OpeningAFilePagesThroughItsGroupAndALinkGoesToTheBrowser) {
  ASSERT_TRUE(settle(m->attach(t, {file("1.pdf"), QUrl("https://example.com"), file("2.pdf")})));
  ASSERT_TRUE(settle(m->attach(t, {file("task.pdf")}, QString("TASK"))));
  ASSERT_TRUE(settle(m->attach(t, {file("3.pdf")})));
  const auto list = m->attachments(t);
  ASSERT_EQ(namesIn(list), QStringList({"1.pdf", "example.com", "2.pdf", "task.pdf", "3.pdf"}));

  m->openAttachment(t, list[2], true);
  ASSERT_TRUE(m->viewer());
  // The pages are the files with the same task as the opened one, here none, in list order. The
  // link and task.pdf are skipped, so the item at position 2 of the list is page 1 of the viewer.
  EXPECT_EQ(m->viewer()->files, QStringList({box + "/1.pdf", box + "/2.pdf", box + "/3.pdf"}));
  EXPECT_EQ(m->viewer()->index, 1);
  EXPECT_TRUE(m->viewer()->live);
  EXPECT_EQ(m->viewer()->web, std::nullopt);
  const QString firstId = m->viewer()->id;

  m->openAttachment(t, list[3], false);
  EXPECT_EQ(m->viewer()->files, QStringList({box + "/task.pdf"}));
  EXPECT_EQ(m->viewer()->index, 0);
  EXPECT_FALSE(m->viewer()->live);
  // Each opening gets a new id, so the second viewer is distinct from the first.
  EXPECT_NE(m->viewer()->id, firstId);

  m->viewer.set(std::nullopt);
  m->openAttachment(t, list[1], false);
  EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.com")}));
  EXPECT_EQ(m->viewer(), std::nullopt);
  // These entries are made by hand because attach would refuse the ftp address. The check for web
  // addresses therefore has to work at opening time too.
  m->openAttachment(t, Attachment("x", QString("ftp://example.com/x")), false);
  m->openAttachment(t, Attachment("x", QString("javascript:alert(1)")), false);
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(ModelAttachments, NamesThatLeaveTheFolderAreNeitherOpenedNorTrashed) {
  const QString secret = home.write("secret.txt", "keep");
  const QString transcriptOther = home.write("Транскрибації/інша.txt", "text");
  // The index is written directly, as attach picks names inside the folder and would not produce
  // these.
  ASSERT_TRUE(nork::saveAttachments(t, {Attachment("../../secret.txt"), Attachment("ok.pdf"),
                                        Attachment("../" + QFileInfo(transcriptOther).fileName())}));
  home.write(QDir(home.path()).relativeFilePath(box) + "/ok.pdf", "ok");
  const auto list = m->attachments(t);

  m->openAttachment(t, list[0], false);
  EXPECT_EQ(m->viewer(), std::nullopt);
  m->openAttachment(t, list[1], false);
  ASSERT_TRUE(m->viewer());
  EXPECT_EQ(m->viewer()->files, QStringList({box + "/ok.pdf"}));  // the bad names are left out

  // The entry goes from the list, but the file its name points to must stay where it is.
  m->removeAttachment(t, list[0]);
  m->removeAttachment(t, list[2]);
  EXPECT_EQ(fileBytes(secret), "keep");
  EXPECT_EQ(fileBytes(transcriptOther), "text");
  EXPECT_EQ(stored(), QStringList({"ok.pdf"}));
  // The trash folder may be absent or present but empty; what must not happen is that it holds
  // something.
  EXPECT_FALSE(QDir(home.file(".local/share/Trash/files")).exists() &&
               !QDir(home.file(".local/share/Trash/files")).isEmpty());
}

TEST_F(ModelAttachments, RemovingAFilePutsItInTheTrash) {
  ASSERT_TRUE(settle(m->attach(t, {file("Звіт.pdf", "report"), QUrl("https://example.com")})));
  const auto list = m->attachments(t);
  const int ticks = m->tick();

  m->removeAttachment(t, list[1]);  // a link has no file
  EXPECT_EQ(stored(), QStringList({"Звіт.pdf"}));
  EXPECT_EQ(m->tick(), ticks + 1);

  m->removeAttachment(t, list[0]);
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_FALSE(QFile::exists(box + "/Звіт.pdf"));
  EXPECT_EQ(fileBytes(home.file(".local/share/Trash/files/Звіт.pdf")), "report");
  // The trash stores the content and a separate .trashinfo record, and a restore needs both.
  EXPECT_TRUE(QFile::exists(home.file(".local/share/Trash/info/Звіт.pdf.trashinfo")));
}

TEST_F(ModelAttachments, BrokenIndexIsKeptAsideAndReplacedByTheNewList) {
  home.write(QDir(home.path()).relativeFilePath(nork::attachIndex(t)), "not json");
  // An index that can't be read counts as an empty list, and reading it doesn't alter the file.
  EXPECT_TRUE(m->attachments(t).isEmpty());
  // A drop that adds nothing leaves the damaged index alone, with nothing set aside.
  const int ticks = m->tick();
  ASSERT_TRUE(settle(m->attach(t, {file("запис — нарада.m4a"), QUrl("ftp://x.org/f")})));
  EXPECT_EQ(m->tick(), ticks + 1);
  EXPECT_EQ(fileBytes(nork::attachIndex(t)), "not json");
  EXPECT_TRUE(QDir(box).entryList({"index.json.broken-*"}).isEmpty());

  ASSERT_TRUE(settle(m->attach(t, {file("a.pdf")})));
  EXPECT_EQ(stored(), QStringList({"a.pdf"}));
  // The first call that really adds something renames the damaged index before writing the new
  // one, so its bytes can still be recovered.
  const QStringList kept = QDir(box).entryList({"index.json.broken-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(fileBytes(box + "/" + kept[0]), "not json");
}

TEST_F(ModelAttachments, LiveTimeFollowsTheRecordingAndTheShownSection) {
  nork::Recorder& r = *m->recorder;
  EXPECT_EQ(m->liveAt(t), std::nullopt);  // nothing is being recorded

  // The recording is tied to a meeting by this stem. That is why another meeting's path gives no
  // time at the end of the test.
  r.stem = nork::stemOf(t);
  r.started.set(QDateTime::currentDateTime().addSecs(-90));
  nork::Mark section;
  section.kind = "section";
  section.t = 40;
  nork::Mark early = section;
  early.t = 0.5;  // too early to open a section
  // The mark at 40 seconds splits the recording into section 0, up to 40, and section 1, still
  // running. The one at 0.5 adds no section.
  r.marks.set({section, early});

  r.view.set(1);  // the running section
  const auto now = m->liveAt(t);
  ASSERT_TRUE(now);
  // The clock keeps running during the test, hence the margin of two seconds.
  EXPECT_NEAR(*now, 90, 2);
  r.view.set(0);
  // A finished section gives a time just inside its end: 40 - 0.1 = 39.9, not the 90 seconds now
  // on the clock.
  EXPECT_DOUBLE_EQ(*m->liveAt(t), 39.9);
  r.view.set(7);  // past the last section: the running one
  EXPECT_NEAR(*m->liveAt(t), 90, 2);

  EXPECT_EQ(m->liveAt(nork::globals().folder + "/інша.txt"), std::nullopt);

  r.view.set(0);
  ASSERT_TRUE(settle(m->attach(t, {file("a.pdf"), QUrl("https://example.com")})));
  // The copied file and the link get the same time. The -1 makes an entry without a time fail the
  // check.
  for (const Attachment& a : m->attachments(t)) EXPECT_DOUBLE_EQ(a.at.value_or(-1), 39.9);
}

}  // namespace
