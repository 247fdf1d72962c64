/*
 * Runs a meeting's AI jobs as coroutines: describe writes a description, makeSections a sections
 * file, and ModelAutoJobs forwards automatic starts to makeSections and to the title and
 * suggestion jobs. Both coroutines mark the meeting busy, gather the request on aiPool, await
 * askClaude, write the file on the pool and then move tick. The model may be destroyed during any
 * of these waits, so they hold it through a QPointer and check that after each co_await before
 * touching it.
 */
#include "model/model_ai.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/descriptions.h"
#include "ai/notify.h"
#include "ai/sections_job.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "library/pending_audio.h"
#include "model/model.h"
#include "model/model_suggest.h"
#include "model/model_title_jobs.h"
#include "tasks/ai_items.h"

namespace nork {

namespace {

const QString kBlank = QStringLiteral("Текст транскрибації порожній");
const QString kWrongReply = QStringLiteral("Nork AI повернув не те, спробуйте ще раз");

// insert and remove return different types; the void casts let both share one conditional
// expression.
void setBusy(Model& m, const QString& key, bool on) {
  m.busy.update([&](TextSet& s) { on ? void(s.insert(key)) : void(s.remove(key)); });
}

// No text removes the entry, so a key present in errors means a failure to show.
void setError(Model& m, const QString& key, const std::optional<QString>& text) {
  m.errors.update([&](TextMap& e) { text ? void(e.insert(key, *text)) : void(e.remove(key)); });
}

void setSectioning(Model& m, const QString& path, bool on) {
  m.sectioning.update([&](TextSet& s) { on ? void(s.insert(path)) : void(s.remove(path)); });
}

}  // namespace

QString noTranscriptText() {
  return QStringLiteral("Запис не розпізнано — тексту для Nork AI немає");
}

// True when the file was written, even if the model went away during the write. The transcript is
// taken by value because the coroutine outlives its caller's arguments.
QCoro::Task<bool> describe(Model& model, TranscriptPath transcript, Kind kind) {
  const QPointer<Model> m(&model);
  const QString k = key(transcript, kind);
  if (m->busy().contains(k)) co_return false;
  // The failure text is no meeting: a description of it would reach the hub.
  if (recognitionFailed(transcript)) {
    setError(*m, k, noTranscriptText());
    co_return false;
  }
  // Held before anything is read, so a second start finds it at once.
  setBusy(*m, k, true);
  setError(*m, k, std::nullopt);

  QFuture<std::optional<AiRequest>> reading =
      QtConcurrent::run(aiPool(), [transcript, kind] { return describeRequest(transcript, kind); });
  const std::optional<AiRequest> request = co_await reading;
  if (!m) co_return false;
  if (!request) {
    setBusy(*m, k, false);
    setError(*m, k, kBlank);
    co_return false;
  }

  const Result<QString> reply = co_await askClaude(request->prompt, request->input);
  if (!m) co_return false;

  QString failure;
  if (reply) {
    const QString file = descFile(transcript, kind);
    const QByteArray bytes = reply->toUtf8();
    QFuture<Done> writing =
        QtConcurrent::run(aiPool(), [file, bytes] { return writeFileAtomic(file, bytes); });
    const Done written = co_await writing;
    if (!m) co_return written.ok();
    // Held until the file is written: a run started earlier would let an older
    // reply land over a newer one.
    setBusy(*m, k, false);
    if (written) {
      m->tick.set(m->tick() + 1);
      notify(QStringLiteral("Готово: ") + kind.id(), stemOf(transcript), transcript, false);
      co_return true;
    }
    // A reply that could not be kept is a failure with its reason, not a blank.
    failure = written.error();
  } else {
    setBusy(*m, k, false);
    failure = reply.error();
  }
  setError(*m, k, failure);
  notify(QStringLiteral("Не вдалося зробити опис"), failure, transcript, false);
  co_return false;
}

// The returned task is dropped: the coroutine has already started and carries on by itself,
// reporting through busy, errors and tick.
void generate(Model& m, const TranscriptPath& transcript, Kind kind) {
  describe(m, transcript, kind);
}

// Unlike describe, a meeting whose recognition failed ends here without an error entry.
QCoro::Task<void> makeSections(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  if (m->sectioning().contains(transcript) || recognitionFailed(transcript)) co_return;
  setSectioning(*m, transcript, true);

  QFuture<SectionsRequest> reading =
      QtConcurrent::run(aiPool(), [transcript] { return sectionsRequest(transcript); });
  const SectionsRequest gathered = co_await reading;
  if (!m) co_return;
  // Nothing to ask about: this ends before the error is cleared, so an earlier one stays shown.
  if (gathered.sections == 0) {
    setSectioning(*m, transcript, false);
    co_return;
  }
  const QString k = sectionKey(transcript);
  setError(*m, k, std::nullopt);

  const Result<QString> reply = co_await askClaude(gathered.request.prompt, gathered.request.input);
  if (!m) co_return;
  setSectioning(*m, transcript, false);
  if (!reply) {
    setError(*m, k, reply.error());
    co_return;
  }
  // An undecodable reply and an empty list count alike as wrong, so neither replaces the sections
  // file already there.
  const std::optional<QList<SectionRaw>> raws = parseItems(*reply, decodeSectionRaws);
  if (!raws || raws->isEmpty()) {
    setError(*m, k, kWrongReply);
    co_return;
  }

  // The reply is matched with the sections, problems and ids gathered for the prompt, not with
  // what the files hold by now.
  const QByteArray bytes =
      encodeSectionInfos(sectionInfos(*raws, gathered.sections, gathered.problems, gathered.formedIds));
  const QString file = sectionsFile(transcript);
  const QString root = globals().dataRoot;
  QFuture<Done> writing =
      QtConcurrent::run(aiPool(), [file, bytes, root] { return writeFileAtomic(file, bytes, root); });
  const Done written = co_await writing;
  if (!m) co_return;
  if (!written) {
    // The earlier file stays; the failure shows where the job's errors do.
    setError(*m, k, written.error());
    co_return;
  }
  m->tick.set(m->tick() + 1);
}

ModelAutoJobs::ModelAutoJobs(Model& m) : QObject(&m), m_(m) {}

// The nork:: prefix is needed here and below: inside the class the plain name finds the method
// itself, which hides the free function.
void ModelAutoJobs::makeSections(const QString& transcript) {
  nork::makeSections(m_, transcript);
}

void ModelAutoJobs::makeTitle(const QString& transcript, bool final) {
  nork::makeTitle(m_, transcript, final);
}

void ModelAutoJobs::shortenTitle() {
  nork::shortenTitle(m_);
}

namespace {
// Both transcript and done are held by value in the coroutine's frame, so they last until
// makeSuggest has finished and done is called.
QCoro::Task<void> suggestThen(Model& m, TranscriptPath transcript, std::function<void()> done) {
  co_await makeSuggest(m, transcript);
  done();
}
}  // namespace

void ModelAutoJobs::makeSuggest(const QString& transcript, std::function<void()> done) {
  suggestThen(m_, transcript, std::move(done));
}

}  // namespace nork
