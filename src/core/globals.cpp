/*
 * Turns the environment, the account's home and the saved defaults into one record of paths, hub
 * base and prompt texts, shared through globals(). startInputFromSystem gathers the input,
 * homeProblem tells whether its home can be used, computeGlobals derives the record and
 * installGlobals puts it where globals() finds it. computeGlobals does not check the home itself,
 * so homeProblem has to be asked separately. Its one look at the disk is the probe for a work
 * folder when no workspace is named.
 */
#include "core/globals.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "core/defaults.h"
#include "core/settings.h"
#include "core/workspace_folders.h"

namespace nork {

namespace {

// Built on first use as a default record, so a read before installGlobals sees empty strings.
Globals& installed() {
  static Globals g;
  return g;
}

std::optional<QString> envValue(const QHash<QString, QString>& env, const QString& key) {
  const auto it = env.constFind(key);
  if (it == env.constEnd()) return std::nullopt;
  return *it;
}

// An empty value would put every path at the root of the file system: it
// counts as unset.
std::optional<QString> nonEmptyEnvValue(const QHash<QString, QString>& env, const QString& key) {
  std::optional<QString> value = envValue(env, key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

const QString kRules = QStringLiteral(
    "Нижче стенограма наради, зроблена автоматичним розпізнаванням мовлення, тому в ній є "
    "помилки й повтори. Пиши українською і лише те, що є в тексті, нічого не вигадуй. Сумнівні "
    "імена й цифри позначай (?). Цифри подавай як сказані на нараді, без документа.");
// The leading space separates this text from kRules, which it is appended to without a separator;
// kTaskRule starts with one for the same reason.
const QString kStevFirmRule = QStringLiteral(" Назву фірми пиши лише СТЕПОВИР, облікову систему лише ERP.");
const QString kTaskRule = QStringLiteral(
    " Кожна задача: коротка назва з дієслова, що саме зробити, хто (якщо прозвучало), термін "
    "(якщо прозвучав, датою дд.мм.рррр). Нічого не вигадуй.");

}  // namespace

QString defaultRemoteHub() {
  return QStringLiteral(NORK_REMOTE_HUB "/api/");
}

// Trailing slashes go first so that the "/api" test can match: "host/api/" becomes "host/api",
// then "host". A base without that ending only loses its slashes.
QString hubSite(const QString& apiBase) {
  QString site = apiBase;
  while (site.endsWith(u'/')) site.chop(1);
  if (site.endsWith(QLatin1String("/api"))) site.chop(4);
  return site;
}

QString hubSite() {
  return hubSite(globals().hubBase);
}

QString stevFolder(const QString& home) {
  return home + "/Library/Mobile Documents/com~apple~CloudDocs/Протоколи нарад/Транскрибації";
}

Globals computeGlobals(const StartInput& in) {
  Globals g;
  g.home = nonEmptyEnvValue(in.env, "NORK_HOME").value_or(in.realHome);

  // The first source that names a workspace wins: NORK_WORKSPACE, then the saved default, then the
  // folder probe. Any id other than exactly "kalyn" takes the other branch of every isKalyn choice
  // below.
  if (auto ws = nonEmptyEnvValue(in.env, "NORK_WORKSPACE"))
    g.workspaceId = *ws;
  else if (in.savedWorkspace)
    g.workspaceId = *in.savedWorkspace;
  // The work-folder test looks at the account's home; NORK_HOME does not move it.
  else
    g.workspaceId = !in.realHome.isEmpty() && QFileInfo::exists(in.realHome + "/zur-hub") ? "stev" : "kalyn";

  g.isKalyn = g.workspaceId == QLatin1String("kalyn");
  g.dataRoot = g.home + (g.isKalyn ? "/whisper/kalyn" : "/whisper/vokalyte");
  g.folder = g.isKalyn ? g.dataRoot + "/Транскрибації" : stevFolder(g.home);
  g.claude = g.home + "/.local/bin/claude";
  g.hubSecret = g.isKalyn ? g.dataRoot + "/nork.secret" : g.home + "/zur-hub/companies/stev/nork.secret";
  // envValue, not nonEmptyEnvValue: a NORK_HUB that is set but empty still wins and leaves hubBase
  // empty. The saved remote hub is consulted only for the kalyn workspace.
  if (auto hub = envValue(in.env, "NORK_HUB"))
    g.hubBase = *hub;
  else if (!g.isKalyn)
    g.hubBase = QStringLiteral("http://127.0.0.1:8790/api/");
  else
    g.hubBase = in.savedRemoteHub.value_or(defaultRemoteHub());
  g.webName = g.isKalyn ? QStringLiteral("вебом Калин") : QStringLiteral("вебом stev");

  // Reads g.dataRoot at each call, so dataRoot must be set before the first use.
  const auto under = [&](const char* name) { return g.dataRoot + "/" + QString::fromUtf8(name); };
  g.syncFile = under("sync.json");
  g.metaFile = under("meta.tsv");
  g.workingFile = under("working.txt");
  g.failedFile = under("failed.txt");
  g.audioDir = under("audio");
  g.chatsDir = under("chats");
  g.notesDir = under("notes");
  g.manualDir = under("manual");
  g.libraryFile = under("library.json");
  g.marksDir = under("marks");
  g.tasksDir = under("tasks");
  g.srtDir = under("srt");
  g.contextDir = under("context");
  g.dismissDir = under("notproblems");
  g.suggestDir = under("suggest");
  g.trashDir = under("trash");
  g.quarantineFile = under("quarantine-days.txt");
  g.pushedFile = under("pushed.json");
  g.titlesFile = under("titles.json");
  g.seenFile = under("seen.txt");
  g.fullTitlesFile = under("full-titles.json");
  g.sectionsDir = under("sections");
  g.plansFile = under("plans.json");

  // Swaps the last part of the transcript folder's path for a sibling:
  // <home>/whisper/kalyn/Транскрибації gives <home>/whisper/kalyn/Вкладення.
  g.attachDir = g.folder.left(g.folder.lastIndexOf('/')) + "/Вкладення";
  g.looseTasks = g.folder + "/Без зустрічі.txt";
  g.clipDir = g.home + "/whisper/clipboard";

  // These three build on each other, so their order matters: rules includes firmRule, and
  // taskRules includes rules.
  g.firmRule = g.isKalyn ? QString() : kStevFirmRule;
  g.rules = kRules + g.firmRule;
  g.taskRules = g.rules + kTaskRule;
  return g;
}

std::optional<QString> homeProblem(const StartInput& in) {
  // The same choice of home as in computeGlobals; the two must stay alike, or the folder checked
  // here is not the one the paths are built on.
  const QString home = nonEmptyEnvValue(in.env, "NORK_HOME").value_or(in.realHome);
  if (home.isEmpty())
    return QStringLiteral(
        "Nork не може почати роботу: не задано домашньої папки (змінні HOME і NORK_HOME "
        "порожні). Задайте одну з них і запустіть Nork знову.");
  // A relative path is refused even when it names a real folder, since its meaning would change
  // with the working directory.
  if (!QDir::isAbsolutePath(home) || !QFileInfo(home).isDir())
    return QStringLiteral(
               "Nork не може почати роботу: домашньої папки «%1» немає або шлях до неї не повний. "
               "Задайте в HOME або NORK_HOME наявну папку і запустіть Nork знову.")
        .arg(home);
  return std::nullopt;
}

StartInput startInputFromSystem() {
  StartInput in;
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Empty values are copied too, which lets envValue tell a variable set to nothing from one that
  // is absent.
  for (const QString& key : env.keys()) in.env.insert(key, env.value(key));
  // Not QDir::homePath(), which makes an empty HOME the file system's root.
  const QString home = qEnvironmentVariable("HOME");
  in.realHome = home.isEmpty() ? QString() : QDir::cleanPath(home);
  in.savedWorkspace = settings::workspace.stored();
  in.savedRemoteHub = settings::kalynHub.stored();
  return in;
}

// The assignment takes no lock and overwrites the object that earlier globals() references point
// to, so it belongs before other threads start reading.
void installGlobals(Globals g) {
  installed() = std::move(g);
}

const Globals& globals() {
  return installed();
}

}  // namespace nork
