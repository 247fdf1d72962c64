/*
 * Queues changes per hub row and sends them one request at a time. sendStatus and sendEdit record
 * the change, stamp the row and call drain, which takes one body out of the queue and passes it to
 * send. When the request ends, send either drains on or puts the change back and starts a timer
 * that drains later. A row stays in rows_ until drain finds nothing left, and this presence is
 * what pending reports.
 */
#include "tasks/task_outbox.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include "core/log.h"
#include "hub/hub_client.h"

namespace nork {

namespace {

// A change the hub itself keeps refusing would hold its row pending for ever
// and shut out the hub's own later changes; after this many it is dropped.
constexpr int kMostRefusals = 3;

const QString setAction = QStringLiteral("nork_task_set");

}  // namespace

TaskOutbox::TaskOutbox(std::function<void(const QString&)> report, QObject* parent)
    : QObject(parent), report_(std::move(report)) {}

void TaskOutbox::sendStatus(qint64 row, const QString& status) {
  rows_[row].status = status;
  touch(row);
  drain(row);
}

void TaskOutbox::sendEdit(qint64 row, const QJsonObject& fields) {
  // Must come before the look-up below, which would create a queue and make the row pending with
  // nothing to send.
  if (fields.isEmpty()) return;
  RowQueue& q = rows_[row];
  for (auto it = fields.begin(); it != fields.end(); ++it) q.edit.insert(it.key(), it.value());
  touch(row);
  drain(row);
}

bool TaskOutbox::pending(qint64 row) const {
  return rows_.contains(row);
}

bool TaskOutbox::changedSince(qint64 row, quint64 stamp) const {
  // A row never touched reads as 0 and so is never newer. With a noted stamp of 5, a row touched
  // at 6 has changed and one touched at 5 has not.
  return touched_.value(row, 0) > stamp;
}

void TaskOutbox::setRetryDelays(int firstMs, int lastMs) {
  firstDelayMs_ = firstMs;
  lastDelayMs_ = lastMs;
}

void TaskOutbox::touch(qint64 row) {
  touched_.insert(row, ++stamp_);
}

void TaskOutbox::drain(qint64 row) {
  auto found = rows_.find(row);
  // While a request is out or a wait is running, new changes only gather in the queue; the end of
  // either calls drain again.
  if (found == rows_.end() || found->sending || found->waiting) return;
  RowQueue& q = *found;
  QJsonObject body;
  Kind kind;
  if (!q.edit.isEmpty()) {
    kind = Kind::Edit;
    // Taking the fields out leaves the queue empty, so changes made during the request collect
    // apart from those being sent.
    body = std::exchange(q.edit, {});
  } else if (q.status) {
    kind = Kind::Status;
    body.insert(QLatin1String("status"), *std::exchange(q.status, std::nullopt));
  } else {
    rows_.erase(found);
    return;
  }
  body.insert(QLatin1String("row"), row);
  // Set before the call, because send starts running at once and a second drain must already find
  // the row busy.
  q.sending = true;
  send(row, kind, std::move(body));
}

QCoro::Task<void> TaskOutbox::send(qint64 row, Kind kind, QJsonObject body) {
  // The outbox may be destroyed while the request is out; the guard is tested before any member is
  // used again.
  QPointer<TaskOutbox> self(this);
  std::optional<HubError> failure;
  try {
    co_await hub(setAction, body);
  } catch (const HubError& e) {
    failure = e;
  }
  if (!self) co_return;
  // Looked up anew, since other rows may have been added during the wait and moved the entries of
  // the hash. The entry still exists, as drain does not erase a row that is sending.
  RowQueue& q = rows_[row];
  q.sending = false;
  if (!failure) {
    q.delayMs = 0;
    q.refusals = 0;
    drain(row);
    co_return;
  }

  const QString text = (kind == Kind::Edit ? QStringLiteral("Зміна не дійшла у веб: ")
                                           : QStringLiteral("Статус не дійшов у веб: ")) +
                       failure->text();
  // Only refusals in a row count: after two of them a failure of another kind sets the count back
  // to 0.
  q.refusals = failure->code() == HubError::Status ? q.refusals + 1 : 0;
  if (q.refusals >= kMostRefusals) {
    qCDebug(lcTasks) << "the hub keeps refusing a change of row" << row << "- dropped";
    q.refusals = 0;
    q.delayMs = 0;
    if (report_) report_(text);
    drain(row);  // newer changes go on; the row is done when none is left
    co_return;
  }

  // Back into the queue, under whatever newer change came meanwhile.
  body.remove(QLatin1String("row"));
  if (kind == Kind::Edit) {
    for (auto it = body.begin(); it != body.end(); ++it)
      if (!q.edit.contains(it.key())) q.edit.insert(it.key(), it.value());
  } else if (!q.status) {
    q.status = body.value(QLatin1String("status")).toString();
  }
  // With the default delays the waits are 10, 20, 40, 80 and 160 seconds, then 300, as 320 is cut
  // to the last delay. The user is told at the first failure of such a run, not at each retry.
  const bool firstFailure = q.delayMs == 0;
  q.delayMs = firstFailure ? firstDelayMs_ : qMin(q.delayMs * 2, lastDelayMs_);
  q.waiting = true;
  // Having this object as its context, the timer does not fire after the outbox is gone.
  QTimer::singleShot(q.delayMs, this, [this, row] {
    auto found = rows_.find(row);
    if (found == rows_.end()) return;
    found->waiting = false;
    drain(row);
  });
  if (firstFailure && report_) report_(text);
}

}  // namespace nork
