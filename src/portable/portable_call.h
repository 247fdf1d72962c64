#pragma once

// The portable worker's own hub requests: one JSON action with the fixed
// cookie and the caller's authentication header, no retries.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include "core/result.h"
#include "net/hub_auth.h"
#include "net/transfer_watch.h"

QT_BEGIN_NAMESPACE
class QNetworkRequest;
class QUrl;
QT_END_NAMESPACE

namespace nork {

// A POST to `url` with the fixed cookie, `auth` and `contentType` and no
// cookie store; its time rules come from watchTransfer.
QNetworkRequest portableRequest(const QUrl& url, const QByteArray& contentType, const AuthHeader& auth);

// The time rules of the worker's JSON calls and of its audio uploads: a
// minute of nothing moving fails a call; an upload may take as long as bytes
// keep going out, and the hub then has half an hour to answer.
struct PortableLimits {
  TransferLimits call{60000, 60000};
  TransferLimits audio{300000, 1800000};
};
PortableLimits portableLimits();
// For tests that cannot wait that long.
void setPortableLimits(const PortableLimits& limits);

QString hubSilentText();
QString hubRefusedText();

}  // namespace nork
