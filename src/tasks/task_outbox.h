#pragma once

// Changes of linked tasks on their way to the hub ("nork_task_set").
//
// Each hub row has one queue and at most one request out at a time, so the
// hub sees a row's changes in the order they were made; a change that waits
// behind a request merges with a newer one of the same field, the newer
// winning. A change that fails stays queued and is sent again later. Until
// the hub has taken it the row counts as pending, and a pull of the hub's
// task states leaves it alone instead of putting the old value back.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class TaskOutbox : public QObject {
 public:
  // `report` gets the user's text for a change that did not reach the hub
  // (it is sent again, unless the hub itself keeps refusing it).
  explicit TaskOutbox(std::function<void(const QString&)> report = {}, QObject* parent = nullptr);

  // {"row", "status"}.
  void sendStatus(qint64 row, const QString& status);
  // {"row"} plus the changed fields of an edit.
  void sendEdit(qint64 row, const QJsonObject& fields);

  // A change of the row has not been taken by the hub yet.
  bool pending(qint64 row) const;
  // Counts every change handed in. A pull notes it before it asks the hub, and
  // leaves alone the rows changed since: the hub's answer may predate them.
  quint64 stamp() const { return stamp_; }
  bool changedSince(qint64 row, quint64 stamp) const;

  // Waits before a failed change is sent again: the first, doubling up to the last.
  void setRetryDelays(int firstMs, int lastMs);

 private:
  enum class Kind { Status, Edit };
  struct RowQueue {
    std::optional<QString> status;
    QJsonObject edit;
    bool sending = false;
    bool waiting = false;  // for a resend after a failure
    int delayMs = 0;       // the last wait; 0 after a success
    int refusals = 0;      // the hub's own refusals in a row
  };

  void touch(qint64 row);
  void drain(qint64 row);
  QCoro::Task<void> send(qint64 row, Kind kind, QJsonObject body);

  std::function<void(const QString&)> report_;
  QHash<qint64, RowQueue> rows_;
  QHash<qint64, quint64> touched_;
  quint64 stamp_ = 0;
  int firstDelayMs_ = 10000;
  int lastDelayMs_ = 300000;
};

}  // namespace nork
