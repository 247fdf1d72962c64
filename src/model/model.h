#pragma once

// The one shared state of the application: navigation, the meeting list, the
// stores read at start, the state of the AI jobs and of the hub link, and the
// recorder and player it owns. Lives on the main thread; views observe
// `changed` and read the fields they show.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ai/auto_jobs.h"
#include "ai/chat_line.h"
#include "ai/join_draft.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/published.h"
#include "core/result.h"
#include "core/settings.h"
#include "hub/hub_records.h"
#include "hub/sync_records.h"
#include "library/attachments.h"
#include "library/import_names.h"
#include "library/library_file.h"
#include "library/library_records.h"
#include "library/marks.h"
#include "library/quarantine.h"
#include "meeting/player.h"
#include "model/meeting_tab.h"
#include "model/model_fields.h"
#include "model/model_records.h"
#include "model/reload_jobs.h"
#include "model/search.h"
#include "recorder/recorder.h"
#include "tasks/discuss.h"
#include "tasks/meet_item.h"
#include "tasks/task_outbox.h"

namespace QCoro {
template <typename T>
class Task;
}
template <typename T>
class QFuture;
class QUrl;

namespace nork {

using CountMap = QMap<TranscriptPath, int>;
using DraftMap = QMap<QString, Draft>;
using ChatMap = QMap<TranscriptPath, QList<ChatLine>>;
// Stores keyed by the transcript's file name, and the busy marks of jobs keyed by its path.
using NameMap = QMap<TranscriptName, QString>;
using NameSet = QSet<TranscriptName>;
using PathMap = QMap<TranscriptPath, QString>;
using PathSet = QSet<TranscriptPath>;
using IdeaMap = QMap<QString, QList<QStringList>>;  // per meeting, groups of item ids
using ResizeHook = std::function<void(bool widen)>;

#define NORK_NO_FIELD_ID(name, ...)
enum class ModelField { NORK_MODEL_FIELDS(NORK_FIELD_ID, NORK_NO_FIELD_ID, NORK_NO_FIELD_ID) };
#undef NORK_NO_FIELD_ID

class Model : public QObject, private Announcer<ModelField> {
  Q_OBJECT
 public:
  // Reads the stores and saved view settings; writes nothing, starts nothing.
  Model();
  // Releases what it holds and nothing else: a running recording is not stopped.
  ~Model() override;

  // Published fields: `m.selected()` reads, `m.selected.set(x)` and
  // `m.flipped.update([](TextSet& s) { ... })` change and announce.
#define NORK_PUBLISHED(name, type, ...) NORK_PUBLISHED_FIELD(ModelField, name, type, __VA_ARGS__)
#define NORK_PLAIN(name, type, ...) type name{__VA_ARGS__};
#define NORK_CONSTANT(name, type, ...) const type name{__VA_ARGS__};
  NORK_MODEL_FIELDS(NORK_PUBLISHED, NORK_PLAIN, NORK_CONSTANT)
#undef NORK_PUBLISHED
#undef NORK_PLAIN
#undef NORK_CONSTANT

  // Brings sideShown and the window width in line with the open side panel.
  void syncSide();

  // The meeting's placement, or the empty one; never adds an entry.
  Placement placement(const TranscriptPath& transcript) const;
  // Writes lib to library.json; a failed write keeps the change in memory only.
  void saveLib();
  // Every store's save ends here: a failure shows in importError, with the
  // file's name, and the change stays in memory where the model holds it.
  void reportSave(const Done& saved);

  // <tasksDir>/<stem>.json
  static QString itemsFile(const TranscriptPath& transcript);

  // Hub link state: markSynced and savePushed write their stores whole and
  // atomically (a failed write keeps the change in memory); pingHub keeps
  // hubOnline and hubSeen current and never fails.
  void markSynced(const TranscriptPath& transcript, const SyncInfo& info);
  void saveSynced();
  void savePushed();
  QCoro::Task<void> pingHub();

  // One meeting to the hub or from it. Both end silently at the first failure
  // and leave the rest for a later cycle; neither blocks on the network.
  QCoro::Task<void> pushMeeting(TranscriptPath transcript);
  QCoro::Task<void> pullMeeting(Meeting meeting, TranscriptName name);
  // The local transcript file name of a hub meeting; always one safe name.
  TranscriptName fileFor(const Meeting& meeting) const;
  // The hub's audio of a meeting that has none of its own, fetched for the
  // player while the meeting stays on screen (remote hub only).
  QCoro::Task<void> listen(TranscriptPath transcript);
  static QString heardFile(const QString& audioName);
  static void clearHeard();
  // The shared player's load; unset, a fetched file is not handed on.
  std::function<void(const QString& file)> loadPlayer;

  // The automatic sync (model_sync.cpp). refreshSync takes the links' titles,
  // kinds and days from the hub where nothing syncs on its own; autoSync is
  // the two-way cycle of the remote hub, one at a time. Neither fails.
  QCoro::Task<void> refreshSync();
  QCoro::Task<void> autoSync();
  // A file of the linked meeting was modified since the link was last taken.
  bool hasChanges(const TranscriptPath& transcript, const SyncInfo& link) const;
  // Hub meetings already said to be left out of the pulls for a key that names no file.
  QSet<qint64> unpullableTold;
  // Planned meetings: on the remote hub at once, else kept in plans.json.
  QCoro::Task<void> planMeeting(QString day, QString time, QString title, QString note);
  void savePlans();
  void deletePlan(const QString& id);

  // Meeting items: the one way to read and write a meeting's items file. A
  // failed save is also shown in importError; tick counts every save.
  QList<MeetItem> itemsOf(const TranscriptPath& transcript) const;
  Done saveItems(const TranscriptPath& transcript, const QList<MeetItem>& items);
  // The main window shows the task list of the meeting (none: of all meetings),
  // with no assignee filter, the sync sheet closed and the calendar left.
  void openTasks(const std::optional<TranscriptPath>& transcript);

  // --- Workspaces (model_workspaces.cpp) ---
  // Asks the application to quit; its quit guard decides.
  std::function<void()> quitApp;
  // The program a switch starts anew; empty means this program.
  QString relaunchTarget;
  // The user's name for the workspace, else the table's, else "".
  QString wsName(const QString& id) const;
  // Asks for a new name; cancel or a blank answer changes nothing.
  void renameWorkspace(const QString& id);
  // Saves `id` as the workspace and relaunches, unless a recording runs or the
  // user keeps the AI work going; a refusal lands in importError.
  void switchTo(const QString& id);
  // --- end of workspaces ---

  // ---- Library organisation, people, titles and day groups ----
  // (model_library.cpp, model_people.cpp, model_titles.cpp, model_days.cpp)
  // Names are asked through askName; every library change ends in saveLib().

  // The open task-split issues of a meeting; issues() unless a test sets another.
  std::function<int(const TranscriptPath& transcript)> issueCounter = [this](const TranscriptPath& t) {
    return issues(t);
  };
  // Today's date for the day groups; tests pin it.
  std::function<QDate()> today = [] { return QDate::currentDate(); };

  // Folders. `fileInto` is a meeting's transcript file name to file into the new folder.
  void newFolder(const std::optional<QString>& fileInto = std::nullopt);
  void renameFolder(const Folder& folder);
  void deleteFolder(const Folder& folder);
  // Files the meeting (by transcript file name) into the folder, or out of every folder.
  void put(const QString& key, const std::optional<QString>& folderId);
  void toggleFolder(const TranscriptPath& transcript, const QString& folderId);
  // Tags, kinds and links.
  void toggleTag(const TranscriptPath& transcript, const QString& tagId);
  void deleteTag(const Tag& tag);
  QStringList allKinds() const;
  void setKind(const TranscriptPath& transcript, const QString& kind);
  void toggleLinked(const TranscriptPath& transcript, const QString& other);
  // The meeting list as the open folder and open tags filter it.
  QStringList visible();
  bool unsplit(const TranscriptPath& transcript);
  // Fold state of a block of the interface; toggleFold flips a key in `flipped`.
  bool isOpen(const QString& key, bool byDefault) const;
  void toggleFold(const QString& key);

  // People of a meeting, known people and groups. toggleGroupOn puts a group's
  // members on a meeting or takes them off.
  QStringList participants(const TranscriptPath& transcript) const;
  void togglePerson(const TranscriptPath& transcript, const QString& name);
  void addPerson(const TranscriptPath& transcript);
  void remember(const QString& name);
  // Asks for a person's name through askName and makes it fit for the files
  // (personName); a refused name is explained and the prompt comes back with
  // what was typed, until a fitting name or a cancel.
  static std::optional<QString> askPerson(const QString& message, const QString& value = QString());
  QStringList knownPeople() const;
  QStringList groupNames() const;
  QStringList members(const QString& group) const;
  bool groupOn(const TranscriptPath& transcript, const QString& group) const;
  void toggleGroupOn(const TranscriptPath& transcript, const QString& group);
  void newGroup(const TranscriptPath& transcript);
  void toggleMember(const QString& group, const QString& name);
  void deleteGroup(const QString& group);
  // Speakers of the speaker-labelled text; setSpeaker renames the run of turns
  // of one speaker that starts at `turn`.
  void renameSpeaker(const TranscriptPath& transcript, const QString& from, const QString& to);
  void setSpeaker(const TranscriptPath& transcript, int turn, const QString& name);

  // Titles.
  QString name(const TranscriptPath& transcript) const;
  void rename(const TranscriptPath& transcript);
  void setFullTitle(const TranscriptPath& transcript, const QString& text);
  QString pdfFile(const TranscriptPath& transcript) const;
  QString meetKind(const TranscriptPath& transcript) const;

  // Day groups and opening a meeting.
  QString dayKey(const TranscriptPath& transcript) const;
  void showDay(const TranscriptPath& transcript);
  void open(const TranscriptPath& transcript);

  // ---- Pending audio, the meeting-list reload and removal ------------------
  // Bodies in model_pending.cpp, model_reload.cpp and model_remove.cpp.

  // The rows shown as pending: importing, then the stem in work when no row has it.
  QList<Importing> pending() const;
  // Whether the meeting is still awaited: not listed, and a pending row has its stem.
  bool isPending(const TranscriptPath& transcript) const;
  // Lists a recording that has just stopped as pending and opens it; its stem and
  // audio file name come with its stop, since a newer recording may run.
  void trackRecording(const MeetingStem& stem, const QString& name);
  // The meeting's audio files in the audio folder.
  QStringList audioFiles(const TranscriptPath& transcript) const;
  // Those of them whose recognition failed.
  QStringList failedAudio(const TranscriptPath& transcript) const;
  // Hands the meeting's failed audio back to the transcriber.
  void retryAudio(const TranscriptPath& transcript);

  // Brings the meeting list, the quarantine listing, the pending rows and the
  // selection up to date with the disk and starts the AI jobs a meeting lacks.
  void reload();

  // Each asks first; failures end in an alert or in importError.
  void removeAudio(const TranscriptPath& transcript);
  void remove(const TranscriptPath& transcript);
  void removeShared(const TranscriptPath& transcript);
  void restore(const QString& box);

  // The AI jobs; none started while unset.
  AutoJobs* autoJobs = nullptr;
  ReloadChecks reloadChecks;
  // ---- end of pending audio, reload and removal ----------------------------

  // ---- Import of audio, video and documents (model_import.cpp) -----------
  // Asks for files and imports the chosen ones; cancel does nothing.
  void chooseFiles();
  // Clears importError and starts one import per local file, in order; other
  // links are skipped. Returns at once.
  void importFiles(const QList<QUrl>& urls);
  // A document becomes a transcript, audio or video an audio file for the
  // transcriber. Reports only through importing, importError and the selection.
  QCoro::Task<void> importFile(QUrl url);
  // Stems and bases held by the imports running now, so that two at once
  // never take the same name.
  ImportClaims importClaims;
  // ---- end of import ---------------------------------------------------------

  // ---- Attachments and search (model_attachments.cpp, model_search.cpp) ----
  // Attachments of a meeting or of one of its tasks; failures land in
  // importError, the last one of a call staying.
  QList<Attachment> attachments(const TranscriptPath& transcript) const;
  // Writes the index (an undecodable one is copied aside first) and counts a change in tick.
  void saveAttachments(const TranscriptPath& transcript, const QList<Attachment>& list);
  // Adds files and http(s) links in order. Files are copied off the main
  // thread; the index changes on the main thread when the copies are done,
  // which is when the returned future finishes.
  QFuture<void> attach(const TranscriptPath& transcript, const QList<QUrl>& urls,
                       const std::optional<QString>& task = std::nullopt);
  // The recording second for an attachment added now, while this meeting is recorded.
  std::optional<double> liveAt(const TranscriptPath& transcript) const;
  void chooseAttachments(const TranscriptPath& transcript, const std::optional<QString>& task = std::nullopt);
  void addLink(const TranscriptPath& transcript, const std::optional<QString>& task = std::nullopt);
  // A link goes to the browser; a file to the viewer, with the other files of
  // the meeting (or of the same task) to page through.
  void openAttachment(const TranscriptPath& transcript, const Attachment& attachment, bool live);
  // A file goes to the user's Trash; the entry leaves the index.
  void removeAttachment(const TranscriptPath& transcript, const Attachment& attachment);

  // The whole library searched for every word of the query, in the order of
  // the walk: loose tasks, then the meetings as listed. Reads every file
  // afresh, the meetings side by side on a pool of their own. search waits for
  // the walk; searchLater takes the same snapshot here and returns at once, so
  // the window stays responsive while the files are read. A newer searchLater
  // cancels the one before it: that future ends without a result.
  QList<Hit> search(const QString& query) const;
  QFuture<QList<Hit>> searchLater(const QString& query) const;
  // ---- end of attachments and search ----

  // ---- Task edits and the hub (model_tasks.cpp) ----------------------------
  // The one way to change one item: the first item of t with this id gets the
  // edit, a history line in front when log is given, and the file is saved;
  // in the remote workspace, with echo on, a changed title, assignee or due of
  // a linked task follows to the hub. An id not in the file changes nothing.
  void updateItem(const TranscriptPath& t, const QString& id, const std::optional<QString>& log, bool echo,
                  const std::function<void(MeetItem&)>& edit);
  void updateItem(const TranscriptPath& t, const QString& id, const std::optional<QString>& log,
                  const std::function<void(MeetItem&)>& edit);
  // Local at once; a linked task's state follows to the hub in the background.
  void setState(const TranscriptPath& t, const QString& id, const QString& s);
  // Asks first; the hub's copy of a handed-over task stays.
  void deleteTask(const TranscriptPath& t, const MeetItem& item);
  // A hand-made task at the end of the meeting's list (the loose tasks without
  // t), its assignee trimmed; a failed write says why (importError shows it too).
  Done addTask(const std::optional<QString>& t, const QString& title, const QString& detail,
               const QString& who, const QString& due, const QString& state);
  // Files the item as a hub task row and links it. Throws HubError with the
  // user's text; an item that is already linked, in its file, returns at once.
  QCoro::Task<void> pushTask(QString t, MeetItem item, QString sub, QString end, QList<Person> people);
  // The changed title, assignee and due of a linked task, to the hub in the background.
  void sendTaskEdit(const MeetItem& before, const MeetItem& after);
  // The due text as "yyyy-MM-dd", none when parseDue reads no day.
  static std::optional<QString> iso(const QString& due);
  // Takes over the hub's task states (and, in the remote workspace, titles,
  // assignees and dues) into the linked items, leaving alone the rows whose
  // local change has not reached the hub. Never fails; one pull at a time.
  QCoro::Task<void> pullTaskStates();
  // Replaces discuss with the hub's rows up for discussion when they differ.
  QCoro::Task<void> pullDiscuss();
  // "yyyy-MM-dd" of the Saturday of the day's week (Sunday to Saturday); this
  // week's for a day that is absent or does not read.
  QString saturday(const std::optional<QString>& day) const;
  QString discussDay(const Discuss& d) const;
  std::optional<QUrl> hubTaskURL(qint64 row) const;

  // Linked-task changes on their way to the hub; a pull respects what is pending.
  TaskOutbox taskOutbox{[this](const QString& text) { importError.set(text); }};
  // Items whose push is under way, whoever started it.
  TextSet pushingTasks;
  // ---- end of task edits and the hub ----

  // ---- Weekly protocol (model_proto.cpp) ----------------------------------
  // Reads the protocol of a day ("yyyy-MM-dd") into proto and its day into
  // protoDay; a failure keeps both and sets protoError. An answer older than
  // one already taken, or for a day other than the one last asked for here,
  // changes nothing. Never throws.
  QCoro::Task<void> loadProto(QString day);
  // Sends a protocol action, then reloads the day and pulls the discussion
  // rows whatever became of it; a failed action's text lands in protoError
  // after the reload. True when the action itself went through.
  QCoro::Task<bool> protoCall(QString action, QJsonObject body, QString day);
  // Writes the protocol of `sat` (comments by task row) in front of the
  // Saturday meeting's details, an earlier protocol there replaced. Nothing is
  // sent without a meeting or while the protocol held is of another day.
  // True when the hub took it.
  QCoro::Task<bool> saveProto(QString sat, QMap<qint64, QString> notes);
  // Sets a goal: the task goes straight to the hub, since its standing mark
  // needs the row the hub answers, and the mark then goes through protoCall.
  // When the task is not made as asked, protoError reads "Ціль не поставлено"
  // (after a reload, should the hub hold a task after all). True when the
  // task was made.
  QCoro::Task<bool> protoGoal(QJsonObject task, QString day);
  // ---- end of weekly protocol ----

  // ---- Problems, duties and the task-split issues (model_issues.cpp) ----
  // What the meeting still lacks: bad tasks, problems without a task, unnamed
  // speakers and vague duties, counted for a short while from issueCache.
  int issues(const TranscriptPath& t);
  // Open formed tasks with a vague assignee or an unreadable due.
  QList<MeetItem> badTasks(const TranscriptPath& t) const;
  // Tasks of the meeting that solve the problem; problems no task solves.
  QList<MeetItem> tasksFor(const TranscriptPath& t, const QString& title) const;
  QStringList orphanProblems(const TranscriptPath& t) const;
  // Dismisses (on) or restores one problem title.
  void setDismissed(const TranscriptPath& t, const QString& title, bool on);
  // Replaces one problem chunk's text (the nth of the chunks with that text),
  // adds a problem (old empty) or deletes one (text absent or blank), and moves
  // the links of its tasks along once a file has really changed.
  void saveProblem(const TranscriptPath& t, const QString& old, const std::optional<QString>& text,
                   int nth = 0);
  // Writes a person and a due into the duty listed as `raw` at `line`;
  // refuses when that line has changed since. Absent keeps, empty clears.
  // A person's line breaks become blanks and its "*" go.
  Done setDuty(const TranscriptPath& t, int line, const QString& raw, const std::optional<QString>& who,
               const std::optional<QString>& due);
  // Remembers the name and puts the person on the meeting when missing.
  void joinMeeting(const TranscriptPath& t, const QString& name);
  // The clock of the issue counts; tests pin it.
  std::function<QDateTime()> issueClock = [] { return QDateTime::currentDateTime(); };
  // Hands a task relinked by saveProblem (before, after) on to the hub in the
  // workspace that sends task edits; unset sends nothing.
  std::function<void(const MeetItem& before, const MeetItem& after)> echoTaskEdit =
      [this](const MeetItem& before, const MeetItem& after) { sendTaskEdit(before, after); };
  // ---- end of problems, duties and issues ----

 Q_SIGNALS:
  void changed(nork::ModelField field);

 private:
  void announce(ModelField field) override;

  bool pullingStates_ = false;
  quint64 discussAsked_ = 0;
  quint64 discussTaken_ = 0;
  quint64 protoAsked_ = 0;
  quint64 protoTaken_ = 0;
  QString protoWant_;
  QCoro::Task<void> fetchProto(QString day);

  static TextMap loadTextMap(const QString& path);
  static QDateTime startOfMonth();
};

}  // namespace nork
