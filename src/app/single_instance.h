#pragma once

// One running copy per data root. The running copy holds the data root's lock,
// owns a well-known name on the session bus that serves
// org.freedesktop.Application, and listens on a socket in the runtime folder for
// starts that have no bus. A later start reaches it through either, asks it to
// show itself (or to open the files it was given) and ends; one that finds the lock held but reaches nobody
// says so and ends with a failure, before it has read or written any store.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/relaunch.h"

class QLocalServer;

namespace nork {

// The bus name and the object path of the copy serving the current data root.
QString instanceBusName();
QString instanceObjectPath();
// The socket of the copy serving the current data root; empty without a
// runtime folder.
QString instanceSocketPath();

class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Decides at start-up, after the globals are installed and the application
  // object exists. Nothing: this process is the running copy now and goes on.
  // A status: the process ends at once with it (0 when the running copy was
  // asked to show itself).
  std::optional<int> claim();

  // What an activation does. Activations that arrive before it is set wait.
  void setActivate(std::function<void()> activate);
  // What opening local files does.
  void setOpen(std::function<void(const QStringList& paths)> open);
  // Files this start hands to the running copy ("--import") instead of only
  // asking it to show itself; the running copy opens them. Set before claim.
  void setHandOver(const QStringList& paths) { handOver_ = paths; }

 public Q_SLOTS:
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
  Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);

 private:
  void becomeRunningCopy();
  void listen();
  void activate();

  std::function<void()> activate_;
  std::function<void(const QStringList&)> open_;
  QStringList handOver_;
  bool pending_ = false;  // an activation came before there was anything to show
  QLocalServer* server_ = nullptr;
  bool exported_ = false;
};

}  // namespace nork
