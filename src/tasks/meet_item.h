#pragma once

// A task, an important point or a question of a meeting, as kept in the
// meeting's items file.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json_codec.h"
#include "core/kinds.h"

namespace nork {

struct MeetItem {
  MeetItem() = default;
  // The fields without a default; id is a new one, the optional fields are
  // absent and can be set afterwards.
  MeetItem(QString kind, bool formed, QString title, QString detail, QString who = QString(),
           QString due = QString(), QString source = QString(nork::source::mark));

  QString id = newId();
  QString kind;             // "task", "important" or "question"
  std::optional<double> t;  // second of the recording
  bool formed = false;      // false: the AI found nothing at this mark
  QString title;
  QString detail;
  QString who;
  QString due;                                   // normally "dd.MM.yyyy", read back with parseDue
  QString source = QString(nork::source::mark);  // one of the words of source::
  std::optional<bool> done;                      // older flag, read only when status is absent
  std::optional<QString> status;
  std::optional<QStringList> comments;  // oldest first
  std::optional<QStringList> history;   // newest first
  std::optional<qint64> hubRow;
  std::optional<QString> hubSub;
  // True while a hand-over may have made the hub's row though no usable
  // answer came: no one sends it again unasked.
  std::optional<bool> hubHeld;
  std::optional<QString> problem;
  std::optional<QStringList> also;
  std::optional<QStringList> merged;

  // status when present, else "done" when done is true, else "new".
  QString state() const;
  // Whether problem or one of also names this problem title (spaces, tabs and
  // letter case aside).
  bool solves(const QString& problemTitle) const;

  QJsonObject toJson() const;
  // Strict: a missing required key or a wrong type gives none.
  static std::optional<MeetItem> fromJson(const QJsonValue& v);

  bool operator==(const MeetItem&) const = default;
};

// The items file's content: a compact JSON array, absent fields left out.
QByteArray encodeItems(const QList<MeetItem>& items);
// None when the bytes are not a JSON array of items in every detail.
std::optional<QList<MeetItem>> decodeItems(const QByteArray& bytes);

}  // namespace nork
