/*
 * Turns a raw timed transcript into a speaker-labelled one through a chain of tool calls, and
 * starts the AI outputs a meeting still lacks. Reading and writing run on the AI pool, while the
 * shared state is changed between awaits, so the model pointer is tested again before it is used
 * after a suspension. The path's entry in `shaping` is both the progress text and the hold that
 * turns a second run away, so every way out after it is set must remove it. The checks near the
 * end look mostly at files and items, which lets generateAll() be repeated and fill only gaps.
 */
#include "model/model_shaping.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

#include "ai/ai_tool.h"
#include "ai/notify.h"
#include "ai/sections_job.h"
#include "ai/speaker_shaping.h"
#include "core/constants.h"
#include "core/dialogs.h"
#include "core/kinds.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/marks.h"
#include "library/pending_audio.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_forming.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"
#include "tasks/split_issues.h"

namespace nork {

namespace {

const QString kShapeFailed = QStringLiteral("Не вдалося оформити транскрибацію");

// The marks travel with the chunks because they are needed again after the replies, to correct the
// labels and to add participants.
struct ShapeInput {
  QStringList chunks;
  QList<Mark> marks;
};

// Runs on a pool thread, so it takes only the path and touches no Model. The marks go into the
// lines before the split, so the chunks already carry them.
ShapeInput readShapeInput(const TranscriptPath& transcript) {
  ShapeInput input;
  input.marks = speakerMarks(transcript);
  const QStringList lines = markSpeakers(rawTimed(transcript).split(QLatin1Char('\n')), input.marks);
  input.chunks = shapeChunks(lines);
  return input;
}

// No progress removes the entry and frees the path for another run; an empty string still counts
// as an entry and holds it.
void setShaping(Model& m, const QString& path, const std::optional<QString>& progress) {
  m.shaping.update([&](TextMap& s) { progress ? void(s.insert(path, *progress)) : void(s.remove(path)); });
}

void setShapeFailed(Model& m, const QString& path, bool on) {
  m.shapeFailed.update([&](TextSet& s) { on ? void(s.insert(path)) : void(s.remove(path)); });
}

void setShapeError(Model& m, const QString& path, const std::optional<QString>& text) {
  const QString k = shapeKey(path);
  m.errors.update([&](TextMap& e) { text ? void(e.insert(k, *text)) : void(e.remove(k)); });
}

// The failed flag keeps reload() from starting the same meeting again at its next pass; it stays
// until shape() is next started for this path.
void fail(Model& m, const TranscriptPath& transcript, const QString& body) {
  setShaping(m, transcript, std::nullopt);
  setShapeFailed(m, transcript, true);
  notify(kShapeFailed, body, transcript, false);
}

}  // namespace

QString shapeKey(const TranscriptPath& transcript) {
  return transcript + QStringLiteral("|shape");
}

QCoro::Task<void> shape(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  if (m->shaping().contains(transcript)) co_return;
  if (recognitionFailed(transcript)) {
    setShapeError(*m, transcript, noTranscriptText());
    co_return;
  }
  // Held from the start, so a second start during the reading finds it.
  setShaping(*m, transcript, QString());
  setShapeFailed(*m, transcript, false);
  setShapeError(*m, transcript, std::nullopt);

  QFuture<ShapeInput> reading =
      QtConcurrent::run(aiPool(), [transcript] { return readShapeInput(transcript); });
  const ShapeInput input = co_await reading;
  if (!m) co_return;
  if (input.chunks.isEmpty()) {
    fail(*m, transcript, QStringLiteral("Порожній текст"));
    co_return;
  }

  // Read once, so all chunks are asked with the same participants even if the list changes
  // meanwhile.
  const QStringList participants = m->participants(transcript);
  QString output;
  QStringList known;
  for (int i = 0; i < input.chunks.size(); ++i) {
    setShaping(*m, transcript, shapeProgress(i + 1, int(input.chunks.size())));
    // Chunks go one after another because each prompt needs the speakers gathered so far: of three
    // chunks, the first gets an empty list and the third gets the list updated after replies one
    // and two.
    const QString prompt = shapePrompt(participants, i == 0 ? QStringList() : known, !input.marks.isEmpty());
    const Result<QString> reply = co_await askClaude(prompt, input.chunks[i].toUtf8());
    if (!m) co_return;
    if (!reply) {
      // The earlier chunks' replies go too; the shaped file stays as it was.
      qCDebug(lcAi) << "shaping stopped at chunk" << i + 1;
      fail(*m, transcript, stemOf(transcript));
      co_return;
    }
    // Trimming and adding one newline makes every chunk start on its own line, however the reply
    // ended.
    output += reply->trimmed() + QLatin1Char('\n');
    known = knownSpeakers(known, *reply);
  }

  // The markers come out before the marks are applied to the joined text, so labels set by hand
  // have the last word.
  const QByteArray bytes = applySpeakerMarks(withoutMarkers(output), input.marks).toUtf8();
  const QString file = shapedFile(transcript);
  QFuture<Done> writing = QtConcurrent::run(aiPool(), [file, bytes] { return writeFileAtomic(file, bytes); });
  const Done written = co_await writing;
  if (!m) co_return;
  if (!written) {
    // The work is lost unless the person learns it was not kept.
    setShapeError(*m, transcript, written.error());
    fail(*m, transcript, written.error());
    co_return;
  }

  // Each name once; marks without text and general talk name no person.
  QStringList names;
  for (const Mark& mark : input.marks)
    if (mark.text && *mark.text != generalTalk && !names.contains(*mark.text)) names << *mark.text;
  for (const QString& name : names) {
    m->remember(name);
    // The list is read afresh, as it may have changed during the awaits, and only a name not yet
    // in it is toggled.
    if (!m->participants(transcript).contains(name)) m->togglePerson(transcript, name);
  }
  setShaping(*m, transcript, std::nullopt);
  m->tick.set(m->tick() + 1);
}

void reshape(Model& m, const TranscriptPath& transcript) {
  const Alert ask{QStringLiteral("Оформити транскрибацію заново?"),
                  QStringLiteral("Імена спікерів, поставлені вручну, доведеться ставити ще раз."),
                  {QStringLiteral("Оформити"), QStringLiteral("Скасувати")}};
  // 0 is the first button, the one that confirms.
  if (askAlert(ask) != 0) return;
  // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
  shape(m, transcript);
}

bool needsShape(const TranscriptPath& transcript) {
  return !hasSpeakers(transcript) && !QFile::exists(shapedFile(transcript));
}

// Unlike needsShape(), this stays true for a shaped file that still has unnamed speakers.
bool speakersDoubtful(const TranscriptPath& transcript) {
  if (hasSpeakers(transcript)) return false;
  if (!QFile::exists(shapedFile(transcript))) return true;
  return !unnamedSpeakers(transcript).isEmpty();
}

// Only existence is tested, so an empty file counts as present.
QList<Kind> missing(const TranscriptPath& transcript) {
  QList<Kind> kinds;
  for (const Kind kind : Kind::allCases())  // short, long, problems
    if (!QFile::exists(descFile(transcript, kind))) kinds << kind;
  return kinds;
}

bool hasGenerated(const TranscriptPath& transcript) {
  const QList<MeetItem> items = itemsOf(transcript);
  return std::any_of(items.cbegin(), items.cend(),
                     [](const MeetItem& item) { return item.source != source::manual; });
}

bool nothingLeft(const Model& m, const TranscriptPath& transcript) {
  return missing(transcript).isEmpty() && hasGenerated(transcript) && !needsShape(transcript) &&
         m.orphanProblems(transcript).isEmpty();
}

QCoro::Task<void> generateAll(Model& model, TranscriptPath transcript) {
  const QPointer<Model> m(&model);
  // The page's banner already says that the recording was not recognised.
  if (recognitionFailed(transcript)) co_return;
  // Shaping runs alongside; nothing below waits for it.
  if (needsShape(transcript)) shape(*m, transcript);

  // All descriptions start before any is awaited, so their tool runs overlap.
  std::vector<QCoro::Task<bool>> descriptions;
  for (const Kind kind : missing(transcript)) descriptions.push_back(describe(*m, transcript, kind));
  // The results are ignored, so one failed description does not hold back the others or the steps
  // below.
  for (QCoro::Task<bool>& description : descriptions) co_await description;
  if (!m) co_return;

  // Marks that wait to be formed take the place of task generation.
  if (needsMarks(transcript)) {
    co_await formFromMarks(*m, transcript);
  } else if (openTasksCount(transcript) < taskLimit &&
             (!m->orphanProblems(transcript).isEmpty() ||
              (marksOf(transcript).isEmpty() && !hasGenerated(transcript)))) {
    // Orphan problems are looked up after the descriptions end, so newly written ones can count.
    // With generated items and no orphan problem, a repeat run asks for nothing.
    co_await generateTasks(*m, transcript);
  }
  if (!m) co_return;

  if (needsSections(transcript)) co_await makeSections(*m, transcript);
}

void ModelAutoJobs::shape(const QString& transcript) {
  // Without the namespace the call would find this method itself.
  nork::shape(m_, transcript);
}

}  // namespace nork
