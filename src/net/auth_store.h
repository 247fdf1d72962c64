#pragma once

// The stored hub login, auth.json.

#include <QJsonObject>
#include <QString>

#include "core/result.h"

namespace nork {

// <data root>/auth.json, the stored hub login.
QString authFile();

// The file's four keys from a successful login reply: "token", "company"
// ("kalyn" when the reply has none), "name" (the reply's user name, else empty)
// and "login".
QJsonObject authRecord(const QJsonObject& reply, const QString& login);

// Writes `bytes` to `path` atomically, readable and writable by the owner
// only from the first byte: the new file is made with those rights, never
// with the umask's. The folder is made when missing.
Done writePrivateFile(const QString& path, const QByteArray& bytes);

// The record above into authFile(), compact.
Done saveAuth(const QJsonObject& record);

}  // namespace nork
