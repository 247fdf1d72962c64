#pragma once

// The one network access manager of each thread that talks to the network:
// the hub, the portable worker, the updater, the screenshot upload and the
// speech server share the connections of their thread.

QT_BEGIN_NAMESPACE
class QNetworkAccessManager;
QT_END_NAMESPACE

namespace nork {

// The calling thread's manager, made on first use. The main thread's goes with
// the application; another thread's goes when that thread ends.
QNetworkAccessManager& threadNetwork();

}  // namespace nork
