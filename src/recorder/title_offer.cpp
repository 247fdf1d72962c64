#include "recorder/title_offer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/title_text.h"
#include "core/file_copy.h"
#include "core/graphemes.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/titles.h"
#include "platform/private_folders.h"
#include "portable/recognize.h"
#include "recorder/recorder.h"

namespace nork {

namespace {

// A transcript this short says too little to name the meeting.
constexpr int kMinChars = 120;

// Recognises a copy of the chunk in a fresh folder of the user's own (mode
// 0700), removed with everything in it before returning. Blocks: off the main
// thread only.
std::optional<QString> chunkText(const QString& chunk) {
  // A name nobody had; one a crash left is removed at the next start.
  const QString dir = makePrivateFolder(QStringLiteral("work"));
  if (dir.isEmpty()) return std::nullopt;
  const QString copy = dir + QStringLiteral("/zapys.aac");
  std::optional<QString> text;
  if (copyRegular(chunk, copy) && recognize(copy)) text = readText(dir + QStringLiteral("/zapys.txt"));
  QDir(dir).removeRecursively();
  return text;
}

QThreadPool* offerPool() {
  // Never joined at exit: quitting must not wait for a recognition.
  static QThreadPool* pool = new QThreadPool;
  return pool;
}

}  // namespace

QCoro::Task<void> offerTitle(Recorder& recorder, QString chunk) {
  const QPointer<Recorder> r(&recorder);
  // The recording that asks: a stop or a newer recording drops the answer.
  const std::optional<QDateTime> asking = r->started();
  if (!asking) co_return;

  QFuture<std::optional<QString>> recognising =
      QtConcurrent::run(offerPool(), [chunk] { return chunkText(chunk); });
  const std::optional<QString> text = co_await recognising;
  if (!r || !text || graphemeCount(*text) < kMinChars) co_return;
  if (!r->titleIdea().isEmpty()) co_return;

  const QString prompt = offerPrompt();
  const QByteArray input = text->toUtf8();
  const Result<QString> reply = co_await askClaude(prompt, input);
  if (!r) co_return;
  if (!reply) {
    ignoreFailure(reply, lcRecorder, "title proposal");
    co_return;
  }
  const QString title = titleOfReply(*reply);
  if (title.isEmpty() || r->started() != asking) co_return;
  r->titleIdea.set(fitTitle(title));
}

}  // namespace nork
