/*
 * Runs three AI jobs that turn a meeting's marks, its problems or a typed comment into stored
 * items. Each claims a busy key, builds its request on the AI pool, waits for the tool, then reads
 * the items again on the main thread, merges and saves. Nothing is awaited between that last read
 * and its save, so other main-thread jobs cannot slip in. The model may be destroyed during a
 * wait, so a QPointer to it is tested after each co_await, and transcripts are taken by value to
 * outlive the caller.
 */
#include "model/model_forming.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "ai/ai_tool.h"
#include "ai/item_forming.h"
#include "ai/notify.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/log.h"
#include "library/meeting_files.h"
#include "library/pending_audio.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "tasks/ai_items.h"
#include "tasks/item_queries.h"
#include "tasks/problems.h"

namespace nork {

namespace {

// A key left in the set would block its job for as long as the model lives, so every exit after
// the claim has to release it, unless the model itself is gone.
template <typename Field>
void hold(Field& set, const QString& key, bool on) {
  set.update([&](TextSet& s) { on ? void(s.insert(key)) : void(s.remove(key)); });
}

struct PlanInputs {
  std::optional<QString> problemsText;
  QStringList problems;
};

// Runs on the AI pool, so it takes only the path and never the model.
PlanInputs planInputs(const TranscriptPath& t) {
  return {fullText(t, Kind::Problems), problemsOf(t)};
}

}  // namespace

QCoro::Task<void> formFromMarks(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  // Read once, before the wait: the request and markItems work from the same list even if the
  // marks change meanwhile.
  const QList<Mark> marks = marksOf(transcript);
  if (marks.isEmpty() || recognitionFailed(transcript)) co_return;
  if (m->forming().contains(transcript)) co_return;
  hold(m->forming, transcript, true);

  const QStringList people = m->participants(transcript);
  QFuture<AiRequest> reading = QtConcurrent::run(
      aiPool(), [transcript, marks, people] { return marksRequest(transcript, marks, people); });
  const AiRequest request = co_await reading;
  if (!m) co_return;
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;
  hold(m->forming, transcript, false);

  // A failed or unreadable reply leaves this list empty, and the mark items are still rebuilt,
  // merged and saved. Only the notice at the end tells a failed tool apart.
  QList<FormedItem> replies;
  if (reply) replies = parseItems<QList<FormedItem>>(*reply).value_or(QList<FormedItem>{});
  // Read only now, so that what changed while the tool ran is kept.
  const QList<MeetItem> existing = m->itemsOf(transcript);
  const QList<MeetItem> fresh = markItems(marks, replies, existing);
  ignoreFailure(m->saveItems(transcript, withMarkItems(existing, fresh)), lcModel,
                "items file (importError shows it)");

  if (!reply) {
    notify(QStringLiteral("Не вдалося сформувати задачі"), reply.error(), transcript, false);
    co_return;
  }
  const auto formed = std::count_if(fresh.begin(), fresh.end(), [](const MeetItem& i) { return i.formed; });
  notify(QStringLiteral("Задачі сформовано"),
         QString::number(formed) + QStringLiteral(" із ") + QString::number(fresh.size()), transcript, false);
}

QCoro::Task<void> generateTasks(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  if (m->forming().contains(transcript) || recognitionFailed(transcript)) co_return;
  hold(m->forming, transcript, true);

  QFuture<PlanInputs> gathering =
      QtConcurrent::run(aiPool(), [transcript] { return planInputs(transcript); });
  PlanInputs inputs = co_await gathering;
  if (!m) co_return;
  // The request needs the problems text, so a missing description is written first. The inputs are
  // then gathered again, because the first read came before that description existed.
  if (!inputs.problemsText) {
    const bool described = co_await describe(*m, transcript, Kind::Problems);
    if (!m) co_return;
    if (!described) {
      // Both this job and formFromMarks test this key, so keeping it here would shut out the two
      // of them.
      hold(m->forming, transcript, false);
      co_return;
    }
    QFuture<PlanInputs> again = QtConcurrent::run(aiPool(), [transcript] { return planInputs(transcript); });
    inputs = co_await again;
    if (!m) co_return;
  }

  // The tool answers with positions in these two lists, so they stay unchanged until the links
  // below are resolved.
  const QStringList problems = inputs.problems;
  const QList<MeetItem> tasks = formedTasks(m->itemsOf(transcript));
  const QStringList people = m->participants(transcript);
  const QString problemsText = inputs.problemsText.value_or(QString());
  QFuture<AiRequest> reading =
      QtConcurrent::run(aiPool(), [transcript, problems, tasks, problemsText, people] {
        return planRequest(transcript, problems, tasks, problemsText, people);
      });
  const AiRequest request = co_await reading;
  if (!m) co_return;
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;
  hold(m->forming, transcript, false);

  const std::optional<TaskPlan> plan = reply ? parseItems<TaskPlan>(*reply) : std::nullopt;
  if (!plan) {
    const QString why = reply ? QString() : reply.error();
    notify(QStringLiteral("Не вдалося згенерувати задачі"),
           why.isEmpty() ? QStringLiteral("Nork AI не повернув список") : why, transcript, false);
    co_return;
  }

  for (const TaskPlan::Link& link : plan->links.value_or(QList<TaskPlan::Link>{})) {
    // Positions come from the tool and may be absent or out of range: with 3 tasks, 0 to 2 pass,
    // while -1 and 3 are skipped.
    if (!link.task || *link.task < 0 || *link.task >= tasks.size()) continue;
    if (!link.problem || *link.problem < 0 || *link.problem >= problems.size()) continue;
    // Each link on the file as it is now: the task may have changed or gone.
    QList<MeetItem> items = m->itemsOf(transcript);
    // The position holds only for the list that was sent, so the task is found in the current
    // items by its id. One deleted meanwhile is skipped.
    const QString id = tasks[qsizetype(*link.task)].id;
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const MeetItem& i) { return i.id == id; });
    if (found == items.end()) continue;
    const MeetItem before = *found;
    linkProblem(*found, problems[qsizetype(*link.problem)]);
    const MeetItem after = *found;
    ignoreFailure(m->saveItems(transcript, items), lcModel, "items file (importError shows it)");
    if (globals().isKalyn && m->echoTaskEdit) m->echoTaskEdit(before, after);
  }

  const QList<MeetItem> fresh = planTasks(*plan, problems);
  // With room for 2 and 5 fresh tasks, the first 2 are added. Clamping at 0 matters when the limit
  // is already exceeded, since mid takes a negative length as the whole rest of the list.
  const qsizetype room = std::max(0, taskLimit - openTasksCount(transcript));
  QList<MeetItem> items = m->itemsOf(transcript);
  const QList<MeetItem> added = fresh.mid(0, std::min(room, fresh.size()));
  items += added;
  ignoreFailure(m->saveItems(transcript, items), lcModel, "items file (importError shows it)");

  notify(QStringLiteral("Задачі згенеровано"),
         fresh.isEmpty() ? QStringLiteral("На цій зустрічі задач не знайдено")
                         : QStringLiteral("Нових: ") + QString::number(added.size()),
         transcript, false);
}

QCoro::Task<bool> form(Model& model, TranscriptPath transcript, QString kind, std::optional<MeetItem> old,
                       QString hint, QString source, std::optional<QString> problem) {
  const QPointer<Model> m(&model);
  const QString key = formingKey(transcript, old, problem);
  if (m->formingItems().contains(key)) co_return false;
  // A new item needs a comment to be formed from, while an old one can be formed again without
  // any.
  if (!old && hint.trimmed().isEmpty()) co_return false;
  hold(m->formingItems, key, true);

  const QStringList people = m->participants(transcript);
  QFuture<AiRequest> reading = QtConcurrent::run(aiPool(), [transcript, kind, old, hint, people] {
    return formRequest(transcript, kind, old, hint, people);
  });
  const AiRequest request = co_await reading;
  if (!m) co_return false;
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return false;

  // No reply, an unreadable one and one without a title all end the same way: a notice, the key
  // released and nothing stored.
  const std::optional<FormedItem> answer = reply ? parseItems<FormedItem>(*reply) : std::nullopt;
  if (!answer || !answer->title || answer->title->isEmpty()) {
    const QString why = reply ? QString() : reply.error();
    notify(QStringLiteral("Не вдалося сформувати"),
           why.isEmpty() ? QStringLiteral("Nork AI не повернув запис") : why, transcript, false);
    hold(m->formingItems, key, false);
    co_return false;
  }
  // A task for this problem may have come while the tool ran.
  if (!old && problem && !m->tasksFor(transcript, *problem).isEmpty()) {
    hold(m->formingItems, key, false);
    co_return false;
  }

  QList<MeetItem> items = m->itemsOf(transcript);
  placeFormed(items, formedItem(*answer, kind, old, source, problem));
  const Done saved = m->saveItems(transcript, items);
  ignoreFailure(saved, lcModel, "items file (importError shows it)");
  hold(m->formingItems, key, false);
  // An item that was formed but could not be saved counts as false too.
  co_return bool(saved);
}

void ModelAutoJobs::formFromMarks(const QString& transcript) {
  // The qualified name reaches the free function; unqualified, the call would find this method.
  // The task is not awaited, so the caller goes on at the job's first suspension.
  nork::formFromMarks(m_, transcript);
}

}  // namespace nork
