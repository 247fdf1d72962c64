#pragma once

// The controller of portable mode: one for the life of the process, living on
// the main thread. It logs in to the hub, fetches the speech model, and every
// 10 seconds transcribes new recordings and uploads the finished ones.

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>

#include "core/result.h"
#include "net/hub_auth.h"

namespace nork {

class ModelDownload;
struct ModelFailure;

class Portable : public QObject {
  Q_OBJECT
 public:
  static Portable& shared();

  // In portable mode only: makes the folders and the seen list, asks for a
  // login when none is stored, fetches the model and starts the tick. Once, at
  // launch, on the main thread.
  void start();

  // One tick: a pass starts when whisper-cli and the model are in place and
  // none runs. Otherwise the recordings wait, untouched, and whoever waits for
  // one is told what is missing.
  void tick();

  // What recognition lacks now (speechEngineGap), found at the start and at
  // every tick; empty when nothing is missing, and always outside portable
  // mode, where another program transcribes.
  QString engineGap() const { return gap_; }

  // A pass (with its upload) runs; passes never overlap.
  bool busy() const { return busy_; }

  // One pass: new audio recognised on the thread pool, then the upload.
  static QCoro::Task<> work();

  // Sends `body` to <hub base><action> with the fixed cookie and `auth`; no
  // retry. The reply's object when the hub answers status 200 with a JSON
  // object; a failure text otherwise. Main thread.
  static QCoro::Task<Result<QJsonObject>> call(QString action, QJsonObject body, AuthHeader auth);

  // One pass over the upload queue "done.tsv"; entries not delivered stay.
  static QCoro::Task<> upload();

  // How often the tick comes. Tests shorten it.
  void setTickInterval(std::chrono::milliseconds interval) { timer_.setInterval(interval); }

 Q_SIGNALS:
  // A pass and its upload ended.
  void passEnded();
  void engineGapChanged();
  // New recordings wait because recognition lacks `gap`; `transcript` is the
  // meeting the newest of them becomes. Once for each recording and gap.
  void recognitionWaits(const QString& gap, const QString& transcript);

 public:
  // A model download runs; a second one is never started beside it.
  bool downloading() const { return downloading_; }
  // The last percent the running download announced; -1 before the first.
  int modelPercent() const { return modelPercent_; }
  // Why the last download failed, with when the next one comes; empty while
  // one runs, after success and before any failed.
  QString modelFailure() const { return modelFailure_; }

  // modelStateText of the running or last download while the model is
  // missing; empty once it is in place.
  QString modelState() const;

  // A login prompt is due or open, or its answer is on its way to the hub:
  // windows that want the person's attention wait for loginSettled.
  bool loginDue() const { return loginDue_; }

  // Asks for the hub login with `message` above the standing hint (empty for
  // none), sends it and keeps the token. A failed attempt asks again with the
  // reason; "Пізніше" ends it until the next launch. Returns once the prompt
  // is answered; the request runs on without blocking.
  void login(const QString& message = {});

  // Fetches the speech model when it is missing, announcing the progress, and
  // tries again later after a failure until the model is in place. Returns at
  // once.
  void ensureModel();

  // The wait before the first retry of a failed model download; each further
  // failure doubles it, up to an hour. Tests shorten it.
  void setModelRetryDelay(std::chrono::milliseconds delay) { retryDelay_ = delay; }

 Q_SIGNALS:
  // A model download ended: placed, or failed with a retry due.
  void modelFinished(bool placed);
  // The download started, announced a percent, or ended.
  void modelStateChanged();
  // The login prompt was answered with "Пізніше", or the login succeeded.
  void loginSettled();

 private:
  explicit Portable(QObject* parent = nullptr);
  void modelDone(bool placed, const ModelFailure& why);
  void findGap();
  void tellWaiting();
  void settleLogin();

  bool downloading_ = false;
  bool busy_ = false;
  bool started_ = false;
  bool loginDue_ = false;
  int modelPercent_ = -1;
  QString modelFailure_;
  QString gap_;
  QSet<QString> told_;  // gap and recording key of every notice given
  QTimer timer_;
  int modelFailures_ = 0;
  std::chrono::milliseconds retryDelay_{60000};
};

}  // namespace nork
