#pragma once

// The self-updater: asks the hub which version is the newest, and on the
// user's word downloads that build, checks it against the announced SHA-256,
// leaves a script that puts it in place once this process has ended, and
// quits. One for the life of the process, on the main thread.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>

#include "core/published.h"
#include "core/result.h"

class QNetworkReply;

namespace nork {

// An address the manifest and the package may come from: https, or plain
// http to this computer.
bool isUpdateAddress(const QUrl& url);

enum class UpdaterField { latest, busy };

class Updater : public QObject, private Announcer<UpdaterField> {
  Q_OBJECT
 public:
  // `quit` asks the application to quit through its quit path, true when it
  // goes; without one nothing quits and no installation is left waiting.
  explicit Updater(std::function<bool()> quit);
  ~Updater() override;

  // The version of the last manifest read; empty until one was.
  Published<QString, UpdaterField> latest{this, UpdaterField::latest};
  // The step of a running installation; empty when none runs.
  Published<QString, UpdaterField> busy{this, UpdaterField::busy};
  // The package's SHA-256 from the last manifest read; empty when it had none.
  QString sha;
  // The package's size in bytes from the last manifest read; 0 when it had none.
  qint64 size = 0;

  // A newer version than this program's is known.
  bool available() const;

  // Checks now and then every 30 minutes. Once, at launch.
  void start();
  // The program ends: a download under way stops and leaves nothing behind.
  void finish();

  // Reads the manifest; true when `latest` and `sha` were taken from it.
  QCoro::Task<bool> check();

  // Installs the newest version: refused during a recording; returns at once.
  void update(bool recording);
  // The package is being downloaded and checked: cancel() calls it off.
  bool downloading() const;
  // Calls off a running download and removes what it wrote, quietly: the
  // person asked for it, or the program is quitting. The offer stays.
  void cancel();
  // A download that receives no byte for this long fails. Tests shorten it.
  void setStallLimit(std::chrono::milliseconds limit) { stallLimit_ = limit; }

  // Where the manifest and the package are fetched from.
  static QUrl manifestUrl();
  static QUrl packageUrl();

  // The installed program and the process the script waits for; the running
  // ones unless a test names others.
  QString program;
  qint64 pid = 0;

  // The private folder of the downloads and the script; "" until one is made.
  QString folder() const { return folder_; }
  // The script of the last installation that got that far.
  QString scriptPath() const;

 Q_SIGNALS:
  void changed(UpdaterField field);

 private:
  std::function<bool()> quit_;
  void announce(UpdaterField field) override { Q_EMIT changed(field); }
  QCoro::Task<> install();
  QCoro::Task<Result<QString>> download(QString target);
  Result<bool> launchScript(const QString& package);

  QTimer timer_;
  QString folder_;
  QPointer<QNetworkReply> downloading_;
  QString part_;  // the download's file while it is written
  bool cancelled_ = false;
  std::chrono::milliseconds stallLimit_{60000};
};

}  // namespace nork
