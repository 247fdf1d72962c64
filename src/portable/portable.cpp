#include "portable/portable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "net/hub_login.h"
#include "portable/list_files.h"
#include "portable/model_download.h"
#include "portable/portable_paths.h"
#include "portable/worker.h"

namespace nork {

Portable& Portable::shared() {
  static QPointer<Portable> instance;
  if (!instance) instance = new Portable(QCoreApplication::instance());
  return *instance;
}

Portable::Portable(QObject* parent) : QObject(parent) {
  timer_.setInterval(std::chrono::seconds(10));
  connect(&timer_, &QTimer::timeout, this, &Portable::tick);
}

void Portable::start() {
  if (!portable() || started_) return;
  started_ = true;
  const Globals& g = globals();
  for (const QString& dir :
       {g.dataRoot, g.audioDir, g.folder, g.srtDir, g.home + QStringLiteral("/whisper/models")})
    if (!QDir().mkpath(dir)) qCDebug(lcPortable) << "folder not made";
  // A first start transcribes whatever the audio folder already holds.
  if (!QFileInfo::exists(g.seenFile))
    ignoreFailure(writeFileAtomic(g.seenFile, {}), lcPortable(), "seen list");
  if (!hubAuth()) {
    loginDue_ = true;
    QTimer::singleShot(1000, this, [this] { login(); });
  }
  ensureModel();
  findGap();
  timer_.start();
}

void Portable::findGap() {
  QString gap = speechEngineGap(downloading_);
  if (gap.isEmpty()) gap = listsGap();
  if (gap == gap_) return;
  gap_ = gap;
  Q_EMIT engineGapChanged();
}

void Portable::tellWaiting() {
  const QStringList seenLines = listLines(globals().seenFile);
  const QList<QFileInfo> waiting = newAudio(QSet<QString>(seenLines.cbegin(), seenLines.cend()));
  // One notice for all that wait, so that a full audio folder at a first start
  // does not bring one each.
  bool fresh = false;
  for (const QFileInfo& audio : waiting) {
    const QString key = gap_ + u'\n' + audioKey(audio);
    if (told_.contains(key)) continue;
    told_.insert(key);
    fresh = true;
  }
  if (!fresh) return;
  const MeetingStem stem = audioStem(waiting.last().fileName());
  Q_EMIT recognitionWaits(gap_, meetingPath(globals().folder, stem, QStringLiteral(".txt")));
}

void Portable::tick() {
  if (busy_) return;
  findGap();
  // Without the program or the model a pass would only mark every recording
  // as failed: they wait for them instead.
  if (!gap_.isEmpty()) {
    tellWaiting();
    return;
  }
  busy_ = true;
  const QPointer<Portable> self(this);
  [](QPointer<Portable> self) -> QCoro::Task<> {
    co_await work();
    if (!self) co_return;
    self->busy_ = false;
    Q_EMIT self->passEnded();
  }(self);
}

QCoro::Task<> Portable::work() {
  // Named: a temporary future in the awaited expression is destroyed twice by
  // the compiler in use.
  QFuture<void> recognizing = QtConcurrent::run([] { recognizeNewAudio(); });
  co_await recognizing;
  co_await upload();
}

void Portable::ensureModel() {
  if (downloading_) return;
  const ModelSource source = modelSource();
  if (QFileInfo::exists(source.dest)) return;
  downloading_ = true;
  modelPercent_ = -1;
  modelFailure_.clear();
  if (started_) findGap();
  Q_EMIT modelStateChanged();
  auto* download = new ModelDownload(source, this);
  connect(download, &ModelDownload::progress, this, [this](int percent) {
    modelPercent_ = percent;
    flash(modelProgressText(percent), 30);
    Q_EMIT modelStateChanged();
  });
  connect(download, &ModelDownload::finished, this, [this, download](bool placed) {
    download->deleteLater();
    modelDone(placed, download->failure());
  });
  download->start();
}

void Portable::modelDone(bool placed, const ModelFailure& why) {
  downloading_ = false;
  if (started_) findGap();
  modelPercent_ = -1;
  if (placed) {
    modelFailures_ = 0;
    flash(QStringLiteral("Рушій розпізнавання готовий"), 4);
    Q_EMIT modelStateChanged();
    Q_EMIT modelFinished(true);
    return;
  }
  // A host that keeps serving the wrong file must not cost the whole model
  // every minute: each failure in a row doubles the wait.
  ++modelFailures_;
  const std::chrono::milliseconds delay = modelRetryDelay(modelFailures_, retryDelay_);
  modelFailure_ = modelFailureText(why, delay);
  flash(modelFailure_, 4);
  Q_EMIT modelStateChanged();
  QTimer::singleShot(delay, this, &Portable::ensureModel);
  Q_EMIT modelFinished(false);
}

QString Portable::modelState() const {
  const ModelSource source = modelSource();
  if (QFileInfo::exists(source.dest)) return {};
  return modelStateText(downloading_, modelPercent_, modelFailure_, source);
}

void Portable::settleLogin() {
  if (!loginDue_) return;
  loginDue_ = false;
  Q_EMIT loginSettled();
}

void Portable::login(const QString& message) {
  loginDue_ = true;
  const std::optional<Credentials> answer = askLogin(loginAlert(message));
  if (!answer) {
    settleLogin();
    return;
  }
  const QPointer<Portable> self(this);
  [](QPointer<Portable> self, QString login, QString password) -> QCoro::Task<> {
    const Result<QString> outcome = co_await sendLogin(login, password);
    if (!self) co_return;
    if (outcome) {
      flash(QStringLiteral("Вітаю, ") + *outcome + QStringLiteral("!"), 3);
      self->settleLogin();
      co_return;
    }
    qCDebug(lcPortable) << "login refused or failed";
    // The next prompt comes once this reply is behind us, not inside its signal.
    const QString text = outcome.error();
    QTimer::singleShot(0, self, [self, text] {
      if (self) self->login(text);
    });
  }(self, loginName(answer->login), answer->password);
}

}  // namespace nork
