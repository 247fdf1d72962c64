/*
 * Checks what a new model takes from the disk: empty stores and default settings on a first run,
 * stored values where they exist, and a fallback where a store or setting has the wrong form.
 * Loading happens in the constructor, so files and settings are put into the temporary home before
 * the model is built. File listings and bytes taken beforehand are compared afterwards to show
 * that neither building nor destroying a model writes to the disk.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "core/defaults.h"
#include "core/json_decode.h"
#include "model/model.h"
#include "next_run.h"
#include "temp_home.h"

namespace {

using nork::Model;

// Every file and folder under a path, relative to it.
QStringList everything(const QString& root) {
  QStringList out;
  // Hidden entries are included so that a leftover dot file also shows up as a difference.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next().mid(root.size() + 1);
  // A directory walk has no fixed order, so two listings can be compared only once they are
  // sorted.
  out.sort();
  return out;
}

class ModelLoad : public ::testing::Test {
 protected:
  // No model is built here, because each test has to prepare the disk first.
  void SetUp() override { home.installGlobals("kalyn"); }
  // The path is relative to the temporary home, and its last folder matches the workspace name
  // given to installGlobals.
  QString data(const QString& name) const { return "whisper/kalyn/" + name; }

  nork::test::TempHome home;
};

TEST_F(ModelLoad, FirstRunStartsEmptyAndCreatesNothing) {
  // Taken once the globals are installed, so whatever the fixture creates is not blamed on the
  // model.
  const QStringList made = everything(home.path());
  // The two times bracket the construction; the model's own notion of now must fall between them,
  // ends included.
  const QDateTime before = QDateTime::currentDateTime();
  Model m;
  const QDateTime after = QDateTime::currentDateTime();

  EXPECT_TRUE(m.synced().isEmpty());
  EXPECT_TRUE(m.titles().isEmpty());
  EXPECT_TRUE(m.fullTitles().isEmpty());
  EXPECT_TRUE(m.plans().isEmpty());
  EXPECT_TRUE(m.pushed.isEmpty());
  EXPECT_EQ(m.lib(), nork::Library{});
  // These three are absent, not empty lists, and the model keeps the two states apart.
  EXPECT_FALSE(m.lib().people || m.lib().kinds || m.lib().groups);
  EXPECT_EQ(m.calScope(), "month");
  EXPECT_EQ(m.taskGroup(), "date");
  EXPECT_EQ(m.taskMode(), "table");
  EXPECT_EQ(m.tab(), nork::MeetingTab::overview);
  EXPECT_TRUE(m.flipped().isEmpty());
  EXPECT_TRUE(m.wsNames().isEmpty());
  EXPECT_EQ(m.workspace, "kalyn");
  EXPECT_FALSE(m.selected() || m.card() || m.hubOnline() || m.hubSeen() || m.viewer());
  EXPECT_FALSE(m.chatOpen() || m.sideShown || m.showCal() || m.autoBusy);
  EXPECT_FALSE(m.resizeForChat);
  EXPECT_EQ(m.tick(), 0);

  // The recorder and the player start idle.
  EXPECT_EQ(m.recorder->panelMode(), "dock");
  EXPECT_FALSE(m.recorder->started() || m.recorder->paused() || m.recorder->joining());
  EXPECT_TRUE(m.recorder->stem.isEmpty() && m.recorder->name.isEmpty() && m.recorder->marks().isEmpty());
  EXPECT_FALSE(m.recorder->onState || m.recorder->onMode);
  EXPECT_FALSE(m.player->playing() || m.player->file());
  EXPECT_EQ(m.player->speed(), 1.0);

  // The calendar's month starts at local midnight of the first day.
  const QDate today = before.date();
  // A start on 17 March, for example, must give 1 March at 00:00 local time.
  EXPECT_EQ(m.calMonth(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
  for (const QDateTime& now : {m.calDate(), m.issueTime}) {
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
  }
  EXPECT_EQ(everything(home.path()), made);
}

TEST_F(ModelLoad, ReadsEveryStoreAndSetting) {
  home.write(data("sync.json"),
             R"({"a.txt":{"id":12,"title":"Нарада","day":"2025-01-02","at":100.5,"kind":"Синхрон"}})");
  home.write(data("titles.json"), R"({"a.txt":"Коротко"})");
  home.write(data("full-titles.json"), R"({"a.txt":"Повна назва"})");
  home.write(data("plans.json"),
             R"([{"id":"P","day":"2025-02-03","time":"10:00","title":"План","note":""}])");
  home.write(data("library.json"),
             R"({"folders":[{"id":"F","name":"Папка"}],"tags":[],"items":{"a.txt":{"folder":"F"}}})");
  home.write(data("pushed.json"), R"({"a":{"title":"Нарада","brief":"…"}})");
  {
    auto d = nork::openDefaults();
    d->setValue("calScope", "week");
    d->setValue("taskGroup", "who");
    d->setValue("taskMode", "calendar");
    d->setValue("wsNames", QVariantMap{{"kalyn", "Моя"}});
    d->setValue("flipped", QStringList{"day:2025-01-02"});  // a one-element list stays a list
    d->setValue("livePanelMode", "free");
  }
  // Listed after the last write of the test, so a later difference can come only from the model.
  const QStringList files = everything(home.path());

  Model m;
  ASSERT_TRUE(m.synced().contains("a.txt"));
  const nork::SyncInfo& link = m.synced()["a.txt"];
  EXPECT_EQ(link.id, 12);
  EXPECT_EQ(link.at, nork::fromRefSeconds(100.5));
  EXPECT_EQ(link.kind, QString("Синхрон"));
  // The JSON has neither of these fields and the link still loads, so they are optional. A link
  // without "at" is dropped, as the bad store cases below show.
  EXPECT_FALSE(link.updated || link.audio);
  EXPECT_EQ(m.titles().value("a.txt"), "Коротко");
  EXPECT_EQ(m.fullTitles().value("a.txt"), "Повна назва");
  ASSERT_EQ(m.plans().size(), 1);
  EXPECT_EQ(m.plans()[0].note, "");
  EXPECT_EQ(m.lib().folders.size(), 1);
  // The stored entry has a single "folder" key, which is read as a list of one. The directory in
  // the path is ignored, so any prefix finds the same entry.
  EXPECT_EQ(m.placement("/anywhere/a.txt").folders, QStringList{"F"});
  EXPECT_EQ(m.pushed.value("a").value("title"), "Нарада");
  EXPECT_EQ(m.calScope(), "week");
  EXPECT_EQ(m.taskGroup(), "who");
  EXPECT_EQ(m.taskMode(), "calendar");
  EXPECT_EQ(m.wsNames(), (nork::TextMap{{"kalyn", "Моя"}}));
  EXPECT_EQ(m.flipped(), nork::TextSet{"day:2025-01-02"});
  EXPECT_EQ(m.recorder->panelMode(), "free");
  // Reading the old single-folder form does not rewrite or add any file.
  EXPECT_EQ(everything(home.path()), files);
}

TEST_F(ModelLoad, OneBadStoreEmptiesOnlyItselfAndStaysOnDisk) {
  struct Case {
    QString store;
    QByteArray bytes;
    QStringList linksKept = {};  // a bad link costs only itself
  };
  const Case cases[] = {
      // The second entry lacks "at": only the first is kept.
      {"sync.json",
       R"({"a.txt":{"id":1,"title":"","day":"","at":0},"b.txt":{"id":2,"title":"","day":""}})",
       {"a.txt"}},
      {"sync.json", R"({"a.txt":{"id":1.5,"title":"","day":"","at":0}})"},
      {"sync.json", R"({"a.txt":{"id":1,"title":"","day":"","at":"2025-01-01"}})"},
      {"titles.json", R"({"a.txt":"x","b.txt":7})"},
      {"full-titles.json", R"(["x"])"},
      {"plans.json", R"([{"id":"P","day":"d","time":"t","title":"x"}])"},
      {"library.json", "[]"},
      {"pushed.json", R"({"a":{"title":5}})"},
      {"pushed.json", "{broken"},
  };
  const QByteArray goodSync = R"({"g.txt":{"id":1,"title":"t","day":"","at":0}})";
  const QByteArray goodTitles = R"({"g.txt":"g"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store.toStdString() + " " + c.bytes.toStdString());
    // The good stores are written again in every round, so damage that spreads from the bad store
    // shows up as a missing g.txt.
    home.write(data("sync.json"), c.store == "sync.json" ? c.bytes : goodSync);
    home.write(data("titles.json"), c.store == "titles.json" ? c.bytes : goodTitles);
    // For sync.json and titles.json this repeats the bytes already written; for the other stores
    // it is the only write.
    home.write(data(c.store), c.bytes);
    Model m;
    // Links are judged one by one, so b.txt without "at" goes and a.txt stays. A fractional id or
    // a text in "at" also costs the link.
    if (c.store == "sync.json")
      EXPECT_EQ(m.synced().keys(), c.linksKept);
    else
      EXPECT_EQ(m.synced().keys(), QStringList{"g.txt"});
    // Titles are taken or refused as a whole: the number in b.txt also discards the valid title of
    // a.txt.
    if (c.store == "titles.json")
      EXPECT_TRUE(m.titles().isEmpty());
    else
      EXPECT_EQ(m.titles().value("g.txt"), "g");
    // These stores are either absent in this round or the one being spoiled, and both cases must
    // give an empty value.
    EXPECT_TRUE(m.fullTitles().isEmpty());
    EXPECT_TRUE(m.plans().isEmpty());
    EXPECT_TRUE(m.pushed.isEmpty());
    EXPECT_EQ(m.lib(), nork::Library{});
    // Loading must leave the unreadable bytes as they are, since they may be the user's only copy.
    EXPECT_EQ(nork::readBytes(home.file(data(c.store))), c.bytes);
    // Without this, the next round would still find the bad store and could not tell its own case
    // apart.
    QFile::remove(home.file(data(c.store)));
  }
  // The last case spoils pushed.json, which has just been removed, so the two good stores remain
  // and nothing shows that loading made copies.
  EXPECT_EQ(QDir(home.file("whisper/kalyn")).entryList(QDir::Files),
            (QStringList{"sync.json", "titles.json"}));
}

TEST_F(ModelLoad, SettingsOfTheWrongKindFallBackAndOthersAreTakenAsStored) {
  struct Case {
    const char* key;
    QVariant stored;
    std::function<void(const Model&)> check;
  };
  // Text settings accept any text, even an unknown word, but a number, a flag or a list gives the
  // default. In wsNames and flipped a single element of the wrong type discards the whole value.
  const Case cases[] = {
      {"wsNames", QVariantMap{{"kalyn", "Моя"}, {"stev", 5}},
       [](const Model& m) { EXPECT_TRUE(m.wsNames().isEmpty()); }},
      {"wsNames", QStringList{"kalyn"}, [](const Model& m) { EXPECT_TRUE(m.wsNames().isEmpty()); }},
      {"flipped", QStringList{"x", "y", "x"},
       [](const Model& m) {
         // The repeated x collapses, because the list is turned into a set.
         EXPECT_EQ(m.flipped(), (nork::TextSet{"x", "y"}));
       }},
      {"flipped", QVariantList{"x", 3}, [](const Model& m) { EXPECT_TRUE(m.flipped().isEmpty()); }},
      {"flipped", "x", [](const Model& m) { EXPECT_TRUE(m.flipped().isEmpty()); }},
      {"flipped", QStringList{}, [](const Model& m) { EXPECT_TRUE(m.flipped().isEmpty()); }},
      {"calScope", "fortnight", [](const Model& m) { EXPECT_EQ(m.calScope(), "fortnight"); }},
      {"calScope", 5, [](const Model& m) { EXPECT_EQ(m.calScope(), "month"); }},
      {"taskMode", QStringList{"table"}, [](const Model& m) { EXPECT_EQ(m.taskMode(), "table"); }},
      {"taskGroup", true, [](const Model& m) { EXPECT_EQ(m.taskGroup(), "date"); }},
      {"livePanelMode", 2, [](const Model& m) { EXPECT_EQ(m.recorder->panelMode(), "dock"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Written, then read back from the file as the next run sees it.
    QFile::remove(nork::defaultsPath());
    // Starting without a settings file keeps the previous case from leaking into this one.
    nork::openDefaults()->setValue(c.key, c.stored);
    nork::test::NextRun run;
    const QByteArray saved = *nork::readBytes(nork::defaultsPath());
    Model m;
    c.check(m);
    EXPECT_EQ(nork::readBytes(nork::defaultsPath()), saved);  // creation writes nothing back
  }
}

TEST_F(ModelLoad, TeardownWritesNothing) {
  // A broken file makes a write on the way out costly: it would replace content that might still
  // be recovered.
  home.write(data("library.json"), "{broken");
  const QStringList files = everything(home.path());
  {
    Model m;
    m.lib.update([](nork::Library& lib) { lib.people = QStringList{"Оля"}; });  // changed, never saved
    // A running recording is simulated as well, so teardown is tried with both unsaved and active
    // state.
    m.recorder->started.set(QDateTime::currentDateTime());
  }
  EXPECT_EQ(everything(home.path()), files);
  // The listing above compares names only, so the content needs its own check.
  EXPECT_EQ(nork::readBytes(home.file(data("library.json"))), QByteArray("{broken"));
}

}  // namespace
