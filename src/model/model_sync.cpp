// The automatic sync with the hub and the planned meetings.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include "core/constants.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "core/kinds.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "hub/hub_client.h"
#include "hub/sync_cycle.h"
#include "library/pending_audio.h"
#include "library/quarantine.h"
#include "model/model.h"
#include "tasks/item_queries.h"
#include "tasks/parse_due.h"

namespace nork {

namespace {

const QString kPlanFailed = QStringLiteral("Не вдалося запланувати зустріч у вебі, перевірте звʼязок");

// A listing of the hub, none when it could not be had or read.
QCoro::Task<std::optional<HubList>> listing() {
  const QString action = QStringLiteral("nork_meetings");
  QByteArray reply;
  try {
    reply = co_await hub(action);
  } catch (const HubError& e) {
    qCDebug(lcHub) << "listing failed:" << e.text();
    co_return std::nullopt;
  }
  auto list = HubList::decode(reply);
  if (!list) qCDebug(lcHub) << "listing undecodable";
  co_return list;
}

// Ends a cycle however its coroutine ends.
struct CycleEnd {
  QPointer<Model> m;
  ~CycleEnd() {
    if (m) m->autoBusy = false;
  }
};

QCoro::Task<void> sendTasks(QPointer<Model> m) {
  const QList<ItemAt> all = allItems(m->items());
  for (const ItemAt& at : all) {
    const MeetItem& task = at.item;
    if (task.kind != kind::task || task.hubRow || unclearWho(task)) continue;
    const auto end = Model::iso(task.due);
    if (!end) continue;
    // A held task may be on the hub already, and the hub has no way to look
    // it up: the person decides on its card.
    if (task.hubHeld.value_or(false) || m->pushingTasks.contains(task.id)) continue;
    const QList<Person> people = m->hubPeople;
    try {
      co_await m->pushTask(at.t, task, meetingSub, *end, people);
    } catch (const HubError& e) {
      qCDebug(lcHub) << "cycle: task not sent:" << e.text();
    }
    if (!m) co_return;
  }
}

QCoro::Task<void> pushChanged(QPointer<Model> m, QList<Meeting> listed) {
  int budget = pushBudget;
  const QStringList meetings = m->items();
  for (const TranscriptPath& t : meetings) {
    if (budget == 0) break;
    const TranscriptName name = fileNameOf(t);
    const SyncMap links = m->synced();
    const auto link = links.constFind(name);
    if (link != links.cend()) {
      if (!m->hasChanges(t, *link)) continue;
    } else if (const auto made = madeFrom(stemOf(t), listed)) {
      // Linked as not pushed yet, so the push below sends its texts to that
      // meeting instead of making another one.
      m->markSynced(t,
                    SyncInfo{made->id, made->name(), made->day, unpushedAt(), made->kind, {}, made->audio});
    }
    // Nothing to send before it is recognised, and no push to spend on it.
    if (recognitionFailed(t)) continue;
    --budget;
    co_await m->pushMeeting(t);
    if (!m) co_return;
  }
}

// A hub meeting whose key cannot name a local file is left out of the pulls,
// said once per run.
bool pullable(Model& m, const Meeting& meeting) {
  if (keyUsable(meeting)) return true;
  if (!m.unpullableTold.contains(meeting.id)) {
    m.unpullableTold.insert(meeting.id);
    qCDebug(lcHub) << "hub meeting" << meeting.id << "left out: its key names no file:" << *meeting.key;
  }
  return false;
}

// Said when a listing is not taken.
bool plausible(const SyncMap& synced, const QList<Meeting>& meetings) {
  if (listingPlausible(synced, meetings)) return true;
  qCDebug(lcHub) << "listing taken for a failure: it lacks most linked meetings," << meetings.size()
                 << "listed," << synced.size() << "linked";
  return false;
}

QCoro::Task<void> pullChanged(QPointer<Model> m, QList<Meeting> listed) {
  for (const Meeting& meeting : listed) {
    if (!pullable(*m, meeting)) continue;
    const TranscriptName name = m->fileFor(meeting);
    const SyncMap links = m->synced();
    const auto found = links.constFind(name);
    const std::optional<SyncInfo> link =
        found == links.cend() ? std::nullopt : std::optional<SyncInfo>(*found);
    if (!needsPull(meeting, link)) continue;
    co_await m->pullMeeting(meeting, name);
    if (!m) co_return;
  }
}

// Links whose hub meeting the listing no longer shows.
QStringList goneLinks(const SyncMap& synced, const QList<Meeting>& meetings) {
  QStringList names;
  for (auto it = synced.begin(); it != synced.end(); ++it)
    if (gone(it.key(), it->id, meetings)) names << it.key();
  return names;
}

// A listing without meetings says nothing about the hub: a glitch must not
// send the whole library to the quarantine. A second listing confirms.
QCoro::Task<void> removeGone(QPointer<Model> m, QList<Meeting> listed) {
  if (listed.isEmpty() || goneLinks(m->synced(), listed).isEmpty()) co_return;
  const auto second = co_await listing();
  if (!m) co_return;
  if (!second || second->people.isEmpty() || second->meetings.isEmpty()) co_return;
  if (!plausible(m->synced(), second->meetings)) co_return;

  for (const TranscriptName& name : goneLinks(m->synced(), second->meetings)) {
    const TranscriptPath url = globals().folder + QLatin1Char('/') + name;
    if (m->selected() == url) m->selected.set(std::nullopt);
    if (m->card() && m->card()->t == url) m->card.set(std::nullopt);
    // The link goes only with the files: an unlinked meeting left in place
    // would be filed on the hub again by the next cycle.
    if (Done moved = moveToTrash(url); !moved) {
      qCDebug(lcHub) << "cycle: a meeting gone from the hub stays:" << moved.error();
      continue;
    }
    m->synced.update([&](SyncMap& map) { map.remove(name); });
    m->saveSynced();
  }
}

}  // namespace

bool Model::hasChanges(const TranscriptPath& transcript, const SyncInfo& link) const {
  return modifiedAfter(changeFiles(transcript, globals().isKalyn), link.at);
}

QCoro::Task<void> Model::refreshSync() {
  if (globals().isKalyn || synced().isEmpty()) co_return;
  QPointer<Model> self(this);
  const auto list = co_await listing();
  if (!self || !list) co_return;
  if (!plausible(synced(), list->meetings)) co_return;
  const auto fresh = refreshedLinks(synced(), list->meetings);
  if (!fresh) co_return;
  if (encodeSyncMap(*fresh) == encodeSyncMap(synced())) co_return;
  synced.set(*fresh);
  saveSynced();
}

QCoro::Task<void> Model::autoSync() {
  if (!globals().isKalyn || autoBusy) co_return;
  autoBusy = true;
  QPointer<Model> self(this);
  const CycleEnd end{self};

  const auto list = co_await listing();
  if (!self || !list) co_return;
  if (!plausible(synced(), list->meetings)) co_return;
  hubPeople = list->people;

  co_await sendTasks(self);
  if (!self) co_return;
  co_await pushChanged(self, list->meetings);
  if (!self) co_return;
  co_await pullChanged(self, list->meetings);
  if (!self) co_return;
  co_await removeGone(self, list->meetings);
  if (!self) co_return;
  reload();
}

QCoro::Task<void> Model::planMeeting(QString day, QString time, QString title, QString note) {
  if (!globals().isKalyn) {
    const PlanMeet plan{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), day, time, title, note};
    plans.update([&](QList<PlanMeet>& list) { list.append(plan); });
    savePlans();
    co_return;
  }
  QPointer<Model> self(this);
  const QString action = QStringLiteral("nork_meeting");
  const QJsonObject body{{"day", day}, {"t_from", time}, {"title", title}, {"details", note}};
  try {
    co_await hub(action, body);
  } catch (const HubError& e) {
    qCDebug(lcHub) << "plan not made:" << e.text();
    if (self) importError.set(kPlanFailed);
    co_return;
  }
  if (!self) co_return;
  co_await autoSync();
}

void Model::savePlans() {
  reportSave(saveStore(globals().plansFile, encodePlans(plans()), globals().dataRoot, storeCap::sync,
                       [](const QByteArray& b) { return decodePlans(b).has_value(); }));
}

void Model::deletePlan(const QString& id) {
  plans.update([&](QList<PlanMeet>& list) { list.removeIf([&](const PlanMeet& p) { return p.id == id; }); });
  savePlans();
}

}  // namespace nork
