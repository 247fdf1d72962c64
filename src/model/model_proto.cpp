// The weekly protocol: loading a Saturday, its actions and saving its text.

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QPointer>

#include "core/json_decode.h"
#include "core/log.h"
#include "hub/hub_client.h"
#include "model/model.h"
#include "tasks/proto_text.h"

namespace nork {

namespace {

const QString loadFailed = QStringLiteral("Не вдалося взяти дані з вебу");

}  // namespace

QCoro::Task<void> Model::loadProto(QString day) {
  protoWant_ = day;
  co_await fetchProto(std::move(day));
}

QCoro::Task<void> Model::fetchProto(QString day) {
  QPointer<Model> self(this);
  const quint64 asked = ++protoAsked_;
  std::optional<ProtoData> read;
  try {
    QJsonObject body;
    body.insert(QStringLiteral("day"), day);
    const QByteArray reply = co_await hub(QStringLiteral("nork_protocol"), body);
    read = decodeProto(reply);
    if (!read) qCDebug(lcTasks) << "protocol of" << day << "does not read";
  } catch (const HubError& e) {
    qCDebug(lcTasks) << "protocol of" << day << "not loaded:" << e.text();
  }
  if (!self) co_return;
  // Loads overlap (a reload of the screen, the one after an action, a step to
  // another week): a late answer must not put back an older state or a week
  // the screen has left.
  if (asked < protoTaken_ || (!protoWant_.isEmpty() && day != protoWant_)) co_return;
  protoTaken_ = asked;
  if (!read) {
    protoError.set(loadFailed);
    co_return;
  }
  protoError.set(QString());
  proto.set(std::move(read));
  protoDay.set(day);
}

QCoro::Task<bool> Model::protoCall(QString action, QJsonObject body, QString day) {
  QPointer<Model> self(this);
  std::optional<QString> failed;
  try {
    co_await hub(action, body);
  } catch (const HubError& e) {
    failed = e.text();
  }
  if (!self) co_return false;
  co_await fetchProto(day);
  if (!self) co_return false;
  co_await pullDiscuss();
  if (!self) co_return false;
  // After the reload, which clears protoError when it succeeds.
  if (failed) protoError.set(QStringLiteral("Не вдалося: ") + *failed);
  co_return !failed;
}

QCoro::Task<bool> Model::saveProto(QString sat, QMap<qint64, QString> notes) {
  const std::optional<ProtoData>& held = proto();
  // Another week's rows would land in the wrong meeting.
  if (!held || !held->meeting || protoDay() != sat) co_return false;
  const ProtoRules rules(held, sat, today());
  const QString details = mergeProtocol(held->meeting->details, protocolText(rules, notes));
  QJsonObject body;
  body.insert(QStringLiteral("id"), held->meeting->id);
  body.insert(QStringLiteral("details"), details);
  const bool sent = co_await protoCall(QStringLiteral("nork_meeting"), body, sat);
  co_return sent;
}

QCoro::Task<bool> Model::protoGoal(QJsonObject task, QString day) {
  QPointer<Model> self(this);
  bool answered = false;
  std::optional<qint64> row;
  try {
    const QByteArray reply = co_await hub(QStringLiteral("nork_task_new"), task);
    answered = true;
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (doc.isObject()) row = asInteger(doc.object().value(QStringLiteral("row")));
  } catch (const HubError& e) {
    qCDebug(lcTasks) << "goal not made:" << e.text();
  }
  if (!self) co_return false;
  if (!row) {
    // An answer without its row may still stand for a task made on the hub.
    if (answered) co_await fetchProto(day);
    if (!self) co_return false;
    protoError.set(QStringLiteral("Ціль не поставлено"));
    co_return false;
  }
  QJsonObject mark;
  mark.insert(QStringLiteral("row"), *row);
  mark.insert(QStringLiteral("ongoing"), 1);
  co_await protoCall(QStringLiteral("nork_task_set"), mark, day);
  co_return true;
}

}  // namespace nork
