/*
 * Picks the credential for hub requests and decides which addresses may receive it. The stored
 * login is tried first, then the workspace secret; a value that is empty or does not fit in a
 * header is passed over.
 */
#include "net/hub_auth.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

#include "core/globals.h"
#include "core/stored_files.h"
#include "net/auth_store.h"

namespace nork {

namespace {

std::optional<QString> storedToken() {
  const std::optional<QByteArray> bytes = readBytes(authFile(), storeCap::small);
  if (!bytes) return std::nullopt;
  // Broken JSON parses to an empty document, so it ends as "no token" just like a missing key.
  const QJsonValue token = QJsonDocument::fromJson(*bytes).object().value("token");
  if (!token.isString() || token.toString().isEmpty()) return std::nullopt;
  return token.toString();
}

}  // namespace

bool fitsInHeader(const QString& value) {
  return std::none_of(value.begin(), value.end(),
                      [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<AuthHeader> hubAuth() {
  if (const auto token = storedToken(); token && fitsInHeader(*token))
    return AuthHeader{QStringLiteral("X-NORK-Token"), *token};
  if (const auto text = readText(globals().hubSecret, storeCap::small)) {
    // Trimmed first, because a line break at the file's end would fail fitsInHeader.
    const QString secret = text->trimmed();
    if (!secret.isEmpty() && fitsInHeader(secret)) return AuthHeader{QStringLiteral("X-NORK-Secret"), secret};
  }
  return std::nullopt;
}

bool mayCarryAuth(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  return QHostAddress(host).isLoopback();
}

QString insecureHubText() {
  return QStringLiteral("Незахищена адреса Хабу: потрібна https://");
}

}  // namespace nork
