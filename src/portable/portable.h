#pragma once

// The controller of portable mode: one for the life of the process, living on
// the main thread. It logs in to the hub and fetches the speech model.

#include <QObject>
#include <QString>
#include <chrono>

namespace nork {

class ModelDownload;

class Portable : public QObject {
  Q_OBJECT
 public:
  static Portable& shared();

  // A model download runs; a second one is never started beside it.
  bool downloading() const { return downloading_; }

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

 private:
  explicit Portable(QObject* parent = nullptr);
  void modelDone(bool placed);

  bool downloading_ = false;
  int modelFailures_ = 0;
  std::chrono::milliseconds retryDelay_{60000};
};

}  // namespace nork
