#pragma once

// Hub task rows up for discussion and the weekly protocol.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <optional>

#include "tasks/protocol.h"

namespace nork {

// A hub task row up for discussion.
struct Discuss {
  qint64 row = 0;
  QString name;
  std::optional<QString> who;
  std::optional<QString> status;
  std::optional<QString> proof_need;
  std::optional<QString> fact_end;
  std::optional<QString> discuss;

  QJsonObject toJson() const;
  // None without an integer "row" and a text "name", or with an optional key
  // of another type.
  static std::optional<Discuss> fromJson(const QJsonValue& value);

  bool operator==(const Discuss&) const = default;
};

// The "tasks" of a "nork_discuss" reply; none when any element fails.
std::optional<QList<Discuss>> decodeDiscuss(const QByteArray& bytes);

// The Saturday of the week (Sunday to Saturday) of a "yyyy-MM-dd" day; of
// today's week when the day is absent or does not read. As "yyyy-MM-dd".
QString saturday(const std::optional<QString>& day, const QDate& today = QDate::currentDate());

// The Saturday after a finished row's fact_end, else this week's.
QString discussDay(const Discuss& d, const QDate& today = QDate::currentDate());

// The hub's web page of a task row: the base with "/api/" made "/", then
// "#task=<row>". None when that is no web address.
std::optional<QUrl> hubTaskURL(const QString& hubBase, qint64 row);

}  // namespace nork
