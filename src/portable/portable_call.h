#pragma once

// The portable worker's own hub requests: one JSON action with the fixed
// cookie and the caller's authentication header, no retries.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include "core/result.h"
#include "portable/hub_auth.h"

QT_BEGIN_NAMESPACE
class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;
QT_END_NAMESPACE

namespace nork {

// The access manager of the worker's requests, on the main thread.
QNetworkAccessManager& portableNetwork();

// A POST to `url` with the fixed cookie, `auth` and `contentType`, no cookie
// store and the given overall limit.
QNetworkRequest portableRequest(const QUrl& url, const QByteArray& contentType, const AuthHeader& auth,
                                int timeoutMs);

QString hubSilentText();
QString hubRefusedText();

}  // namespace nork
