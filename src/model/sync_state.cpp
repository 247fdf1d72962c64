/*
 * Fills the filing form of one recording in stages, then sends it to the hub. The hub's list comes
 * first and may give a target; the AI draft follows and is applied together with the placement,
 * link and choice known by then. File contents are read on aiPool from copied values, and the
 * results are used after the await. Progress and failures reach the view through `sending`,
 * `error` and touch().
 */
#include "model/sync_state.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/notify.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/stored_files.h"
#include "hub/hub_client.h"
#include "hub/hub_records.h"
#include "library/meeting_files.h"
#include "library/pending_audio.h"
#include "model/model.h"
#include "model/model_ai.h"

namespace nork {

std::shared_ptr<SyncState> SyncState::make(const TranscriptPath& txt) {
  // The constructor is private, out of reach of std::make_shared, so the object is made with new.
  std::shared_ptr<SyncState> s(new SyncState(txt));
  s->kind = MEET_KINDS.value(0);
  return s;
}

std::optional<Meeting> SyncState::chosen() const {
  if (!target) return std::nullopt;
  for (const Meeting& meeting : meetings)
    if (meeting.id == *target) return meeting;
  return std::nullopt;
}

void SyncState::choose(std::optional<qint64> id) {
  target = id;
  // Set for an empty id too: picking "a new meeting" is as much a choice as picking a listed one,
  // and applyDraft is told of it.
  chosenByPerson_ = true;
  touch();
}

QCoro::Task<void> SyncState::load(Model& model) {
  if (started) co_return;
  started = true;
  const auto keep = shared_from_this();
  // `keep` holds this state but not the model, which may be gone after an await, so `m` is checked
  // before it is used again.
  const QPointer<Model> m(&model);
  const TranscriptPath path = txt;
  const QString metaFile = globals().metaFile;

  QFuture<int> reading =
      QtConcurrent::run(aiPool(), [path, metaFile] { return recordMinutes(path, metaFile); });
  minutes_ = co_await reading;
  placeInTime(*this, txt, minutes_);
  touch();

  std::optional<HubList> list;
  QString failure;
  try {
    const QString action = QStringLiteral("nork_meetings");
    const QByteArray reply = co_await hub(action);
    list = HubList::decode(reply);
    // An undecodable reply leaves by the same way as a HubError.
    if (!list) failure = QStringLiteral("відповідь не читається");
  } catch (const HubError& e) {
    failure = e.text();
  }
  if (!m) co_return;
  if (!list) {
    error = "Хаб не відповідає: " + failure;
    thinking = false;
    touch();
    co_return;
  }
  const auto start = recordStart(txt);
  meetings = byGap(list->meetings, start);
  people = list->people;
  const auto link = m->synced().constFind(fileNameOf(txt));
  const bool filed = link != m->synced().constEnd();
  if (filed) target = link->id;
  // A stored link wins over nearness in time. byGap has put the nearest meeting first, so looking
  // at that one is enough.
  if (!target && !meetings.isEmpty() && gap(meetings.first(), start) < kNearSeconds) {
    target = suggested = meetings.first().id;
    reason = QStringLiteral("Найближча за часом");
  }
  touch();

  std::optional<Draft> proposal;
  // The draft is kept in the model by transcript, so another state for the same recording reuses
  // it. A failed one is not kept, and is asked for again.
  if (m->drafts.contains(txt)) {
    proposal = m->drafts.value(txt);
  } else {
    proposal = co_await draft();
    if (!m) co_return;
    if (proposal) m->drafts.insert(txt, *proposal);
  }
  thinking = false;
  // Read after the await, so a placement made while the AI was working counts. It sets the kind
  // even when there is no proposal.
  const Placement placement = m->placement(txt);
  if (placement.kind) kind = *placement.kind;
  if (proposal) {
    DraftContext context;
    context.storedTitle = m->titles().value(fileNameOf(txt));
    context.placedKind = placement.kind;
    // Looked up anew: `link` dates from before the await, and the meeting may have been filed
    // since.
    context.filed = m->synced().contains(fileNameOf(txt));
    context.targetChosen = chosenByPerson_;
    context.meetings = meetings;
    context.people = people;
    applyDraft(*this, *proposal, context);
  }
  touch();
}

QCoro::Task<std::optional<Draft>> SyncState::draft() {
  const auto keep = shared_from_this();
  const TranscriptPath path = txt;
  if (recognitionFailed(path)) co_return std::nullopt;
  // Copies for the worker thread, which must not read fields that the main thread may change
  // meanwhile.
  const QList<Meeting> listed = meetings;
  const QList<Person> hubPeople = people;
  const int minutes = minutes_;
  QFuture<QByteArray> reading = QtConcurrent::run(aiPool(), [path, minutes, listed, hubPeople] {
    return draftInput(path, minutes, listed, hubPeople, readBytes(path).value_or(QByteArray()));
  });
  const QByteArray input = co_await reading;
  const QString prompt = draftPrompt(globals().rules);
  const Result<QString> reply = co_await askClaude(prompt, input);
  if (!reply) co_return std::nullopt;
  co_return draftFromReply(*reply);
}

QCoro::Task<void> SyncState::send(Model& model) {
  const auto keep = shared_from_this();
  const QPointer<Model> m(&model);
  error.clear();
  if (recognitionFailed(txt)) {
    error = noTranscriptText();
    touch();
    co_return;
  }
  touch();
  for (const Kind k : {Kind(Kind::Short), Kind(Kind::Long), Kind(Kind::Problems)}) {
    // Descriptions already on disk are kept, so a send repeated after a failure makes only the
    // missing ones.
    if (QFileInfo::exists(descFile(txt, k))) continue;
    sending = "Nork AI пише: " + k.id() + "…";
    touch();
    const bool made = co_await describe(*m, txt, k);
    if (!m) co_return;
    if (!made) {
      sending.clear();
      error = "Не вдалося зробити: " + k.id();
      touch();
      co_return;
    }
  }
  sending = QStringLiteral("Вношу в НОРК…");
  touch();

  const TranscriptPath path = txt;
  QFuture<FilingTexts> reading = QtConcurrent::run(aiPool(), [path] { return filingTexts(path); });
  const FilingTexts texts = co_await reading;
  // Copies just the form part of this state, after the descriptions are done, so edits made
  // meanwhile are sent. The same copy fills gaps in the hub's reply below.
  const FilingForm form = *this;
  const QJsonObject body = filingBody(form, texts);
  const QString action = QStringLiteral("nork_meeting");
  QByteArray reply;
  try {
    reply = co_await hub(action, body);
  } catch (const HubError& e) {
    error = e.text();
    sending.clear();
    touch();
    co_return;
  }
  if (!m) co_return;
  // A reply that does not read as a meeting with its id confirms nothing.
  const std::optional<HubMeeting> made = HubMeeting::fromReply(reply);
  if (!made || !made->id) {
    error = QStringLiteral("Хаб не підтвердив запис");
    sending.clear();
    touch();
    co_return;
  }
  SyncInfo info;
  info.id = *made->id;
  info.title = made->title.value_or(form.name);
  info.day = made->day.value_or(form.day);
  info.at = QDateTime::currentDateTimeUtc();
  info.kind = made->kind;
  m->markSynced(txt, info);
  // The meeting is already filed and linked here; this only tells the person about the cut.
  if (graphemeCount(texts.brief) > kBriefLimit)
    notify(QStringLiteral("Внесено, але є обмеження"),
           QStringLiteral("Хаб обрізав короткий опис до 5000 знаків"), txt, false);
  // Reached only once the hub has confirmed; an earlier return leaves `syncing` as it was.
  m->syncing.set(false);
  sending.clear();
  touch();
}

}  // namespace nork
