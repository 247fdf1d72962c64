#pragma once

// The authentication header every hub request carries, and where it may go.

#include <QString>
#include <optional>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

namespace nork {

// The fixed cookie of the login, the portable worker's own hub calls and the
// screenshot upload. Not a credential: the hub tells its clients apart by it.
inline constexpr char hubCookie[] = "ne=yxjuy";

struct AuthHeader {
  QString header;  // "X-NORK-Token" or "X-NORK-Secret"
  QString value;
};

// No line break or other control character (DEL among them): such a value
// would split the header and let it write headers of its own.
bool fitsInHeader(const QString& value);

// The stored login's token, else the workspace secret, else none. Both files
// are read afresh at every call.
std::optional<AuthHeader> hubAuth();

// The header travels only over https, or over plain http to this machine itself.
bool mayCarryAuth(const QUrl& url);

// Shown when a hub address would send the header in the clear.
QString insecureHubText();

}  // namespace nork
