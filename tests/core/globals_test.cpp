/*
 * Pins down how computeGlobals turns a StartInput (environment, account home, saved choices) into
 * a workspace, its file paths and its hub address. A table of cases runs through one parameterised
 * test that picks the expected layout by workspace; the tests after it cover the files under the
 * data root, the saved hub, hubSite and the absence of side effects. homeProblem is checked on its
 * own, because it looks at the disk while computeGlobals also gives paths under homes that don't
 * exist. Temporary folders stand for the homes wherever real entries matter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/globals.h"

using nork::computeGlobals;
using nork::homeProblem;
using nork::StartInput;

namespace {

// Appended straight to a home path, so it has to keep its leading slash.
const QString kICloud =
    QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/Протоколи нарад/Транскрибації");

// One row: what start-up is given, then what must come out. A variable missing from env and one
// set to "" are different inputs, and there are rows for both; saved without a value means no
// choice was stored.
struct Case {
  const char* name;
  QHash<QString, QString> env;  // "@other" in a value stands for a second folder
  std::optional<QString> saved;
  bool zurHub;  // an entry "zur-hub" in the account's home
  // Read only when zurHub is true.
  bool zurHubIsFile;
  // The id is expected exactly as given: "Kalyn" stays "Kalyn" even though isKalyn is then false,
  // since the match is case-sensitive.
  QString workspaceId;
  bool isKalyn;
  QString homeIs;   // "real" or "other"
  QString hubBase;  // "" means the remote default
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class GlobalsTable : public ::testing::TestWithParam<Case> {};

TEST_P(GlobalsTable, ChoosesWorkspaceAndPaths) {
  const Case& c = GetParam();
  QTemporaryDir realHome, other;
  if (c.zurHub) {
    if (c.zurHubIsFile) {
      QFile f(realHome.filePath("zur-hub"));
      // Opening for writing is what creates the empty file; it is closed at the end of this block,
      // before computeGlobals runs.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    } else {
      ASSERT_TRUE(QDir(realHome.path()).mkdir("zur-hub"));
    }
  }
  StartInput in;
  // The folder's path is known only at run time, hence the marker in the table. QString::replace
  // changes its object in place, so it works on a copy and the const row stays as it was. An empty
  // value passes through still empty.
  for (auto it = c.env.begin(); it != c.env.end(); ++it)
    in.env.insert(it.key(), QString(it.value()).replace("@other", other.path()));
  in.realHome = realHome.path();
  in.savedWorkspace = c.saved;

  const auto g = computeGlobals(in);
  const QString home = c.homeIs == "real" ? realHome.path() : other.path();
  EXPECT_EQ(g.home, home);
  EXPECT_EQ(g.workspaceId, c.workspaceId);
  EXPECT_EQ(g.isKalyn, c.isKalyn);
  // An empty hubBase in the row means the default is expected, not an empty address.
  EXPECT_EQ(g.hubBase, c.hubBase.isEmpty() ? nork::defaultRemoteHub() : c.hubBase);
  // Stands outside the branch below because it depends on the home alone, not on the workspace.
  EXPECT_EQ(g.claude, home + "/.local/bin/claude");
  if (c.isKalyn) {
    EXPECT_EQ(g.dataRoot, home + "/whisper/kalyn");
    EXPECT_EQ(g.folder, home + "/whisper/kalyn/Транскрибації");
    EXPECT_EQ(g.hubSecret, home + "/whisper/kalyn/nork.secret");
    EXPECT_EQ(g.webName, "вебом Калин");
    EXPECT_EQ(g.attachDir, home + "/whisper/kalyn/Вкладення");
  } else {
    // The folder name does not follow the workspace id: the row with the id "Kalyn" also lands in
    // whisper/vokalyte.
    EXPECT_EQ(g.dataRoot, home + "/whisper/vokalyte");
    EXPECT_EQ(g.folder, home + kICloud);
    EXPECT_EQ(g.hubSecret, home + "/zur-hub/companies/stev/nork.secret");
    EXPECT_EQ(g.webName, "вебом stev");
    EXPECT_EQ(g.attachDir, home + "/Library/Mobile Documents/com~apple~CloudDocs/Протоколи нарад/Вкладення");
  }
  // Built from g's own folder and data root, which the branch above has already compared with full
  // paths, so one line serves both workspaces.
  EXPECT_EQ(g.looseTasks, g.folder + "/Без зустрічі.txt");
  EXPECT_EQ(g.libraryFile, g.dataRoot + "/library.json");
}

const QString kStevHub = QStringLiteral("http://127.0.0.1:8790/api/");

// The rows fix the order of choice: NORK_WORKSPACE, then the saved setting, then a "zur-hub" entry
// in the account's home. NORK_HOME moves the paths but not that last test: in
// NorkHomeDoesNotMoveZurHubTest the entry lies in realHome, so the workspace is "stev", while
// every path is expected under the other folder. The lambda at the end makes each row's name part
// of the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Start, GlobalsTable,
    ::testing::Values(
        Case{"ZurHubFolderChoosesStev", {}, {}, true, false, "stev", false, "real", kStevHub},
        Case{"ZurHubFileAlsoCounts", {}, {}, true, true, "stev", false, "real", kStevHub},
        Case{"NoZurHubChoosesKalyn", {}, {}, false, false, "kalyn", true, "real", ""},
        Case{"SavedSettingBeatsZurHub", {}, QString("kalyn"), true, false, "kalyn", true, "real", ""},
        Case{"EnvBeatsSavedSetting",
             {{"NORK_WORKSPACE", "stev"}},
             QString("kalyn"),
             true,
             false,
             "stev",
             false,
             "real",
             kStevHub},
        Case{"NorkHomeDoesNotMoveZurHubTest",
             {{"NORK_HOME", "@other"}},
             {},
             true,
             false,
             "stev",
             false,
             "other",
             kStevHub},
        Case{"ZurHubOnlyUnderNorkHomeIsIgnored",
             {{"NORK_HOME", "@other"}},
             {},
             false,
             false,
             "kalyn",
             true,
             "other",
             ""},
        Case{"UnknownWorkspaceBehavesAsStev",
             {{"NORK_WORKSPACE", "Kalyn"}},
             {},
             false,
             false,
             "Kalyn",
             false,
             "real",
             kStevHub},
        // Set but empty counts as unset: the saved choice, then the work-folder test.
        Case{"EmptyWorkspaceVariableTakesTheSavedOne",
             {{"NORK_WORKSPACE", ""}},
             QString("kalyn"),
             true,
             false,
             "kalyn",
             true,
             "real",
             ""},
        Case{"EmptyWorkspaceVariableTakesTheZurHubTest",
             {{"NORK_WORKSPACE", ""}},
             {},
             true,
             false,
             "stev",
             false,
             "real",
             kStevHub},
        Case{"HubVariableReplacesStevHub",
             {{"NORK_HUB", "http://127.0.0.1:9/api/"}},
             {},
             true,
             false,
             "stev",
             false,
             "real",
             "http://127.0.0.1:9/api/"},
        Case{"HubVariableReplacesKalynHub",
             {{"NORK_HUB", "https://h.example/api/"}},
             {},
             false,
             false,
             "kalyn",
             true,
             "real",
             "https://h.example/api/"},
        // An empty home would put the data at the root of the file system.
        Case{"EmptyHomeIsTheRealOneStev",
             {{"NORK_HOME", ""}},
             {},
             true,
             false,
             "stev",
             false,
             "real",
             kStevHub},
        Case{"EmptyHomeIsTheRealOneKalyn", {{"NORK_HOME", ""}}, {}, false, false, "kalyn", true, "real", ""},
        Case{"BothEmptyAreBothUnset",
             {{"NORK_HOME", ""}, {"NORK_WORKSPACE", ""}},
             {},
             false,
             false,
             "kalyn",
             true,
             "real",
             ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Globals, EmptyHomeGivesNoRootPaths) {
  StartInput in;
  in.env = {{"NORK_HOME", ""}, {"NORK_WORKSPACE", "kalyn"}};
  // Need not exist: only the text of the paths is compared. Were the empty NORK_HOME taken
  // literally, the data root would come out as /whisper/kalyn.
  in.realHome = "/nonexistent-home";
  auto g = computeGlobals(in);
  EXPECT_EQ(g.dataRoot, "/nonexistent-home/whisper/kalyn");
  EXPECT_EQ(g.trashDir, "/nonexistent-home/whisper/kalyn/trash");
  in.env["NORK_WORKSPACE"] = "stev";
  EXPECT_EQ(computeGlobals(in).dataRoot, "/nonexistent-home/whisper/vokalyte");
}

// Without a usable home every store would land at the file system's root:
// start-up refuses it with the reason.
TEST(Globals, OnlyAnAbsoluteFolderThatExistsIsAHome) {
  // Two separate folders, so that a NORK_HOME that is wrongly skipped can't pass for the account's
  // home: the bad NORK_HOME rows have a usable realHome and must still be refused.
  QTemporaryDir real;
  QTemporaryDir other;
  ASSERT_TRUE(real.isValid() && other.isValid());
  const QString missing = other.path() + "/немає";
  const QString file = other.path() + "/файл";
  QFile made(file);
  // Creates the file, so that its row tests a path that exists but is no folder.
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  const struct {
    const char* what;
    QHash<QString, QString> env;
    QString realHome;
    const char* reason;  // a piece of the reason; nullptr when usable
  } cases[] = {
      {"the account's home", {}, real.path(), nullptr},
      {"NORK_HOME", {{"NORK_HOME", other.path()}}, "", nullptr},
      {"an empty NORK_HOME falls back", {{"NORK_HOME", ""}}, real.path(), nullptr},
      {"both empty", {{"NORK_HOME", ""}}, "", "не задано домашньої папки"},
      {"both unset", {}, "", "HOME і NORK_HOME"},
      {"NORK_HOME missing", {{"NORK_HOME", missing}}, real.path(), "немає"},
      {"NORK_HOME a file", {{"NORK_HOME", file}}, real.path(), "«"},
      {"NORK_HOME relative", {{"NORK_HOME", "whisper"}}, real.path(), "не повний"},
      {"the account's home missing", {}, missing, "немає"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartInput in;
    in.env = c.env;
    in.realHome = c.realHome;
    const std::optional<QString> problem = homeProblem(in);
    // A usable home gives no value at all; if one comes back, its text is printed to show why.
    if (!c.reason) {
      EXPECT_FALSE(problem) << problem.value_or("").toStdString();
      continue;
    }
    // Must be an ASSERT: the lines below dereference problem.
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QString::fromUtf8(c.reason))) << problem->toStdString();
    EXPECT_TRUE(problem->startsWith("Nork не може почати роботу")) << problem->toStdString();
  }
}

// Every store is expected directly under the data root. The list is written by hand, so a new
// field is covered only once it gets a row here.
TEST(Globals, DataRootFilesAndFolders) {
  StartInput in;
  in.env = {{"NORK_HOME", "/h"}, {"NORK_WORKSPACE", "kalyn"}};
  const auto g = computeGlobals(in);
  const QList<std::pair<QString, const char*>> expected{
      {g.syncFile, "sync.json"},
      {g.metaFile, "meta.tsv"},
      {g.workingFile, "working.txt"},
      {g.failedFile, "failed.txt"},
      {g.audioDir, "audio"},
      {g.chatsDir, "chats"},
      {g.notesDir, "notes"},
      {g.manualDir, "manual"},
      {g.libraryFile, "library.json"},
      {g.marksDir, "marks"},
      {g.tasksDir, "tasks"},
      {g.srtDir, "srt"},
      {g.contextDir, "context"},
      {g.dismissDir, "notproblems"},
      {g.suggestDir, "suggest"},
      {g.trashDir, "trash"},
      {g.quarantineFile, "quarantine-days.txt"},
      {g.pushedFile, "pushed.json"},
      {g.titlesFile, "titles.json"},
      {g.seenFile, "seen.txt"},
      {g.fullTitlesFile, "full-titles.json"},
      {g.sectionsDir, "sections"},
      {g.plansFile, "plans.json"},
  };
  for (const auto& [path, name] : expected) EXPECT_EQ(path, "/h/whisper/kalyn/" + QString::fromUtf8(name));
}

TEST(Globals, SavedRemoteHubNamesTheKalynHubOnly) {
  StartInput in;
  in.env = {{"NORK_HOME", "/h"}, {"NORK_WORKSPACE", "kalyn"}};
  in.savedRemoteHub = "https://other.example/api/";
  EXPECT_EQ(computeGlobals(in).hubBase, "https://other.example/api/");
  // The saved address is still set; only the workspace changes, and the local hub must win.
  in.env["NORK_WORKSPACE"] = "stev";
  EXPECT_EQ(computeGlobals(in).hubBase, kStevHub);
  // The rule hubSite's round trip below rests on: the default ends in "/api/", so cutting that
  // part and adding it again gives the same text.
  EXPECT_TRUE(nork::defaultRemoteHub().startsWith("https://"));
  EXPECT_TRUE(nork::defaultRemoteHub().endsWith("/api/"));
}

// The pages, share links and update manifest lie under the site of the hub
// whose API the user named.
TEST(Globals, TheHubSiteIsTheApiBaseWithoutItsApiPart) {
  // Only a whole last segment "api" is cut, with or without its closing slash. "/rapi/" merely
  // ends in the same letters, so it loses just the slash, and a path before the API part, as in
  // "/компанія/api/", is kept.
  const struct {
    QString apiBase;
    QString site;
  } cases[] = {
      {"https://hub.example/api/", "https://hub.example"},
      {"https://hub.example/api", "https://hub.example"},
      {"http://127.0.0.1:8790/api/", "http://127.0.0.1:8790"},
      {"https://хаб.приклад.укр/компанія/api/", "https://хаб.приклад.укр/компанія"},
      {"https://hub.example/rapi/", "https://hub.example/rapi"},
      {"https://hub.example/", "https://hub.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::hubSite(c.apiBase), c.site) << c.apiBase.toStdString();
  EXPECT_EQ(nork::hubSite(nork::defaultRemoteHub()) + "/api/", nork::defaultRemoteHub());
}

TEST(Globals, StartStoresNothing) {
  QTemporaryDir realHome;
  StartInput in;
  in.realHome = realHome.path();
  // The result is dropped on purpose: what counts is what the call leaves on disk.
  computeGlobals(in);
  // Hidden entries are listed too, so a dot file or dot folder would also fail the test.
  EXPECT_TRUE(
      QDir(realHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

}  // namespace
