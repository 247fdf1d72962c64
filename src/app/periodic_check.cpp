// The periodic check: new transcripts are announced, the meeting list is
// reloaded, recordings no pass will take are named, and the hub is visited;
// and the answers to the announcements.

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <algorithm>

#include "app/app.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/settings.h"
#include "library/transcripts.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "portable/worker.h"

namespace nork {

namespace {

// The stored announced list; none unless it is a list of texts only.
Notification newTranscriptNotice(const QString& transcript) {
  return {QStringLiteral("Новий запис розшифровано"),
          stemOf(transcript),
          QStringLiteral("new"),
          {{QStringLiteral("txt"), transcript}}};
}

// A recording no pass will take because of its name, named as it can be read.
Notification refusedAudioNotice(const QString& name) {
  return {QStringLiteral("Назва запису недопустима"),
          QStringLiteral("Запис «%1» не буде розпізнано: у назві файлу є недопустимі символи. "
                         "Перейменуйте файл.")
              .arg(name),
          QString(),
          {}};
}

// The hub work of one pass, in order; each step starts when the one before
// has returned.
using HubStep = QCoro::Task<void> (Model::*)();
const HubStep hubSteps[] = {&Model::pingHub, &Model::refreshSync, &Model::pullTaskStates, &Model::pullDiscuss,
                            &Model::autoSync};

// Ends the pass however the coroutine ends.
struct PassEnd {
  QPointer<App> app;
  bool* passing;
  int* ended;
  ~PassEnd() {
    if (!app) return;
    *passing = false;
    ++*ended;
  }
};

}  // namespace

void App::markFirstRun() {
  if (seen_.stored()) return;
  // A first start announces nothing that is already there.
  QStringList names;
  for (const QString& transcript : transcripts()) names << fileNameOf(transcript);
  seen_.set(names);
}

void App::tellRefusedAudio() {
  for (const QString& name : refusedAudioNames()) {
    if (refusedTold_.contains(name)) continue;
    refusedTold_.insert(name);
    center_->post(refusedAudioNotice(name));
  }
}

void App::check() {
  ++checks_;
  QStringList seen = seen_.value();
  QSet<QString> known(seen.cbegin(), seen.cend());
  bool added = false;
  for (const QString& transcript : transcripts()) {
    const QString name = fileNameOf(transcript);
    if (known.contains(name)) continue;
    known.insert(name);
    seen << name;
    added = true;
    center_->post(newTranscriptNotice(transcript));
  }
  // Written only with news: a write every ten seconds keeps the disk awake all day.
  if (added) seen_.set(seen);
  m_->reload();
  tellRefusedAudio();
  // A hub slower than the period would pile passes up; skip while one runs.
  if (passing_) return;
  // A hub that did not answer is asked again after a wait that grows.
  if (hubSkips_ > 0) {
    --hubSkips_;
    return;
  }
  passing_ = true;
  hubPass();
}

QCoro::Task<void> App::hubPass() {
  const PassEnd end{this, &passing_, &passesEnded_};
  for (const HubStep step : hubSteps) {
    if (!end.app) co_return;
    co_await (m_.get()->*step)();
    if (!end.app) co_return;
    if (step != &Model::pingHub) continue;
    if (m_->hubOnline() == true) {
      hubFailures_ = 0;
      continue;
    }
    // The rest would only knock on the same closed door: each failure doubles
    // the wait, up to five minutes, and an answer brings the period back.
    hubFailures_ = std::min(hubFailures_ + 1, 30);
    const qint64 periods =
        std::min<qint64>(qint64(1) << hubFailures_, hubBackOffCeilingMs / std::max(checkInterval_, 1));
    hubSkips_ = int(std::max<qint64>(periods - 1, 0));
    co_return;
  }
}

void App::answer(const QString& action, const QVariantMap& userInfo) {
  const QVariant path = userInfo.value(QStringLiteral("txt"));
  if (path.typeId() != QMetaType::QString) return;
  const QString transcript = path.toString();
  // Only a transcript's place in the transcript folder, though the meeting may
  // have been renamed or removed since the notice: then the application still
  // opens on that page, as the notice promised.
  const QFileInfo file(transcript);
  if (QDir::cleanPath(transcript) != transcript || file.path() != globals().folder ||
      file.suffix() != QLatin1String("txt") || file.completeBaseName().isEmpty())
    return;
  show(transcript, MeetingTab::overview);
  // A description button also writes that description, for a meeting still listed.
  if (const auto kind = Kind::fromId(action); kind && m_->items().contains(transcript))
    generate(*m_, transcript, *kind);
}

}  // namespace nork
