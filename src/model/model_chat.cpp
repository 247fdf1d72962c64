#include "model/model_chat.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/meeting_chat.h"
#include "model/model.h"

namespace nork {

namespace {

void setAsking(Model& m, const QString& path, bool on) {
  m.asking.update([&](TextSet& s) { on ? void(s.insert(path)) : void(s.remove(path)); });
}

}  // namespace

QList<ChatLine> chat(const Model& m, const TranscriptPath& transcript) {
  const auto held = m.chats().constFind(transcript);
  if (held != m.chats().constEnd()) return *held;
  return readChat(transcript);
}

void saveChat(Model& m, const TranscriptPath& transcript, const QList<ChatLine>& lines) {
  m.chats.update([&](ChatMap& chats) { chats.insert(transcript, lines); });
  // Shown like every other store's failure; the lines stay in memory.
  m.reportSave(writeChat(transcript, lines));
}

QCoro::Task<void> ask(Model& model, TranscriptPath transcript, QString question) {
  const QPointer<Model> m(&model);
  const QString text = question.trimmed();
  if (text.isEmpty() || m->asking().contains(transcript)) co_return;

  QList<ChatLine> lines = chat(*m, transcript);
  lines << ChatLine(true, text);
  saveChat(*m, transcript, lines);
  setAsking(*m, transcript, true);

  QFuture<AiRequest> reading =
      QtConcurrent::run(aiPool(), [transcript, lines] { return chatRequest(transcript, lines); });
  const AiRequest request = co_await reading;
  if (!m) co_return;
  const Result<QString> reply = co_await askClaude(request.prompt, request.input);
  if (!m) co_return;
  setAsking(*m, transcript, false);

  // The answer joins the chat as it stood with the question, in the meeting
  // that was asked, whatever is open by now.
  lines << ChatLine(false, chatAnswer(reply));
  saveChat(*m, transcript, lines);
}

}  // namespace nork
