// The pulls of task states and discussion rows from the hub, and the days and
// links of the discussion rows.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>

#include "core/json_decode.h"
#include "core/log.h"
#include "hub/hub_client.h"
#include "model/model.h"
#include "tasks/discuss.h"
#include "tasks/item_queries.h"
#include "tasks/task_hub.h"

namespace nork {

namespace {

struct Flag {
  QPointer<Model> model;
  bool* flag;
  ~Flag() {
    if (model) *flag = false;
  }
};

// The "tasks" of a reply when it is an array of objects only.
std::optional<QList<QJsonObject>> taskRecords(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root || !root->isObject()) return std::nullopt;
  const QJsonValue tasks = root->toObject().value(QLatin1String("tasks"));
  if (!tasks.isArray()) return std::nullopt;
  QList<QJsonObject> out;
  for (const QJsonValue& v : tasks.toArray()) {
    if (!v.isObject()) return std::nullopt;
    out.append(v.toObject());
  }
  return out;
}

}  // namespace

QCoro::Task<void> Model::pullTaskStates() {
  // Two pulls that see one difference would both write it, with two history lines.
  if (pullingStates_) co_return;
  pullingStates_ = true;
  const Flag running{this, &pullingStates_};
  QPointer<Model> self(this);

  QList<ItemAt> linked;
  QJsonArray rows;
  for (ItemAt& pair : allItems(items())) {
    if (!pair.item.hubRow) continue;
    rows.append(*pair.item.hubRow);
    linked.append(std::move(pair));
  }
  if (linked.isEmpty()) co_return;

  QJsonObject body;
  body.insert(QLatin1String("rows"), rows);
  const quint64 asked = taskOutbox.stamp();
  QByteArray reply;
  try {
    reply = co_await hub(QStringLiteral("nork_task_states"), body);
  } catch (const HubError& e) {
    qCDebug(lcTasks) << "task states not pulled:" << e.text();
    co_return;
  }
  if (!self) co_return;
  const auto records = taskRecords(reply);
  if (!records) {
    qCDebug(lcTasks) << "task states: the reply does not read";
    co_return;
  }

  const bool remote = globals().isKalyn;
  const QDate day = today();
  for (const QJsonObject& record : *records) {
    const auto row = pulledRow(record);
    if (!row) continue;
    const auto pair =
        std::find_if(linked.cbegin(), linked.cend(), [&](const ItemAt& p) { return p.item.hubRow == *row; });
    if (pair == linked.cend()) continue;
    // The hub has not seen the local change yet, or answered before it did.
    if (taskOutbox.pending(*row) || taskOutbox.changedSince(*row, asked)) continue;
    for (const PulledChange& change : pulledChanges(record, pair->item, remote, day))
      updateItem(pair->t, pair->item.id, change.log, false, change.apply);
  }
}

QCoro::Task<void> Model::pullDiscuss() {
  QPointer<Model> self(this);
  // The protocol pulls after its own actions too; an answer older than one
  // already taken is dropped.
  const quint64 asked = ++discussAsked_;
  QByteArray reply;
  try {
    const QJsonObject body;
    reply = co_await hub(QStringLiteral("nork_discuss"), body);
  } catch (const HubError& e) {
    qCDebug(lcTasks) << "discussion rows not pulled:" << e.text();
    co_return;
  }
  if (!self || asked < discussTaken_) co_return;
  const auto list = decodeDiscuss(reply);
  if (!list) {
    qCDebug(lcTasks) << "discussion rows: the reply does not read";
    co_return;
  }
  discussTaken_ = asked;
  if (*list != discuss()) discuss.set(*list);
}

QString Model::saturday(const std::optional<QString>& day) const {
  return nork::saturday(day, today());
}

QString Model::discussDay(const Discuss& d) const {
  return nork::discussDay(d, today());
}

std::optional<QUrl> Model::hubTaskURL(qint64 row) const {
  return nork::hubTaskURL(globals().hubBase, row);
}

}  // namespace nork
