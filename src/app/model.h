#pragma once

// The one shared state of the application: navigation, the meeting list, the
// stores read at start, the state of the AI jobs and of the hub link, and the
// recorder and player it owns. Lives on the main thread; views observe
// `changed` and read the fields they show.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/globals.h"
#include "app/model_fields.h"
#include "app/model_records.h"
#include "app/neighbour_records.h"
#include "library/marks.h"
#include "tasks/meet_item.h"
#include "tasks/small_records.h"
#include "library/quarantine.h"
#include "app/published.h"
#include "hub/hub_records.h"
#include "hub/sync_records.h"
#include "library/library_file.h"
#include "library/library_records.h"
#include "recorder/recorder.h"
#include "ui/meeting/player.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

using TextSet = QSet<QString>;
using TextMap = QMap<QString, QString>;
using CountMap = QMap<QString, int>;
using DraftMap = QMap<QString, Draft>;
using ChatMap = QMap<QString, QList<ChatLine>>;
using IdeaMap = QMap<QString, QList<QStringList>>;  // per meeting, groups of item ids
using ResizeHook = std::function<void(bool widen)>;

#define NORK_FIELD_ID(name, ...) name,
#define NORK_NO_FIELD_ID(name, ...)
enum class ModelField { NORK_MODEL_FIELDS(NORK_FIELD_ID, NORK_NO_FIELD_ID, NORK_NO_FIELD_ID) };
#undef NORK_FIELD_ID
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
#define NORK_PUBLISHED(name, type, ...) Published<type, ModelField> name{this, ModelField::name, __VA_ARGS__};
#define NORK_PLAIN(name, type, ...) type name{__VA_ARGS__};
#define NORK_CONSTANT(name, type, ...) const type name{__VA_ARGS__};
  NORK_MODEL_FIELDS(NORK_PUBLISHED, NORK_PLAIN, NORK_CONSTANT)
#undef NORK_PUBLISHED
#undef NORK_PLAIN
#undef NORK_CONSTANT

  // Brings sideShown and the window width in line with the open side panel.
  void syncSide();

  // The meeting's placement, or the empty one; never adds an entry.
  Placement placement(const QString& transcript) const;
  // Writes lib to library.json; a failed write keeps the change in memory only.
  void saveLib();

  // <tasksDir>/<stem>.json
  static QString itemsFile(const QString& transcript);

  // Hub link state: markSynced and savePushed write their stores whole and
  // atomically (a failed write keeps the change in memory); pingHub keeps
  // hubOnline and hubSeen current and never fails.
  void markSynced(const QString& transcript, const SyncInfo& info);
  void saveSynced();
  void savePushed();
  QCoro::Task<void> pingHub();

  // Meeting items: the one way to read and write a meeting's items file.
  QList<MeetItem> itemsOf(const QString& transcript) const;
  void saveItems(const QString& transcript, const QList<MeetItem>& items);

  // --- Workspaces (model_workspaces.cpp) ---
  // The one-field name prompt: a message and the initial text in, the trimmed
  // answer out, nothing on cancel or an empty answer.
  using NamePrompt = std::function<std::optional<QString>(const QString& message, const QString& initial)>;
  NamePrompt namePrompt;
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

 Q_SIGNALS:
  void changed(nork::ModelField field);

 private:
  void announce(ModelField field) override;

  static TextMap loadTextMap(const QString& path);
  static QDateTime startOfMonth();
  static QString savedText(const char* key, const char* fallback);
  static TextMap savedTextMap(const char* key);
  static TextSet savedTextSet(const char* key);
  static void saveSetting(const QString& key, const QVariant& value);
};

}  // namespace nork
