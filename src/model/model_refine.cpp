#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/line_refine.h"
#include "ai/notify.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "model/model.h"
#include "model/model_chat.h"

namespace nork {

namespace {

void setBusy(Model& m, const QString& key, bool on) {
  m.busy.update([&](TextSet& s) { on ? void(s.insert(key)) : void(s.remove(key)); });
}

}  // namespace

QCoro::Task<void> refine(Model& model, TranscriptPath transcript, Kind kind, QString line, QString comment) {
  const QPointer<Model> m(&model);
  const QString k = key(transcript, kind);
  if (m->busy().contains(k)) co_return;
  // Held before the files are touched, so a second start finds it at once and
  // leaves no clarification of its own.
  setBusy(*m, k, true);

  const QString entry = contextEntry(line, comment);
  QFuture<AiRequest> reading = QtConcurrent::run(aiPool(), [transcript, kind, entry] {
    // The clarification stays whatever the tool does.
    ignoreFailure(appendContext(transcript, entry), lcAi, "clarification not kept");
    return refineRequest(transcript, kind);
  });
  const AiRequest request = co_await reading;
  if (!m) co_return;

  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;

  if (reply) {
    const QString file = descFile(transcript, kind);
    const QByteArray bytes = reply->toUtf8();
    QFuture<Done> writing =
        QtConcurrent::run(aiPool(), [file, bytes] { return writeFileAtomic(file, bytes); });
    const Done written = co_await writing;
    if (!m) co_return;
    // Held until the file is written, so no later run's reply lands first.
    setBusy(*m, k, false);
    if (written) {
      m->tick.set(m->tick() + 1);
      co_return;
    }
  } else {
    setBusy(*m, k, false);
  }
  notify(QStringLiteral("Не вдалося уточнити"), reply.error(), transcript, false);
}

}  // namespace nork
