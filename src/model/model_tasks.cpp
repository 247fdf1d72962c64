// Task edits with their history and the task actions sent to the hub.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/json_decode.h"
#include "core/kinds.h"
#include "core/log.h"
#include "hub/hub_client.h"
#include "model/model.h"
#include "tasks/item_queries.h"
#include "tasks/parse_due.h"
#include "tasks/task_hub.h"
#include "tasks/task_states.h"

namespace nork {

namespace {

// Codes of the push's own failures, beside the transport's.
constexpr int kNotConfirmed = 3;
constexpr int kNoAssignee = 4;

// A failure that says the hub made nothing: an error answer, or no login.
bool surelyNotMade(const HubError& e) {
  return e.code() == HubError::Status || e.code() == HubError::NoLogin;
}

}  // namespace

void Model::updateItem(const QString& t, const QString& id, const std::optional<QString>& log, bool echo,
                       const std::function<void(MeetItem&)>& edit) {
  QList<MeetItem> list = itemsOf(t);
  const auto found = std::find_if(list.begin(), list.end(), [&](const MeetItem& m) { return m.id == id; });
  if (found == list.end()) return;
  const MeetItem before = *found;
  edit(*found);
  // After the edit, so the new line stands before any the edit added itself.
  if (log) {
    QStringList lines = found->history.value_or(QStringList{});
    lines.prepend(historyLine(*log));
    found->history = lines;
  }
  const MeetItem after = *found;
  ignoreFailure(saveItems(t, list), lcModel, "items file (importError shows it)");
  if (globals().isKalyn && echo) sendTaskEdit(before, after);
}

void Model::updateItem(const QString& t, const QString& id, const std::optional<QString>& log,
                       const std::function<void(MeetItem&)>& edit) {
  updateItem(t, id, log, true, edit);
}

void Model::setState(const QString& t, const QString& id, const QString& s) {
  updateItem(t, id, QStringLiteral("Статус: ") + stateTitle(s), true, [&](MeetItem& m) {
    m.status = s;
    m.done = s == state::done;
  });
  const auto now = item(t, id);
  if (!now || !now->hubRow) return;
  taskOutbox.sendStatus(*now->hubRow, s);
}

void Model::deleteTask(const QString& t, const MeetItem& doomed) {
  QString info = QStringLiteral("Її не можна буде відновити.");
  // The hub of this workspace keeps its copy.
  if (doomed.hubRow)
    info += QStringLiteral(" У вебі ") +
            (globals().isKalyn ? QStringLiteral("Калин") : QStringLiteral("stev")) +
            QStringLiteral(" задача лишиться.");
  const Alert question{QStringLiteral("Видалити задачу «") + doomed.title + QStringLiteral("»?"),
                       info,
                       {QStringLiteral("Видалити"), QStringLiteral("Скасувати")}};
  if (askAlert(question) != 0) return;

  QList<MeetItem> list = itemsOf(t);
  list.removeIf([&](const MeetItem& m) { return m.id == doomed.id; });
  ignoreFailure(saveItems(t, list), lcModel, "items file (importError shows it)");
  if (picked().contains(doomed.id)) picked.update([&](TextSet& set) { set.remove(doomed.id); });
  if (card() && card()->id == doomed.id) card.set(std::nullopt);
}

Done Model::addTask(const std::optional<QString>& t, const QString& title, const QString& detail,
                    const QString& who, const QString& due, const QString& s) {
  const QString meeting = t.value_or(globals().looseTasks);
  // Trimmed as remember() keeps the name, so " Мирдан" is the same person on
  // the board's filter and in the hub's owner test.
  MeetItem task(QString(kind::task), true, title, detail, who.trimmed(), due, QString(source::manual));
  task.done = s == state::done;
  task.status = s;
  QList<MeetItem> list = itemsOf(meeting);
  list.append(task);
  return saveItems(meeting, list);
}

namespace {

// Takes the item out of the set of pushes under way however the push ends.
struct PushClaim {
  QPointer<Model> model;
  QString id;
  ~PushClaim() {
    if (model) model->pushingTasks.remove(id);
  }
};

}  // namespace

QCoro::Task<void> Model::pushTask(QString t, MeetItem task, QString sub, QString end, QList<Person> people) {
  if (unclearWho(task)) throw HubError(kNoAssignee, QStringLiteral("Спершу поставте відповідального"));
  // The periodic sync and the task card may reach for one item at once, and a
  // list read before another push ended still shows it unlinked: a second
  // hub row would be the result either way.
  if (pushingTasks.contains(task.id))
    throw HubError(HubError::Transport, QStringLiteral("Задачу вже передають у веб"));
  if (const auto stored = item(t, task.id); stored && stored->hubRow) co_return;
  pushingTasks.insert(task.id);
  const PushClaim claim{this, task.id};
  QPointer<Model> self(this);

  const QJsonObject body = taskNewBody(task, sub, end, people, ownerName);
  // Kept with the item before the answer is known, so that a crash, a lost
  // answer or a reply without its row leaves the task held across a restart.
  const auto hold = [&](bool held) {
    if (self)
      updateItem(t, task.id, std::nullopt, false,
                 [&](MeetItem& m) { m.hubHeld = held ? std::optional(true) : std::nullopt; });
  };
  const bool wasHeld = task.hubHeld.value_or(false);
  hold(true);
  QByteArray reply;
  try {
    reply = co_await hub(QStringLiteral("nork_task_new"), body);
  } catch (const HubError& e) {
    if (surelyNotMade(e) && !wasHeld) hold(false);
    throw;
  }
  const auto root = parseJson(reply);
  const auto row = root && root->isObject() ? asInteger(root->toObject().value(QLatin1String("row")))
                                            : std::optional<qint64>{};
  if (!row) throw HubError(kNotConfirmed, QStringLiteral("Хаб не підтвердив задачу"));

  const QString sentState = task.state();
  if (sentState != state::fresh) {
    QJsonObject status;
    status.insert(QLatin1String("row"), *row);
    status.insert(QLatin1String("status"), sentState);
    try {
      co_await hub(QStringLiteral("nork_task_set"), status);
    } catch (const HubError& e) {
      qCDebug(lcTasks) << "state after a push not taken:" << e.text();
      if (self) self->taskOutbox.sendStatus(*row, sentState);  // sent again, the row held pending
    }
  }
  if (!self) co_return;

  updateItem(t, task.id,
             QStringLiteral("Закинуто в проєкт: ") + sub + QStringLiteral(", рядок ") + QString::number(*row),
             true, [&](MeetItem& m) {
               m.hubRow = *row;
               m.hubSub = sub;
               m.hubHeld.reset();
             });
  // What changed here while the hub was busy creating the row would otherwise
  // never reach it, and the next pull would put the old values back.
  const auto now = item(t, task.id);
  if (!now || !now->hubRow || *now->hubRow != *row) co_return;
  if (now->state() != sentState) taskOutbox.sendStatus(*row, now->state());
  if (globals().isKalyn) {
    MeetItem sent = task;
    sent.hubRow = row;
    sendTaskEdit(sent, *now);
  }
}

void Model::sendTaskEdit(const MeetItem& before, const MeetItem& after) {
  if (!after.hubRow) return;
  if (before.title == after.title && before.who == after.who && before.due == after.due) return;
  taskOutbox.sendEdit(*after.hubRow, taskEditFields(before, after, hubPeople, today()));
}

std::optional<QString> Model::iso(const QString& due) {
  return isoDue(due);
}

}  // namespace nork
