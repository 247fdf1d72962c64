#pragma once

// The weekly protocol of one Saturday as the hub sends it ("nork_protocol").
// Decoding is all or nothing: one broken required key anywhere, or an
// optional key of another type, rejects the whole reply.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace nork {

// One hub task row.
struct PTask {
  qint64 row = 0;
  QString name;
  std::optional<QString> sub;
  std::optional<QString> status;
  QString accepted;  // "ok", "no", anything else undecided
  QString proof_need;
  QString discuss;
  QString fact_end;
  QString plan_end;
  QString ongoing;
  QString reject_reason;
  std::optional<qint64> uid;
  QString who;
  QString grp;
  qint64 subs = 0;

  bool done() const { return status == QStringLiteral("done"); }

  QJsonObject toJson() const;
  static std::optional<PTask> fromJson(const QJsonValue& value);
  bool operator==(const PTask&) const = default;
};

struct PUser {
  qint64 id = 0;
  QString name;
  std::optional<QString> side;

  QJsonObject toJson() const;
  static std::optional<PUser> fromJson(const QJsonValue& value);
  bool operator==(const PUser&) const = default;
};

// The Saturday's hub meeting.
struct PMeet {
  qint64 id = 0;
  std::optional<QString> title;
  std::optional<QString> t_from;
  QString details;

  QJsonObject toJson() const;
  static std::optional<PMeet> fromJson(const QJsonValue& value);
  bool operator==(const PMeet&) const = default;
};

struct ProtoData {
  QList<PTask> tasks;
  std::optional<PMeet> meeting;
  QStringList groups;
  QList<PUser> users;

  QJsonObject toJson() const;
  static std::optional<ProtoData> fromJson(const QJsonValue& value);
  bool operator==(const ProtoData&) const = default;
};

// The reply body of "nork_protocol"; none when it is not one whole protocol.
std::optional<ProtoData> decodeProto(const QByteArray& bytes);

}  // namespace nork
