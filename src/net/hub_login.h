#pragma once

// The hub login: the prompt's texts and the one request that trades a login
// and password for a token kept in auth.json.

#include <QCoro/QCoroTask>
#include <QString>

#include "core/dialogs.h"
#include "core/result.h"

namespace nork {

// The prompt: "Вхід в Nork", the message and a blank line before the standing
// hint when there is a message, "Увійти" and "Пізніше".
Alert loginAlert(const QString& message);

// The login as sent: spaces and tabs trimmed from both ends (line breaks kept),
// lower-cased.
QString loginName(const QString& typed);

// The name of this computer that the hub shows beside the token.
QString deviceName();

// Sends "nork_login" and, on success, writes auth.json. The value is the name
// to greet; a failure's text is what the prompt shows next. The password goes
// only into the request body and nowhere else. Runs on the main thread.
QCoro::Task<Result<QString>> sendLogin(QString login, QString password);

}  // namespace nork
