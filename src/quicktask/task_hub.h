#pragma once

// The quick task panel's own hub: its address, the login file it shares with
// the hub login, and the two requests the task-chat page needs ("nork_login",
// "nork_chat"), sent to the fixed remote hub whatever the workspace.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/result.h"

QT_BEGIN_NAMESPACE
class QNetworkAccessManager;
QT_END_NAMESPACE

namespace nork {

// Scheme and host of the remote hub, no trailing "/". A test may point it at
// a loopback server through NORK_TEST_SHOT_HUB; nothing else is taken from there.
QString taskHost();
// taskHost() + "/api/".
QString taskHub();
// The task-chat page.
QUrl taskPageUrl();
// Whether `page` has the hub's own origin: scheme, host and port.
bool isTaskOrigin(const QUrl& page);

// "~/whisper/kalyn/auth.json" under the account's home, never NORK_HOME.
QString taskAuthFile();
// The stored login token: a non-empty "token" text, else none.
std::optional<QString> taskToken();

// Seconds of sound in a 16 kHz, 16-bit mono WAV of `bytes` bytes (44-byte
// header), to one decimal, halves away from zero.
double taskVoiceSeconds(qsizetype bytes);

// Every character but letters and digits (of any script) as %XX of its UTF-8.
QString taskQueryText(const QString& text);

// "Немає звʼязку з Хабом": no answer came from the hub.
QString taskNoLinkText();

// One POST to taskHub() + `action`. With `auth`, the stored token goes along,
// and a missing one fails with "login" before anything is sent; a 401 or 403
// whose "error" is "Немає доступу" removes the login file. The failure text
// is the hub's "error", "Хаб відповів <status>" or, when no answer came,
// "Немає звʼязку з Хабом". A body that is not a JSON object reads as {}.
// The request goes once: Qt never sends it again by itself. `sent`, when
// given, tells whether the whole request had gone out (or an answer began)
// by the end, so the hub may have acted on it whatever the outcome.
QCoro::Task<Result<QJsonObject>> taskCall(QNetworkAccessManager& network, QString action, QByteArray body,
                                          QString contentType, int timeoutSeconds, bool auth,
                                          bool* sent = nullptr);

// One chat message to the hub, the reply for the page: {"login": true} without
// a login; otherwise the hub's reply or {"error": …} (with "login": true when
// the login went meanwhile), with "rec" from `recording` added.
// `sent` as for taskCall; false when nothing was sent.
QCoro::Task<QJsonObject> taskChat(QNetworkAccessManager& network, QJsonObject message, QByteArray body,
                                  std::function<bool()> recording, bool* sent = nullptr);

// Trades a login and password for a token kept in taskAuthFile() (owner-only
// from the first byte); the reply for the page: {"ok": true} or {"error": …}.
// The login is sent trimmed and lower-cased and stored as typed.
QCoro::Task<QJsonObject> taskLogin(QNetworkAccessManager& network, QString login, QString password);

}  // namespace nork
