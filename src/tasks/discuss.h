#pragma once

// Hub task rows up for discussion and the weekly protocol.

#include <QString>
#include <QtGlobal>
#include <optional>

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

}  // namespace nork
