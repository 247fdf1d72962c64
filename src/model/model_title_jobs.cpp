/*
 * Gets meeting titles from the AI tool and keeps them in the model's title map under the
 * transcript's file name. makeTitle reads the transcript on the AI pool and gives a short
 * recording a fixed title without asking; shortenTitle sends one overlong title per call. Both
 * store the tool's answer only if the title is still the one they started from.
 */
#include "model/model_title_jobs.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/title_text.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/json_decode.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/titles.h"
#include "model/model.h"

namespace nork {

namespace {

// A recording this short is not worth asking about.
constexpr int kShortChars = 119;
constexpr qint64 kShortBytes = 1999;

struct TitleSource {
  QString material;  // what the tool is sent
  bool tooShort = false;
};

std::optional<TitleSource> readForTitle(const TranscriptPath& transcript) {
  const std::optional<QByteArray> bytes = readBytes(transcript);
  if (!bytes) return std::nullopt;
  const QString text = QString::fromUtf8(*bytes);
  TitleSource source;
  // Both limits must hold: 1999 bytes with 119 graphemes is short, 2000 bytes is not, whatever the
  // count. The size test comes first and spares counting graphemes in long transcripts.
  source.tooShort = bytes->size() <= kShortBytes && graphemeCount(text) <= kShortChars;
  if (!source.tooShort) source.material = titleMaterial(text);
  return source;
}

void setTitle(Model& m, const TranscriptName& name, const QString& title) {
  m.titles.update([&](NameMap& map) { map.insert(name, title); });
}

// Failures are left for the next change: the map in memory keeps the title.
void saveTitles(const Model& m) {
  const Done saved = saveStore(globals().titlesFile, encodeTitles(m.titles()), globals().dataRoot,
                               storeCap::titles, [](const QByteArray& bytes) {
                                 const auto root = parseJson(bytes);
                                 return root && asTextMap(*root).has_value();
                               });
  ignoreFailure(saved, lcAi, "titles");
}

// Returns a copy that stays valid across waits, and nullopt for an untitled meeting, which
// makeTitle can tell from an empty title.
std::optional<QString> titleOf(const Model& m, const TranscriptName& name) {
  const auto at = m.titles().constFind(name);
  return at != m.titles().cend() ? std::optional<QString>(*at) : std::nullopt;
}

}  // namespace

void markAutoTitle(const TranscriptPath& transcript, bool autoTitle) {
  // The whole set is read, changed and written back with no wait between, so another main-thread
  // job cannot slip in a change that this write would lose.
  TextSet names = autoTitles();
  const TranscriptName name = fileNameOf(transcript);
  if (autoTitle)
    names.insert(name);
  else
    names.remove(name);
  settings::titlesAuto.set(names);
}

TextSet autoTitles() {
  return settings::titlesAuto.value();
}

QCoro::Task<void> makeTitle(Model& model, TranscriptPath transcript, bool final) {
  const QPointer<Model> m(&model);
  const TranscriptName name = fileNameOf(transcript);
  // Both before the first wait, so a reload meanwhile finds them.
  m->naming.insert(name);
  // Compared again after the tool answers. An untitled meeting gives nullopt, and a title typed
  // meanwhile makes the two differ, so the answer is dropped.
  const std::optional<QString> before = titleOf(*m, name);
  if (final) markAutoTitle(transcript, false);

  QFuture<std::optional<TitleSource>> reading =
      QtConcurrent::run(aiPool(), [transcript] { return readForTitle(transcript); });
  const std::optional<TitleSource> source = co_await reading;
  if (!m) co_return;
  if (!source) {
    // Tried again at a later reload.
    if (final) markAutoTitle(transcript, true);
    // Only this exit takes the name out again; the later ones leave it in `naming`.
    m->naming.remove(name);
    co_return;
  }
  if (source->tooShort) {
    setTitle(*m, name, kShortRecord);
    saveTitles(*m);
    m->reload();
    co_return;
  }

  const QString prompt = titlePrompt();
  const QByteArray input = source->material.toUtf8();
  const Result<QString> reply = co_await askClaude(prompt, input);
  if (!m) co_return;
  if (!reply) {
    ignoreFailure(reply, lcAi, "title");
    co_return;
  }
  // The person or another job was faster.
  if (titleOf(*m, name) != before) co_return;
  const QString title = titleOfReply(*reply);
  // An empty answer changes nothing, so a title set while recording stays.
  if (title.isEmpty()) co_return;
  setTitle(*m, name, fitTitle(title));
  saveTitles(*m);
  m->reload();
}

QCoro::Task<void> shortenTitle(Model& model) {
  const QPointer<Model> m(&model);
  QStringList tried = settings::titlesShort.value();
  if (m->shortening) co_return;
  std::optional<TranscriptName> name;
  QString longTitle;
  // Stops at the first title over the limit whose meeting is not in the tried list; the others
  // wait for later calls. A title of exactly titleLimit graphemes is not too long.
  for (auto it = m->titles().cbegin(); it != m->titles().cend(); ++it) {
    if (graphemeCount(*it) > titleLimit && !tried.contains(it.key())) {
      name = it.key();
      longTitle = *it;
      break;
    }
  }
  if (!name) co_return;
  // Set only once a title is found, so the early returns above need no reset. Each later exit with
  // the model alive must clear it, or no further title would be shortened.
  m->shortening = true;
  // Stored before the tool runs, so each title is tried once, across restarts too.
  tried.append(*name);
  // The list holds file names, not titles: a failed run is not repeated, and a later long title of
  // the same meeting is skipped too.
  settings::titlesShort.set(tried);

  const QString prompt = shortenPrompt();
  const QByteArray input = longTitle.toUtf8();
  const Result<QString> reply = co_await askClaude(prompt, input);
  if (!m) co_return;
  if (!reply) {
    ignoreFailure(reply, lcAi, "shortened title");
    m->shortening = false;
    co_return;
  }
  const QString title = titleOfReply(*reply);
  // A title typed while the tool ran stays: only the long one is replaced.
  if (!title.isEmpty() && titleOf(*m, *name) == longTitle) setTitle(*m, *name, fitTitle(title));
  saveTitles(*m);
  // Raised even when the title was left as it was.
  m->tick.set(m->tick() + 1);
  m->shortening = false;
}

}  // namespace nork
