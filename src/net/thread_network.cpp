#include "net/thread_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <memory>

namespace nork {

QNetworkAccessManager& threadNetwork() {
  // A pointer that follows the manager: a test's next application gets a new one.
  thread_local QPointer<QNetworkAccessManager> manager;
  // Off the main thread the thread owns it, and it goes on that thread when the thread ends.
  thread_local std::unique_ptr<QNetworkAccessManager> owned;
  if (manager) return *manager;
  QCoreApplication* app = QCoreApplication::instance();
  if (app && app->thread() == QThread::currentThread()) {
    manager = new QNetworkAccessManager(app);
  } else {
    owned = std::make_unique<QNetworkAccessManager>();
    manager = owned.get();
  }
  return *manager;
}

}  // namespace nork
