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
#include "tasks/small_records.h"
#include "library/quarantine.h"
#include "app/published.h"
#include "hub/sync_records.h"
#include "library/library_file.h"
#include "library/library_records.h"
#include "recorder/recorder.h"
#include "ui/meeting/player.h"
#include "ai/auto_jobs.h"
#include "library/reload_jobs.h"
#include "ui/kit/confirm.h"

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

  // ---- Pending audio, the meeting-list reload and removal ------------------
  // Bodies in model_pending.cpp, model_reload.cpp and model_remove.cpp.

  // The rows shown as pending: importing, then the stem in work when no row has it.
  QList<Importing> pending() const;
  // Whether the meeting is still awaited: not listed, and a pending row has its stem.
  bool isPending(const QString& transcript) const;
  // Lists the recording that has just stopped as pending and opens it.
  void trackRecording();
  // The meeting's audio files in the audio folder.
  QStringList audioFiles(const QString& transcript) const;
  // Those of them whose recognition failed.
  QStringList failedAudio(const QString& transcript) const;
  // Hands the meeting's failed audio back to the transcriber.
  void retryAudio(const QString& transcript);

  // Brings the meeting list, the quarantine listing, the pending rows and the
  // selection up to date with the disk and starts the AI jobs a meeting lacks.
  void reload();

  // Each asks first; failures end in an alert or in importError.
  void removeAudio(const QString& transcript);
  void remove(const QString& transcript);
  void removeShared(const QString& transcript);
  void restore(const QString& box);

  // Seams to neighbours, set by the application. Unset ones are skipped, but
  // for nameOf (the stem then) and dialogs (message boxes then).
  std::function<void(const QString& transcript)> openMeeting;  // shows a meeting
  std::function<void(const QString& transcript)> showDayOf;    // opens its day group
  std::function<QString(const QString& transcript)> nameOf;    // its display name
  std::function<QString(const QString& transcript)> pdfFileOf;  // its exported report
  // Deletes the hub's meeting; `done` gets none on success, else the failure's
  // text. Must call `done` exactly once, later, on the main thread.
  using HubDone = std::function<void(std::optional<QString> failure)>;
  std::function<void(qint64 hubId, HubDone done)> deleteOnHub;
  AutoJobs* autoJobs = nullptr;
  Dialogs* dialogs = nullptr;
  ReloadChecks reloadChecks;
  // ---- end of pending audio, reload and removal ----------------------------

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
