#include "model/model_join.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include "ai/ai_tool.h"
#include "ai/task_join.h"
#include "core/log.h"
#include "model/model.h"

namespace nork {

namespace {

const QString kTwoOnHub = QStringLiteral("Дві задачі вже передані в веб, їх обʼєднати не можна");

QStringList idsOf(const QList<MeetItem>& items) {
  QStringList ids;
  for (const MeetItem& item : items) ids << item.id;
  return ids;
}

}  // namespace

QCoro::Task<void> proposeMerge(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  if (m->ideasBusy().contains(transcript)) co_return;
  m->ideasBusy.update([&](TextSet& s) { s.insert(transcript); });

  const QList<MeetItem> open = openTasks(m->itemsOf(transcript));
  const AiRequest request = mergeRequest(open);
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;

  const auto groups = reply ? parseMergeGroups(*reply) : std::nullopt;
  if (!groups) {
    m->importError.set(QStringLiteral("Не вдалося запропонувати злиття"));
  } else {
    const QList<QStringList> kept = mergeGroups(*groups, open);
    m->mergeIdeas.update([&](IdeaMap& ideas) { ideas.insert(transcript, kept); });
  }
  m->ideasBusy.update([&](TextSet& s) { s.remove(transcript); });
}

QCoro::Task<void> proposeJoin(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  // One join at a time in the whole program: the board and the task split both start them.
  if (m->merging()) co_return;
  const QList<MeetItem> picked = pickedOf(m->itemsOf(transcript), m->picked().values());
  if (picked.size() < 2) co_return;
  if (hubLinked(picked) >= 2) {
    m->importError.set(kTwoOnHub);
    co_return;
  }
  m->merging.set(true);

  const AiRequest request = joinRequest(picked);
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;

  const auto draft = reply ? joinDraftOf(*reply, transcript, picked) : std::nullopt;
  if (!draft) {
    m->importError.set(QStringLiteral("Не вдалося обʼєднати задачі, вони лишились як були"));
  } else {
    m->joinDraft.set(draft);
  }
  m->merging.set(false);
}

void applyJoin(Model& m, const JoinDraft& draft, const QDateTime& now) {
  const QList<MeetItem> joined = pickedOf(m.itemsOf(draft.t), draft.ids);
  if (joined.size() < 2) return;
  // One of them may have reached the hub since the draft was written; joining
  // two linked tasks would leave one hub task without its local copy.
  if (hubLinked(joined) >= 2) {
    m.importError.set(kTwoOnHub);
    return;
  }

  const MeetItem survivor = joinedTask(joined, draft, now);
  const QStringList joinedIds = idsOf(joined);
  QStringList removed = joinedIds;
  removed.removeAll(survivor.id);
  ignoreFailure(m.saveItems(draft.t, replaceJoined(m.itemsOf(draft.t), joinedIds, survivor)), lcModel,
                "items file (importError shows it)");

  // Written only when an entry moved: an index that does not decode lists
  // nothing to move and stays as it is, entries and all.
  QList<Attachment> list = attachments(draft.t);
  if (repointAttachments(list, removed, survivor.id)) m.saveAttachments(draft.t, list);

  m.picked.set({});
  if (m.mergeIdeas().contains(draft.t))
    m.mergeIdeas.update([&](IdeaMap& ideas) { ideas[draft.t] = withoutJoined(ideas[draft.t], draft.ids); });
  if (m.card() && m.card()->t == draft.t && removed.contains(m.card()->id)) m.card.set(std::nullopt);
  m.joinDraft.set(std::nullopt);

  if (!draft.who.isEmpty()) {
    m.remember(draft.who);
    if (!m.participants(draft.t).contains(draft.who)) m.togglePerson(draft.t, draft.who);
  }
  m.tick.set(m.tick() + 1);
}

}  // namespace nork
