#pragma once

// The speech model's download: streamed into a hidden file beside the model's
// place and hashed as it comes, so the file is never held in memory, then moved
// into place only when its SHA-256 is the expected one.

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

QT_BEGIN_NAMESPACE
class QNetworkReply;
class QTemporaryFile;
QT_END_NAMESPACE

namespace nork {

struct ModelSource {
  QUrl url;
  QString sha256;  // 64 lower-case hexadecimal digits
  QString dest;
};

// modelURL, modelSHA256 and modelDest(). Tests serve a small file from a
// loopback server instead and name it with NORK_TEST_MODEL_URL and its digest
// with NORK_TEST_MODEL_SHA256; each is read only when set.
ModelSource modelSource();

// "Перший запуск: модель розпізнавання <percent>%"
QString modelProgressText(int percent);

// The percent to announce for `received` of `total` bytes, or -1: steps of
// five, each at most once, never before the size is known.
int progressStep(qint64 received, qint64 total, int lastAnnounced);

// The wait before the next attempt after `failures` failed downloads in a row
// (at least one): `base`, doubled for each earlier failure, never over an hour.
std::chrono::milliseconds modelRetryDelay(int failures, std::chrono::milliseconds base);

// Why a download failed. The user is told which: a missing network wants
// another remedy than a file that is not the model.
struct ModelFailure {
  enum Kind { noNetwork, refused, wrongFile, notSaved };
  Kind kind = wrongFile;
  int status = 0;  // the server's answer, when it refused
  QString where;   // the host that could not be reached, or the folder not written
};

// The failure toast: why, and when the next attempt comes.
QString modelFailureText(const ModelFailure& why, std::chrono::milliseconds delay);

// What the waiting meeting page tells of a missing model: the download's
// percent while one runs (`percent` -1 before the first), else why the last
// one failed; then where a copy for a computer without a network comes from
// and the digest it must have.
QString modelStateText(bool downloading, int percent, const QString& failure, const ModelSource& source);

// The most a download may bring: the model is about 1.6 GB, so anything far
// past that is not it and must not fill the disk.
inline constexpr qint64 maxModelBytes = qint64(4) << 30;

class ModelDownload : public QObject {
  Q_OBJECT
 public:
  ModelDownload(ModelSource source, QObject* parent = nullptr);
  ~ModelDownload() override;

  // Begins; `finished` follows exactly once, on this thread.
  void start();

  // Why it failed, once `finished(false)` came.
  ModelFailure failure() const { return failure_; }

 Q_SIGNALS:
  void progress(int percent);
  // True when the verified file is at its place.
  void finished(bool placed);

 private:
  void drain();
  void done();
  void fail(ModelFailure::Kind kind);

  ModelSource source_;
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<QTemporaryFile> file_;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  ModelFailure failure_;
  qint64 received_ = 0;
  int announced_ = -1;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace nork
