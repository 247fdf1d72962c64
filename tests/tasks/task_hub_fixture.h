#pragma once
// A model in a temporary home whose hub is the loopback stand-in, logged in,
// with one meeting listed; and blocking ways to run the task coroutines.

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "bounded_wait.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "hub/hub_client.h"
#include "model/model.h"
#include "result_checks.h"
#include "support/hub_stub.h"
#include "support/temp_home.h"
#include "tasks/item_queries.h"

namespace nork::test {

inline QString setPath() {
  return QStringLiteral("/api/nork_task_set");
}
inline QString newPath() {
  return QStringLiteral("/api/nork_task_new");
}
inline QString statesPath() {
  return QStringLiteral("/api/nork_task_states");
}
inline QString discussPath() {
  return QStringLiteral("/api/nork_discuss");
}

class TaskHub {
 public:
  explicit TaskHub(const QString& workspace = QStringLiteral("kalyn")) {
    home.installGlobals(workspace, stub.apiBase());
    const QString secret = globals().hubSecret;
    QDir().mkpath(QFileInfo(secret).path());
    QFile file(secret);
    if (file.open(QIODevice::WriteOnly)) file.write("s3cret");
    file.close();
    m = std::make_unique<Model>();
    m->taskOutbox.setRetryDelays(50, 200);
    t = transcriptFor(QStringLiteral("2026-03-02 10-00 — Нарада"));
    m->items.set({t});
  }

  // A formed task saved into the meeting, linked to `row` when given.
  MeetItem add(const QString& title, std::optional<qint64> row = std::nullopt,
               const QString& who = QStringLiteral("Олена"),
               const QString& due = QStringLiteral("05.03.2026")) {
    MeetItem task(QStringLiteral("task"), true, title, QStringLiteral("Подробиці"), who, due);
    task.hubRow = row;
    QList<MeetItem> list = m->itemsOf(t);
    list.append(task);
    EXPECT_OK(m->saveItems(t, list));
    return task;
  }
  MeetItem stored(const QString& id) const { return *item(t, id); }

  // Bodies of the requests to `path`, in arrival order.
  QList<QJsonObject> bodies(const QString& path) const {
    QList<QJsonObject> out;
    for (const HubRequest& r : stub.requestsTo(path)) out.append(r.json());
    return out;
  }
  bool waitFor(const QString& path, int count, int ms = 5000) const {
    return QTest::qWaitFor([&] { return stub.requestsTo(path).size() >= count; }, ms);
  }
  // Changes handed to the outbox so far: what is never handed in is never sent.
  quint64 handedIn() const { return m->taskOutbox.stamp(); }
  // Until nothing of the row waits for the hub.
  bool settled(qint64 row, int ms = 5000) const {
    return QTest::qWaitFor([&] { return !m->taskOutbox.pending(row); }, ms);
  }

  // Runs a push to its end; the error's text, or none.
  std::optional<QString> push(const MeetItem& task, const QString& end = QStringLiteral("2026-03-05"),
                              const QList<Person>& people = {}) {
    std::optional<QString> error;
    auto run = [&]() -> QCoro::Task<> {
      try {
        const QString sub = QStringLiteral("Задачі з нарад");
        co_await m->pushTask(t, task, sub, end, people);
      } catch (const HubError& e) {
        error = e.text();
      }
    };
    test::waitDone(run());
    return error;
  }
  void pull() { test::waitDone(m->pullTaskStates()); }

  HubStub stub;
  TempHome home;
  std::unique_ptr<Model> m;
  QString t;
};

inline QJsonObject json(const QByteArray& text) {
  return QJsonDocument::fromJson(text).object();
}

}  // namespace nork::test
