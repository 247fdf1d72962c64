/*
 * Checks how the model's fields act on one another: chat and card replace each other in the side
 * panel, choosing another meeting leaves the calendar, and view settings are saved as they are
 * assigned. Such fields are read by calling them and changed through set or update, which run
 * these effects and announce the change, while plain fields announce nothing. The rest covers
 * looking up placements, saving a library after a broken file or a failed write, and naming a
 * meeting's task file.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/defaults.h"
#include "core/json_decode.h"
#include "model/model.h"
#include "next_run.h"
#include "record_printers.h"
#include "temp_home.h"

namespace {

using nork::CardRef;
using nork::Model;
using nork::ModelField;

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
    // The hook only records its argument: true when the side panel opens, false when it closes.
    m->resizeForChat = [this](bool widen) { resizes.push_back(widen); };
  }

  nork::test::TempHome home;
  std::unique_ptr<Model> m;
  std::vector<bool> resizes;
};

TEST_F(Navigation, ChatAndCardShareTheSidePanelAndResizeOnlyWhenItOpensOrCloses) {
  const CardRef first{"/f/a.txt", "1"}, second{"/f/a.txt", "2"};
  // The steps run in order on one model, and resizes holds the whole history so far. An unchanged
  // list therefore means that the step did not call the hook.
  struct Step {
    const char* what;
    std::function<void(Model&)> act;
    bool chat;
    bool card;
    std::vector<bool> resizes;
  };
  const Step steps[] = {
      {"open chat", [](Model& m) { m.chatOpen.set(true); }, true, false, {true}},
      {"open chat again", [](Model& m) { m.chatOpen.set(true); }, true, false, {true}},
      {"open a card over the chat", [&](Model& m) { m.card.set(first); }, false, true, {true}},
      {"replace the card", [&](Model& m) { m.card.set(second); }, false, true, {true}},
      {"open the chat over the card", [](Model& m) { m.chatOpen.set(true); }, true, false, {true}},
      {"close the chat", [](Model& m) { m.chatOpen.set(false); }, false, false, {true, false}},
      {"close it again", [](Model& m) { m.chatOpen.set(false); }, false, false, {true, false}},
      {"open a card",
       [&](Model& m) { m.card.update([&](auto& c) { c = first; }); },
       false,
       true,
       {true, false, true}},
      {"close the card",
       [](Model& m) { m.card.set(std::nullopt); },
       false,
       false,
       {true, false, true, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(*m);
    EXPECT_EQ(m->chatOpen(), s.chat);
    EXPECT_EQ(m->card().has_value(), s.card);
    EXPECT_EQ(m->sideShown, s.chat || s.card);
    EXPECT_EQ(resizes, s.resizes);
  }
}

TEST_F(Navigation, ChangesBeforeTheHookIsInstalledOnlyTrackTheSide) {
  // Without a hook the model must still keep sideShown up to date, or the first change after the
  // hook is installed would be taken for an opening.
  m->resizeForChat = nullptr;
  m->card.set(CardRef{"/f/a.txt", "1"});
  EXPECT_TRUE(m->sideShown);
  m->resizeForChat = [this](bool widen) { resizes.push_back(widen); };
  m->chatOpen.set(true);  // the side stays open: no resize
  EXPECT_TRUE(resizes.empty());
  // The chat has replaced the card, so closing it empties the side, and the hook hears its first
  // and only call.
  m->chatOpen.set(false);
  EXPECT_EQ(resizes, std::vector<bool>{false});
}

TEST_F(Navigation, OpeningOrClosingAMeetingLeavesTheCalendar) {
  const std::optional<QString> none, a = "/f/a.txt", b = "/f/b.txt";
  struct Case {
    std::optional<QString> from, to;
    bool calendarStays;
  };
  // Assigning the value already held keeps the calendar, whether that is nothing or the same
  // meeting. Only a real change hides it.
  const Case cases[] = {{none, none, true}, {a, a, true}, {none, a, false}, {a, none, false}, {a, b, false}};
  for (const Case& c : cases) {
    // The starting meeting comes before the calendar, because selecting it can itself hide the
    // calendar.
    m->selected.set(c.from);
    m->showCal.set(true);
    m->selected.set(c.to);
    EXPECT_EQ(m->showCal(), c.calendarStays)
        << c.from.value_or("none").toStdString() << " → " << c.to.value_or("none").toStdString();
  }
}

TEST_F(Navigation, OpenTasksShowsTheListOverTheCalendarWithoutFilterOrSyncSheet) {
  const QString a = "/f/2025-03-04 10-00 — Нарада.txt";
  for (const std::optional<QString>& meeting : {std::optional<QString>(), std::optional<QString>(a)}) {
    SCOPED_TRACE(meeting.value_or("all meetings").toStdString());
    // The fields start with values that openTasks has to change, including a filter on a different
    // meeting, so leftovers would be noticed.
    m->showCal.set(true);
    m->syncing.set(true);
    m->allWho.set("Олена");
    m->allMeet.set("/f/інша.txt");
    std::vector<ModelField> heard;
    // Connected once the starting state is set, so heard holds only what openTasks announces. It
    // must be disconnected again because the lambda refers to a vector that ends with this round.
    const auto listening =
        QObject::connect(m.get(), &Model::changed, [&](ModelField f) { heard.push_back(f); });
    m->openTasks(meeting);
    QObject::disconnect(listening);
    EXPECT_EQ(m->allMeet(), meeting);
    EXPECT_EQ(m->allWho(), std::nullopt);
    EXPECT_FALSE(m->syncing());
    EXPECT_TRUE(m->showAll());
    EXPECT_FALSE(m->showCal());
    // The order counts too: both filters are in place before showAll is announced, so a view that
    // rereads on that signal finds the right ones.
    EXPECT_EQ(heard, (std::vector<ModelField>{ModelField::allMeet, ModelField::allWho, ModelField::syncing,
                                              ModelField::showAll, ModelField::showCal}));
  }
}

TEST_F(Navigation, ViewSettingsAreSavedByEveryAssignmentAndSeedTheNextStart) {
  // Some settings go through set and others through update, because both must save.
  m->calScope.set("week");
  m->taskGroup.update([](QString& s) { s = "who"; });
  m->taskMode.set("calendar");
  m->flipped.set({"b", "a"});
  m->wsNames.update([](nork::TextMap& names) { names.insert("stev", "Степ"); });

  {
    // As the next run reads them, with the types kept.
    nork::test::NextRun run;
    QSettings stored(nork::defaultsPath(), nork::jsonSettingsFormat());
    // The type matters as well as the text: a calScope stored as a number would load as the
    // default month.
    EXPECT_EQ(stored.value("calScope").typeId(), QMetaType::QString);
    EXPECT_EQ(stored.value("taskGroup").toString(), "who");
    EXPECT_EQ(stored.value("taskMode").toString(), "calendar");

    Model next;
    EXPECT_EQ(next.calScope(), "week");
    EXPECT_EQ(next.taskGroup(), "who");
    EXPECT_EQ(next.taskMode(), "calendar");
    EXPECT_EQ(next.flipped(), (nork::TextSet{"a", "b"}));
    EXPECT_EQ(next.wsNames(), (nork::TextMap{{"stev", "Степ"}}));
  }

  // Assigning the same value writes it again; a key set elsewhere meanwhile is overwritten.
  nork::openDefaults()->setValue("calScope", "day");
  m->calScope.set("week");
  EXPECT_EQ(nork::openDefaults()->value("calScope").toString(), "week");
  // An empty set has to be written like any other value, or the next start would bring back a and
  // b.
  m->flipped.set({});
  EXPECT_TRUE(Model().flipped().isEmpty());
}

TEST_F(Navigation, ViewsHearOfEachChangeAfterTheValueIsStored) {
  std::vector<ModelField> heard;
  QObject::connect(m.get(), &Model::changed, [&](ModelField f) {
    heard.push_back(f);
    if (f == ModelField::tick) {
      EXPECT_EQ(m->tick(), 1);
    }
  });
  m->tick.update([](int& t) { ++t; });
  m->chatOpen.set(true);
  m->card.set(CardRef{"/f/a.txt", "1"});  // closes the chat inside
  m->sideShown = false;                   // plain fields announce nothing
  // The last chatOpen comes from setting the card: the card is announced first, then the chat that
  // it closes.
  EXPECT_EQ(heard, (std::vector<ModelField>{ModelField::tick, ModelField::chatOpen, ModelField::card,
                                            ModelField::chatOpen}));
}

TEST_F(Navigation, PanelModeIsSavedBeforeTheModeHookRuns) {
  QString seen;
  // The hook reads the settings itself, so if it ran before the save it would find no stored mode
  // and seen would stay empty.
  m->recorder->onMode = [&] { seen = nork::openDefaults()->value("livePanelMode").toString(); };
  m->recorder->panelMode.set("compact");
  EXPECT_EQ(seen, "compact");
  EXPECT_EQ(Model().recorder->panelMode(), "compact");
}

TEST_F(Navigation, PlacementLooksUpByFileNameAndAddsNothing) {
  m->lib.update([](nork::Library& lib) {
    lib.items.insert("a.txt", nork::Placement{{"F"}, {}, {}, {}, {}});
  });
  EXPECT_EQ(m->placement("/one/folder/a.txt").folders, QStringList{"F"});
  EXPECT_EQ(m->placement("/other/a.txt").folders, QStringList{"F"});
  // An unknown name gives a default placement without inserting it, unlike the map's own
  // operator[], so merely showing a meeting does not grow the library.
  EXPECT_EQ(m->placement("/one/folder/b.txt"), nork::Placement{});
  EXPECT_EQ(m->lib().items.keys(), QStringList{"a.txt"});
}

TEST_F(Navigation, SaveLibKeepsABrokenFileAndRetriesAFailedWrite) {
  const QString path = nork::globals().libraryFile;
  // This is well-formed JSON without an items key. It still counts as broken, as the copy expected
  // below shows.
  home.write("whisper/kalyn/library.json", R"({"folders":[],"tags":[]})");
  // The fixture's model was built before this file existed, so a second one is needed to load it.
  Model fresh;
  EXPECT_EQ(fresh.lib(), nork::Library{});
  fresh.lib.update([](nork::Library& lib) { lib.folders.append(nork::Folder{"F1", "Перша"}); });
  // This save replaces a file the model could not read, so the old content must be kept under
  // another name first.
  fresh.saveLib();
  EXPECT_EQ(QDir(home.file("whisper/kalyn")).entryList({"library.json.broken-*"}, QDir::Files).size(), 1);
  EXPECT_EQ(nork::loadLibrary(path).folders.size(), 1);

  // A file where the data folder should be makes the write fail.
  QDir(home.file("whisper/kalyn")).removeRecursively();
  home.write("whisper/kalyn", "blocker");
  fresh.lib.update([](nork::Library& lib) { lib.folders.append(nork::Folder{"F2", "Друга"}); });
  fresh.saveLib();
  // A failed write takes nothing back: both folders stay in memory for a later save.
  EXPECT_EQ(fresh.lib().folders.size(), 2);
  EXPECT_FALSE(QFile::exists(path));

  QFile::remove(home.file("whisper/kalyn"));
  fresh.lib.update([](nork::Library& lib) { lib.tags.append(nork::Tag{"T", "тег", 0xFFFFFF}); });
  // With the blocker gone, one save recreates the data folder and writes the entire library,
  // including the folder whose own save had failed.
  fresh.saveLib();
  const nork::Library saved = nork::loadLibrary(path);
  EXPECT_EQ(saved, fresh.lib());
  EXPECT_EQ(saved.folders.size(), 2);
}

TEST(ModelItems, ItemsFileDropsOnlyTheLastExtension) {
  nork::test::TempHome home;
  // itemsFile is static and needs no model, but its result lies under tasksDir, so the globals
  // must be installed first.
  home.installGlobals("kalyn");
  const QString tasks = nork::globals().tasksDir + "/";
  EXPECT_EQ(Model::itemsFile("/x/2025-01-02 10-00 — Нарада.txt"), tasks + "2025-01-02 10-00 — Нарада.json");
  // Cutting at the first dot would leave only v1; here just .txt is replaced, and the dot inside
  // the name stays.
  EXPECT_EQ(Model::itemsFile(nork::globals().folder + "/v1.2 план.txt"), tasks + "v1.2 план.json");
}

}  // namespace
