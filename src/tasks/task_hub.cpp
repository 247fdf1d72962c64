/*
 * Builds the JSON that creates or edits a hub task, and works out what a pulled hub row changes in
 * a local item. Nothing is sent or stored here: the caller sends the bodies and runs the returned
 * changes. For a pulled record the order is pulledRow first, to accept or skip it, and then
 * pulledChanges.
 */
#include "tasks/task_hub.h"

#include <QLocale>

#include "core/json_decode.h"
#include "core/kinds.h"
#include "tasks/parse_due.h"
#include "tasks/task_states.h"

namespace nork {

QString historyLine(const QString& text, const QDateTime& now) {
  return stampNow(now) + QStringLiteral(" · ") + text;
}

std::optional<QString> isoDue(const QString& due, const QDate& today) {
  const auto day = parseDue(due, today);
  if (!day) return std::nullopt;
  // The C locale keeps the digits and the format the same whatever the user's language.
  return QLocale::c().toString(*day, QStringLiteral("yyyy-MM-dd"));
}

QJsonObject taskNewBody(const MeetItem& item, const QString& sub, const QString& end,
                        const QList<Person>& people, const QString& owner) {
  QJsonObject body;
  body.insert(QLatin1String("name"), item.title);
  body.insert(QLatin1String("sub"), sub);
  body.insert(QLatin1String("plan_end"), end);
  body.insert(QLatin1String("brief"), item.detail);
  // Tested before the list of people, so an owner who is also in that list is still sent as "me".
  if (item.who == owner) {
    body.insert(QLatin1String("me"), true);
    return body;
  }
  for (const Person& p : people) {
    if (p.name == item.who) {
      body.insert(QLatin1String("assignee_id"), p.id);
      return body;
    }
  }
  // Nobody in the list has this exact name, so the name itself goes out as text.
  body.insert(QLatin1String("owner"), item.who);
  return body;
}

QJsonObject taskEditFields(const MeetItem& before, const MeetItem& after, const QList<Person>& people,
                           const QDate& today) {
  QJsonObject fields;
  if (before.title != after.title && !after.title.isEmpty())
    fields.insert(QLatin1String("name"), after.title);
  // A due that was cleared or does not read as a day sends nothing, so such an edit does not reach
  // the hub.
  if (before.due != after.due) {
    if (const auto iso = isoDue(after.due, today)) fields.insert(QLatin1String("plan_end"), *iso);
  }
  if (before.who != after.who && !after.who.isEmpty()) {
    // Both keys go out together so that they agree: a listed person with id 7 gives assignee_id 7
    // and an empty owner, an unlisted name gives a null id and the name.
    QJsonValue id = QJsonValue::Null;
    QString owner = after.who;
    for (const Person& p : people) {
      if (p.name == after.who) {
        id = p.id;
        owner.clear();
        break;
      }
    }
    fields.insert(QLatin1String("assignee_id"), id);
    fields.insert(QLatin1String("owner"), owner);
  }
  return fields;
}

std::optional<qint64> pulledRow(const QJsonObject& record) {
  const auto row = asInteger(record.value(QLatin1String("row")));
  if (!row || !record.value(QLatin1String("status")).isString()) return std::nullopt;
  return row;
}

// Expects a record that pulledRow accepted: a status that is not a text would read as an empty
// string here and count as a change. Each change captures its new value by copy, so it can be
// applied after the record is gone.
QList<PulledChange> pulledChanges(const QJsonObject& record, const MeetItem& local, bool remote,
                                  const QDate& today) {
  QList<PulledChange> out;
  const QString status = record.value(QLatin1String("status")).toString();
  if (local.state() != status) {
    // The done flag is set together with the status, so the two cannot disagree after a pull.
    out.append(
        PulledChange{QStringLiteral("Статус із проєкту: ") + stateTitle(status), [status](MeetItem& m) {
                       m.status = status;
                       m.done = status == state::done;
                     }});
  }
  if (!remote) return out;

  const QJsonValue name = record.value(QLatin1String("name"));
  // An empty title from the hub never replaces a local one; the assignee below follows the same
  // rule.
  if (name.isString() && !name.toString().isEmpty() && name.toString() != local.title) {
    out.append(PulledChange{QStringLiteral("Назва з вебу"),
                            [title = name.toString()](MeetItem& m) { m.title = title; }});
  }
  const QJsonValue who = record.value(QLatin1String("who"));
  if (who.isString() && !who.toString().isEmpty() && who.toString() != local.who) {
    out.append(PulledChange{QStringLiteral("Відповідальний із вебу: ") + who.toString(),
                            [name = who.toString()](MeetItem& m) { m.who = name; }});
  }
  const QJsonValue end = record.value(QLatin1String("plan_end"));
  if (end.isString()) {
    // Both dues are compared in their shown form, so one day written in two ways is no change. The
    // shown form is also what gets stored, not the hub's own text.
    if (const auto day = parseDue(end.toString(), today)) {
      const QString shown = dueText(*day);
      if (shown != dueShown(local.due, today)) {
        out.append(PulledChange{QStringLiteral("Термін із вебу: ") + shown,
                                [shown](MeetItem& m) { m.due = shown; }});
      }
    }
  }
  return out;
}

}  // namespace nork
