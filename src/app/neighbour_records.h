#pragma once

// Least forms of records that other subsystems define and fill in; the shared
// state only holds them here. Each owner replaces its record with the full one.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "library/json_codec.h"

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
};

// The weekly protocol as the hub sends it.
struct ProtoData {};

// A proposed task joined from several.
struct JoinDraft {
  QString id = newId();
  QString t;  // the meeting's transcript
  QStringList ids;
  QString title;
  QString detail;
  QString who;
  QString due;
};

}  // namespace nork
