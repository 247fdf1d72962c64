#pragma once

// The records that link local meetings to the hub and the planned meetings kept
// on this computer: sync.json, pushed.json and plans.json.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/meeting_id.h"

namespace nork {

// A meeting's link to its hub record.
struct SyncInfo {
  qint64 id = 0;  // the hub meeting id
  QString title;
  QString day;   // "yyyy-MM-dd", may be empty
  QDateTime at;  // the last push or pull
  std::optional<QString> kind;
  std::optional<QString> updated;  // the hub's change stamp, never parsed
  std::optional<QString> audio;    // the audio file's name on the hub

  bool operator==(const SyncInfo&) const = default;
  QJsonObject toJson() const;
  static std::optional<SyncInfo> fromJson(const QJsonValue& v);
};

// By transcript file name, ".txt" included.
using SyncMap = QMap<TranscriptName, SyncInfo>;

// The `at` of a link to a hub meeting that our texts have not reached yet
// (its first push failed after the hub made it): the reference date, so the
// meeting counts as changed until a push gets through.
QDateTime unpushedAt();
bool neverPushed(const SyncInfo& link);

// Per meeting stem, the texts the hub returned for the last push.
using PushedMap = QMap<MeetingStem, QMap<QString, QString>>;

struct PlanMeet {
  QString id;
  QString day;
  QString time;  // "HH:mm"
  QString title;
  QString note;  // may be empty; written all the same

  bool operator==(const PlanMeet&) const = default;
  QJsonObject toJson() const;
  static std::optional<PlanMeet> fromJson(const QJsonValue& v);
};

std::optional<SyncMap> decodeSyncMap(const QByteArray& bytes);
QByteArray encodeSyncMap(const SyncMap& map);

std::optional<PushedMap> decodePushed(const QByteArray& bytes);
QByteArray encodePushed(const PushedMap& map);

std::optional<QList<PlanMeet>> decodePlans(const QByteArray& bytes);
QByteArray encodePlans(const QList<PlanMeet>& plans);

// Read whole at start; a missing or undecodable file gives the empty value and
// stays on disk as it is. Links are taken one by one: a bad entry is skipped.
SyncMap loadSyncMap(const QString& path);
PushedMap loadPushed(const QString& path);
QList<PlanMeet> loadPlans(const QString& path);

}  // namespace nork
