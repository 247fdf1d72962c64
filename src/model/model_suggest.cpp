/*
 * Gathers proposed people and tags for a meeting and applies the ones a person accepts.
 * makeSuggest reads the transcript on the AI pool, asks the tool and overwrites the meeting's
 * suggestion file; suggestions reads that file anew on each call and passes it on with the
 * meeting's current participants and tags. Accepting changes those participants or tags and leaves
 * the file alone, while dropSuggest rewrites the file.
 */
#include "model/model_suggest.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "ai/ai_tool.h"
#include "ai/suggest_text.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/json_decode.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "model/model.h"

namespace nork {

namespace {

std::optional<Suggest> readSuggest(const TranscriptPath& transcript) {
  const std::optional<QByteArray> bytes = readBytes(suggestFile(transcript), storeCap::items);
  if (!bytes) return std::nullopt;
  const std::optional<QJsonValue> root = parseJson(*bytes);
  if (!root) return std::nullopt;
  return Suggest::fromJson(*root);
}

Done writeSuggest(const TranscriptPath& transcript, const Suggest& s) {
  return writeFileAtomic(suggestFile(transcript), QJsonDocument(s.toJson()).toJson(QJsonDocument::Compact),
                         globals().dataRoot);
}

void bump(Model& m) {
  m.tick.set(m.tick() + 1);
}

// What the job sends: none when the transcript is too short to tell anything.
std::optional<QString> suggestText(const TranscriptPath& transcript) {
  // An unreadable transcript counts as empty text. The cut comes before the count, so
  // kSuggestMinText must stay at or below kSuggestText, or no transcript would pass.
  const QString text = leftGraphemes(readText(transcript).value_or(QString()), kSuggestText);
  if (graphemeCount(text) < kSuggestMinText) return std::nullopt;
  return text;
}

}  // namespace

QCoro::Task<void> makeSuggest(Model& model, TranscriptPath transcript) {
  // The model can be destroyed during either wait, so `m` is checked after each one and `model` is
  // not touched again.
  const QPointer<Model> m(&model);
  QFuture<std::optional<QString>> reading =
      QtConcurrent::run(aiPool(), [transcript] { return suggestText(transcript); });
  const std::optional<QString> text = co_await reading;
  if (!m || !text) co_return;

  const QString prompt = suggestPrompt();
  // Built after the first wait, so the tool gets the people and tags as they stand then.
  const QByteArray input = suggestInput(m->knownPeople(), m->lib().tags, *text);
  const Result<QString> reply = co_await askClaude(prompt, input);
  if (!m) co_return;
  if (!reply) {
    ignoreFailure(reply, lcAi, "suggestions");
    co_return;
  }
  const std::optional<Suggest> found = suggestOfReply(*reply);
  if (!found) {
    qCDebug(lcAi) << "suggestions: no object in the answer";
    co_return;
  }
  // The whole file is replaced, so a proposal dropped earlier is back if the tool names it again.
  ignoreFailure(writeSuggest(transcript, *found), lcAi, "suggestion file");
  bump(*m);
}

Suggest suggestions(const Model& m, const TranscriptPath& transcript) {
  return openSuggestions(readSuggest(transcript), m.participants(transcript),
                         carriedTags(m.lib(), m.placement(transcript)));
}

void dropSuggest(Model& m, const TranscriptPath& transcript, const std::optional<QString>& person,
                 const std::optional<QString>& tag) {
  std::optional<Suggest> s = readSuggest(transcript);
  if (!s) return;
  if (person && s->people) s->people->removeAll(*person);
  if (tag && s->tags) s->tags->removeAll(*tag);
  ignoreFailure(writeSuggest(transcript, *s), lcAi, "suggestion file");
  bump(m);
}

namespace {
void takePerson(Model& m, const TranscriptPath& transcript, const QString& name) {
  m.remember(name);
  // togglePerson would take off a person already on the meeting; the check makes a repeated accept
  // harmless.
  if (!m.participants(transcript).contains(name)) m.togglePerson(transcript, name);
  bump(m);
}
}  // namespace

void acceptPerson(Model& m, const TranscriptPath& transcript, const QString& name) {
  takePerson(m, transcript, name);
}

void acceptTag(Model& m, const TranscriptPath& transcript, const QString& name) {
  const QList<Tag>& tags = m.lib().tags;
  // With "Budget" in the library, accepting "budget" uses the existing tag.
  const auto found = std::find_if(
      tags.begin(), tags.end(), [&](const Tag& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; });
  QString id;
  if (found != tags.end()) {
    id = found->id;
  } else {
    Tag tag;
    tag.name = name;
    // The colours go round: with n colours and n tags already there, n % n is 0 and the new tag
    // gets the first colour again.
    tag.color = tagColors.at(tags.size() % tagColors.size());
    id = tag.id;
    // Appending may invalidate `tags` and `found`, so the id is copied out before and neither is
    // used afterwards.
    m.lib.update([&](Library& l) { l.tags.append(tag); });
    m.saveLib();
  }
  if (!m.placement(transcript).tags.contains(id)) m.toggleTag(transcript, id);
  bump(m);
}

void acceptAll(Model& m, const TranscriptPath& transcript) {
  // The open proposals are taken once, so the lists being walked do not shift as each accept
  // changes the meeting.
  const Suggest open = suggestions(m, transcript);
  for (const QString& name : open.people.value_or(QStringList())) takePerson(m, transcript, name);
  for (const QString& tag : open.tags.value_or(QStringList())) acceptTag(m, transcript, tag);
}

QList<Tag> tagsByUse(const Model& m, const TranscriptPath& transcript) {
  // The Library argument picks another overload, so this does not call itself.
  return nork::tagsByUse(m.lib(), m.placement(transcript));
}

QStringList peopleByUse(const Model& m, const TranscriptPath& transcript) {
  return nork::peopleByUse(m.lib(), m.participants(transcript));
}

}  // namespace nork
