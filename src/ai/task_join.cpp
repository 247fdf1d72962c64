/*
 * Joins several of a meeting's tasks into one. First the tool is asked for groups of similar open
 * tasks, and its numbers are turned back into ids, which needs the same list in the same order for
 * both steps. For a chosen group, joinRequest asks for a common wording, joinDraftOf fills gaps
 * from the tasks, and joinedTask folds their data into one survivor. replaceJoined and
 * repointAttachments then apply the result to the items and attachments. Loading and saving are
 * left to the caller.
 */
#include "ai/task_join.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

#include "core/constants.h"
#include "core/globals.h"
#include "core/json_decode.h"
#include "core/kinds.h"
#include "library/titles.h"
#include "tasks/ai_items.h"
#include "tasks/parse_due.h"
#include "tasks/task_states.h"

namespace nork {

namespace {

// Spaces and tabs only: a line break inside a name is part of it.
QString trimBlanks(const QString& text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (from < to && blank(text.at(from))) ++from;
  while (to > from && blank(text.at(to - 1))) --to;
  return text.mid(from, to - from);
}

// The main problem comes first, then the others; joinedTask splits its combined list the same way.
QStringList problemsOf(const MeetItem& item) {
  QStringList titles;
  if (item.problem) titles << *item.problem;
  titles << item.also.value_or(QStringList{});
  return titles;
}

std::optional<QList<QList<qint64>>> decodeGroups(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return asListOf(*root, [](const QJsonValue& v) { return asListOf(v, asInteger); });
}

}  // namespace

QList<MeetItem> openTasks(const QList<MeetItem>& items) {
  QList<MeetItem> open;
  for (const MeetItem& item : items)
    if (item.kind == kind::task && item.formed && item.state() != state::done) open << item;
  return open;
}

AiRequest mergeRequest(const QList<MeetItem>& open) {
  const QString limit = QString::number(taskLimit);
  AiRequest request;
  request.prompt =
      globals().rules + QStringLiteral(" Нижче задачі наради з номерами. Норма ") + limit +
      QStringLiteral(
          " задач. Знайди групи близьких за змістом задач, які варто обʼєднати, щоб лишилось не "
          "більше ") +
      limit +
      QStringLiteral(". Не зливай непов'язане. Поверни лише JSON-масив груп без пояснень: [[номер, номер]].");
  QStringList lines;
  // The number is the task's position in `open`, counted from 0, and mergeGroups uses it as an
  // index into that list.
  for (qsizetype i = 0; i < open.size(); ++i)
    lines << QLatin1Char('[') + QString::number(i) + QStringLiteral("] ") + open[i].title +
                 QStringLiteral(". ") + open[i].detail;
  request.input = lines.join(QLatin1Char('\n')).toUtf8();
  return request;
}

std::optional<QList<QList<qint64>>> parseMergeGroups(const QString& reply) {
  return parseItems(reply, decodeGroups);
}

QList<QStringList> mergeGroups(const QList<QList<qint64>>& groups, const QList<MeetItem>& open) {
  QList<QStringList> kept;
  for (const QList<qint64>& group : groups) {
    QStringList ids;
    // Numbers outside the list are ignored, and a group left with fewer than two tasks is dropped,
    // as it has nothing to join. With 3 open tasks, [[0, 2], [1, 9]] keeps only the first group.
    for (qint64 n : group)
      if (n >= 0 && n < open.size()) ids << open[n].id;
    if (ids.size() >= 2) kept << ids;
  }
  return kept;
}

// One shared id removes the whole group: with groups a, b and c, d, joining b and x leaves only c,
// d.
QList<QStringList> withoutJoined(const QList<QStringList>& groups, const QStringList& ids) {
  QList<QStringList> kept;
  for (const QStringList& group : groups)
    if (std::none_of(group.begin(), group.end(), [&](const QString& id) { return ids.contains(id); }))
      kept << group;
  return kept;
}

// The result follows the order of `items`, not of `ids`. That order matters later: it settles ties
// between due dates and which task survives when none has a hubRow. Ids without an item are
// ignored.
QList<MeetItem> pickedOf(const QList<MeetItem>& items, const QStringList& ids) {
  QList<MeetItem> picked;
  for (const MeetItem& item : items)
    if (ids.contains(item.id)) picked << item;
  return picked;
}

// joinedTask carries over the hubRow of a single task, so a count above 1 means the other links
// will not be on the survivor.
int hubLinked(const QList<MeetItem>& items) {
  return int(
      std::count_if(items.begin(), items.end(), [](const MeetItem& i) { return i.hubRow.has_value(); }));
}

// The tool sees the due dates but is not asked to return one; joinDraftOf chooses it from the
// tasks.
AiRequest joinRequest(const QList<MeetItem>& picked) {
  AiRequest request;
  request.prompt =
      globals().taskRules +
      QStringLiteral(
          " Обʼєднай ці задачі в одну: коротка назва з дієслова і що саме зробити, 1–3 речення. "
          "Нічого з них не загуби й нічого не вигадуй. who лиши порожнім, якщо відповідальні різні. "
          "Поверни лише JSON-обʼєкт без пояснень: {\"title\": \"назва\", \"detail\": \"що саме "
          "зробити\", \"who\": \"хто або порожньо\"}.");
  QStringList lines;
  for (const MeetItem& item : picked)
    lines << QStringLiteral("- ") + item.title + QStringLiteral(". ") + item.detail +
                 QStringLiteral(" Хто: ") + item.who + QStringLiteral(". Термін: ") + item.due +
                 QLatin1Char('.');
  request.input = lines.join(QLatin1Char('\n')).toUtf8();
  return request;
}

std::optional<JoinDraft> joinDraftOf(const QString& reply, const TranscriptPath& t,
                                     const QList<MeetItem>& picked, const QDate& today) {
  const std::optional<FormedItem> formed = parseItems<FormedItem>(reply);
  // Only the title is required, and a blank one counts as missing. Detail and assignee may be
  // absent.
  if (!formed || !formed->title || formed->title->trimmed().isEmpty()) return std::nullopt;

  JoinDraft draft;
  draft.t = t;
  for (const MeetItem& item : picked) draft.ids << item.id;
  draft.title = fitTitle(*formed->title);
  draft.detail = formed->detail.value_or(QString());
  draft.who = trimBlanks(formed->who.value_or(QString()));
  // The prompt tells the tool to leave the assignee empty when the tasks differ. An empty answer
  // is filled in only if the tasks that name someone all name the same one: A, none, A gives A,
  // while A, none, B stays empty.
  if (draft.who.isEmpty()) {
    QSet<QString> names;
    for (const MeetItem& item : picked)
      if (!item.who.isEmpty()) names.insert(item.who);
    if (names.size() == 1) draft.who = *names.begin();
  }
  // The earliest readable due, as its task wrote it; the first in the file on a tie.
  std::optional<QDate> earliest;
  // A due that cannot be read is passed over. When none can be read, the draft's due stays unset,
  // even if some tasks had text there.
  for (const MeetItem& item : picked) {
    const std::optional<QDate> day = parseDue(item.due, today);
    if (day && (!earliest || *day < *earliest)) {
      earliest = day;
      draft.due = item.due;
    }
  }
  return draft;
}

// Records a task as it was before joining, with placeholders for a missing assignee or due: "Title
// (без відповідального, без дедлайну, <state>). Detail Проблема: A; B."
QString mergedLine(const MeetItem& item) {
  QString line = item.title + QStringLiteral(" (") +
                 (item.who.isEmpty() ? QStringLiteral("без відповідального") : item.who) +
                 QStringLiteral(", ") + (item.due.isEmpty() ? QStringLiteral("без дедлайну") : item.due) +
                 QStringLiteral(", ") + stateTitle(item.state()) + QLatin1Char(')');
  if (!item.detail.isEmpty()) line += QStringLiteral(". ") + item.detail;
  const QStringList problems = problemsOf(item);
  if (!problems.isEmpty())
    line += QStringLiteral(" Проблема: ") + problems.join(QStringLiteral("; ")) + QLatin1Char('.');
  return line;
}

// `joined` must not be empty, since its first task is the fallback survivor. The draft's four
// fields replace the survivor's own even when they are empty.
MeetItem joinedTask(const QList<MeetItem>& joined, const JoinDraft& draft, const QDateTime& now) {
  const auto linked =
      std::find_if(joined.begin(), joined.end(), [](const MeetItem& i) { return i.hubRow.has_value(); });
  // The first task with a hubRow survives, so the link stays with the id it belonged to.
  MeetItem survivor = linked != joined.end() ? *linked : joined.first();
  survivor.title = draft.title;
  survivor.detail = draft.detail;
  survivor.who = draft.who;
  survivor.due = draft.due;

  const bool anyOpen =
      std::any_of(joined.begin(), joined.end(), [](const MeetItem& i) { return i.state() != state::done; });
  // Work that is still open must not vanish inside a finished task, so a done survivor is reopened
  // if at least one joined task is open. An open survivor stays open whatever the others are. Both
  // `status` and `done` are set so that they agree.
  if (survivor.state() == state::done && anyOpen) {
    survivor.status = QString(state::fresh);
    survivor.done = false;
  }

  QStringList merged, problems, comments, history, titles;
  QSet<QString> seen;
  for (const MeetItem& item : joined) {
    // Lines from earlier joins come before the task's own, so repeated joining loses none of them.
    // This reads `joined`, not the survivor, whose title and detail are already replaced.
    merged << item.merged.value_or(QStringList{}) << mergedLine(item);
    for (const QString& title : problemsOf(item)) {
      // Titles differing only in case or outer blanks count as one, and the first spelling is
      // kept.
      const QString key = trimBlanks(title).toCaseFolded();
      if (seen.contains(key)) continue;
      seen.insert(key);
      problems << title;
    }
    comments << item.comments.value_or(QStringList{});
    history << item.history.value_or(QStringList{});
    titles << item.title;
  }
  survivor.merged = merged;
  // The first title becomes the main problem and the rest go to `also`. Tasks with problems A, B
  // and a, C give A as the main one, then B and C.
  survivor.problem = problems.isEmpty() ? std::nullopt : std::optional<QString>(problems.first());
  survivor.also = problems.size() >= 2 ? std::optional<QStringList>(problems.mid(1)) : std::nullopt;
  survivor.comments = comments;
  // The new entry goes in front; below it the old histories follow task by task and are not sorted
  // by time.
  history.prepend(stampNow(now) + QStringLiteral(" · Обʼєднано задач: ") + QString::number(joined.size()) +
                  QStringLiteral(": ") + titles.join(QStringLiteral("; ")));
  survivor.history = history;
  return survivor;
}

QList<MeetItem> replaceJoined(const QList<MeetItem>& items, const QStringList& joinedIds,
                              const MeetItem& survivor) {
  QList<MeetItem> out;
  for (const MeetItem& item : items) {
    // This test must come first: the survivor's id may be among `joinedIds`, and the other branch
    // would then drop it. The survivor keeps its own place: from a, b, c, d, joining b and d into
    // b gives a, b, c. It is not added if `items` lacks its id.
    if (item.id == survivor.id)
      out << survivor;
    else if (!joinedIds.contains(item.id))
      out << item;
  }
  return out;
}

// Tells the caller whether the list changed. `removedIds` should leave out the survivor, or its
// own attachments would count as moved while staying the same.
bool repointAttachments(QList<Attachment>& list, const QStringList& removedIds, const QString& survivorId) {
  bool moved = false;
  for (Attachment& a : list) {
    if (a.task && removedIds.contains(*a.task)) {
      a.task = survivorId;
      moved = true;
    }
  }
  return moved;
}

}  // namespace nork
