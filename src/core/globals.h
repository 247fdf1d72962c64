#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace nork {

// What start-up reads from outside: the environment (a variable counts as set
// when its key is present, even with an empty value; NORK_HOME and
// NORK_WORKSPACE only when not empty), the account's own home and the saved
// user defaults.
struct StartInput {
  QHash<QString, QString> env;
  QString realHome;
  std::optional<QString> savedWorkspace;  // user default "workspace"
  std::optional<QString> savedRemoteHub;  // user default "kalynHub"
};

// Every path and workspace-dependent value, computed once before the
// application loop starts and never changed afterwards.
struct Globals {
  QString home;
  QString workspaceId;
  bool isKalyn = false;
  QString dataRoot;
  QString folder;  // transcript folder
  QString claude;  // the outside AI tool
  QString hubSecret;
  QString hubBase;
  QString webName;

  // Under the data root.
  QString syncFile, metaFile, workingFile, failedFile, audioDir, chatsDir, notesDir, manualDir, libraryFile,
      marksDir, tasksDir, srtDir, contextDir, dismissDir, suggestDir, trashDir, quarantineFile, pushedFile,
      titlesFile, seenFile, fullTitlesFile, sectionsDir, plansFile;

  // Beside the transcript folder.
  QString attachDir;
  QString looseTasks;

  // The clipboard history, shared by both workspaces: <home>/whisper/clipboard.
  QString clipDir;

  // Rule texts carried by the AI prompts.
  QString firmRule;
  QString rules;
  QString taskRules;
};

// The remote hub's API base when neither NORK_HUB nor a saved "kalynHub" names one.
QString defaultRemoteHub();

// The hub's site: the API base without its last "api/" part and without a
// trailing "/". Every feature that talks to the hub (sync, login, the quick
// task, the screenshot links, the update manifest) goes to this one hub.
QString hubSite(const QString& apiBase);
// The site of the installed globals' hubBase.
QString hubSite();

Globals computeGlobals(const StartInput& in);

// Every store lies under the home: the Ukrainian reason why there is none when
// NORK_HOME (set and not empty), else the account's home, is empty, not an
// absolute path or no folder that exists; none when the home is usable.
std::optional<QString> homeProblem(const StartInput& in);

// Reads the real process environment, $HOME and the saved defaults.
StartInput startInputFromSystem();

// main installs the record once; tests install one built for their own home.
void installGlobals(Globals g);
const Globals& globals();

}  // namespace nork
