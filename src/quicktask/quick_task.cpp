/*
 * Passes requests from the hub's page on to the hub, the dictation or the panel, and delivers
 * recorded tasks. A request goes from receive through handle to answer, and the reply returns to
 * the page as a script call. A recording sits in pendingWav_ until start, a chat "start" message
 * or a successful login calls sendPending while a token exists. Hub calls suspend their coroutine,
 * so another request or recording can arrive before one resumes.
 */
#include "quicktask/quick_task.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>

#include "core/dialogs.h"
#include "core/log.h"
#include "quicktask/task_dictation.h"
#include "quicktask/task_hub.h"

namespace nork {

namespace {

// A missing key or a value of another type gives an empty string, which callers treat as absent.
QString textOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

double numberOr(const QJsonObject& object, const char* key, double fallback) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isDouble() ? value.toDouble() : fallback;
}

// "id" when it is a whole number, else 0.
qint64 requestId(const QJsonObject& body) {
  const QJsonValue id = body.value(QStringLiteral("id"));
  if (!id.isDouble()) return 0;
  const double n = id.toDouble();
  // Only whole numbers a qint64 holds exactly: converting any other is undefined.
  if (!(std::abs(n) <= 9007199254740992.0) || n != std::trunc(n)) return 0;
  // 7.0 comes out as 7, while 3.5 and 1e300 have already given 0; the negated comparison above
  // catches NaN too.
  return qint64(n);
}

// A link the page may open: a web address with a host, nothing else.
bool isOpenableLink(const QString& text) {
  if (!text.startsWith(QStringLiteral("http"))) return false;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

}  // namespace

QuickTask::QuickTask(TaskDictation& dictation, PanelMaker maker)
    : dictation_(dictation), maker_(std::move(maker)) {}

void QuickTask::start(const QByteArray& wav) {
  // Replaces a voice still waiting, so at most one is held; its length must change with it.
  pendingWav_ = wav;
  pendingSecs_ = taskVoiceSeconds(wav.size());
  sendPending();
  show();
}

void QuickTask::show() {
  // With an empty maker no panel appears, yet voices are still sent and requests answered.
  if (!panel_ && maker_) panel_ = maker_(*this);
  if (panel_) panel_->show();
}

void QuickTask::place() {
  if (panel_) panel_->place();
}

void QuickTask::close() {
  if (panel_) panel_->close();
}

bool QuickTask::recordingTask() const {
  return dictation_.on() && dictation_.mode() == QStringLiteral("task");
}

void QuickTask::sendPending() {
  // Without a token the voice stays put for a later call.
  if (!pendingWav_ || !taskToken()) return;
  const QByteArray wav = *std::exchange(pendingWav_, std::nullopt);
  sendVoice(wav, pendingSecs_);
}

// Takes the bytes by value: sendPending's own copy is gone while this coroutine is still
// suspended.
QCoro::Task<void> QuickTask::sendVoice(QByteArray wav, double secs) {
  const QJsonObject message{{"op", "voice"}, {"ext", "wav"}, {"secs", secs}};
  bool sent = false;
  const QJsonObject reply = co_await taskChat(
      network_, message, wav, [this] { return recordingTask(); }, &sent);
  const QString error = textOf(reply, "error");
  // A voice that never left waits for the next chance instead of being lost;
  // a newer recording wins. Once it went out whole the hub may have made the
  // task, whatever came back, and sending it again would make a second one.
  const bool failed = !error.isEmpty() || reply.value(QStringLiteral("login")).toBool();
  if (failed && !sent && !pendingWav_) {
    pendingWav_ = wav;
    pendingSecs_ = secs;
  } else if (failed && sent) {
    qCDebug(lcHub) << "quick task: a voice the hub may have is not sent again:" << error;
  }
  if (!error.isEmpty()) flash(QStringLiteral("Задача: ") + error, 4);
}

// Id 7 and {"ok":true} give window.__norkr(7, {"ok":true}). The JSON goes in last, so a "%1"
// inside the reply's text is not taken for a placeholder.
QString QuickTask::replyScript(qint64 id, const QJsonObject& reply) {
  return QStringLiteral("window.__norkr(%1, %2)")
      .arg(id)
      .arg(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

void QuickTask::receive(const QUrl& page, const QJsonValue& body) {
  if (!isTaskOrigin(page) || !body.isObject()) {
    qCDebug(lcHub) << "quick task: a message from" << page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery)
                   << "ignored";
    return;
  }
  handle(body.toObject());
}

QCoro::Task<void> QuickTask::handle(QJsonObject body) {
  // Read before the body is moved away; a request without a usable id is still carried out, and
  // answered under 0.
  const qint64 id = requestId(body);
  const QJsonObject reply = co_await answer(std::move(body));
  if (panel_) panel_->run(replyScript(id, reply));
  Q_EMIT answered(id, reply);
}

QCoro::Task<QJsonObject> QuickTask::answer(QJsonObject request) {
  const QJsonValue action = request.value(QStringLiteral("do"));
  const QString what = action.isString() ? action.toString() : QString();
  if (what == QStringLiteral("chat")) {
    const QJsonObject message = request.value(QStringLiteral("j")).toObject();
    // Does not wait for the voice to arrive: the chat message goes out while the upload may still
    // be running.
    if (message.value(QStringLiteral("op")) == QJsonValue(QStringLiteral("start"))) sendPending();
    co_return co_await taskChat(network_, message, {}, [this] { return recordingTask(); });
  }
  if (what == QStringLiteral("login"))
    co_return co_await loginThenSend(textOf(request, "login"), textOf(request, "password"));
  if (what == QStringLiteral("dictate")) {
    // While a dictation records or is being worked on nothing starts, but the page still gets
    // "ok".
    if (!dictation_.on() && !dictation_.busy()) dictation_.startTask();
  } else if (what == QStringLiteral("dictate_stop")) {
    // Ends a running dictation of any mode, not only a task's.
    if (dictation_.on()) dictation_.finish();
  } else if (what == QStringLiteral("close")) {
    close();
  } else if (what == QStringLiteral("size")) {
    // A width of 1000 becomes 600, and a missing one 400.
    const double w = std::clamp(numberOr(request, "w", 400), 300.0, 600.0);
    const double h = std::clamp(numberOr(request, "h", 440), 240.0, 3000.0);
    size_ = QSize(qRound(w), qRound(h));
    place();
  } else if (what == QStringLiteral("open")) {
    // A refused link is dropped silently; the reply is "ok" either way.
    if (const QString link = textOf(request, "url"); isOpenableLink(link)) openUrl(QUrl(link));
  } else {
    co_return QJsonObject{{"error", QStringLiteral("невідома дія")}};
  }
  co_return QJsonObject{{"ok", true}};
}

QCoro::Task<QJsonObject> QuickTask::loginThenSend(QString login, QString password) {
  const QJsonObject reply = co_await taskLogin(network_, std::move(login), std::move(password));
  // A voice recorded before the login goes out now.
  if (reply.contains(QStringLiteral("ok"))) sendPending();
  co_return reply;
}

}  // namespace nork
