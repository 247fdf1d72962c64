#pragma once

// The quick task: the voice of a spoken task waiting for the hub, the panel
// that shows the hub's task-chat page, and the page's requests to the program
// (hub calls, login, dictation, closing, resizing, opening a link). One per
// process, made on first use; the panel itself, with the web engine, comes
// only with the first show.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace nork {

class TaskDictation;

// The panel as the quick task drives it; the view layer builds it.
class TaskPanelView {
 public:
  virtual ~TaskPanelView() = default;
  // Shows the panel: the page again (reloaded when it is not the hub's, else
  // restarted), placed and in front, taking the keyboard.
  virtual void show() = 0;
  // Sets the frame from QuickTask::size() and the screen.
  virtual void place() = 0;
  // Hides the panel and stops the page's timer.
  virtual void close() = 0;
  // Runs a script in the page without waiting for it.
  virtual void run(const QString& script) = 0;
};

class QuickTask : public QObject {
  Q_OBJECT

 public:
  // How the panel is made on the first show.
  using PanelMaker = std::function<std::unique_ptr<TaskPanelView>(QuickTask& task)>;
  // `dictation` is the floating bar's, which records spoken tasks; it
  // outlives the quick task.
  QuickTask(TaskDictation& dictation, PanelMaker maker);

  // The panel once shown, else null.
  TaskPanelView* panel() const { return panel_.get(); }

  // A spoken task's recording (a WAV file's bytes): kept, sent when a login
  // exists, and the panel shown.
  void start(const QByteArray& wav);
  void show();
  void place();
  void close();

  // A request from the page at `page`: ignored unless the page has the hub's
  // origin and `body` is an object; otherwise answered through
  // "window.__norkr(id, reply)" when the work is done.
  void receive(const QUrl& page, const QJsonValue& body);
  // The reply to one request.
  QCoro::Task<QJsonObject> answer(QJsonObject request);

  // Sends the waiting voice when there is one and a login exists; the voice
  // is taken out first, so it goes once. A voice that failed before it had
  // gone out whole waits again, unless a newer one came meanwhile; one that
  // went out is never sent again.
  void sendPending();

  const std::optional<QByteArray>& pendingWav() const { return pendingWav_; }
  double pendingSecs() const { return pendingSecs_; }
  // The panel's wanted size; the page changes it.
  QSize size() const { return size_; }

  // The page's reply script for request `id`.
  static QString replyScript(qint64 id, const QJsonObject& reply);

 Q_SIGNALS:
  // A request was answered (for tests and the panel's own use).
  void answered(qint64 id, const QJsonObject& reply);

 private:
  // A task dictation records now.
  bool recordingTask() const;
  QCoro::Task<void> sendVoice(QByteArray wav, double secs);
  QCoro::Task<void> handle(QJsonObject body);
  QCoro::Task<QJsonObject> loginThenSend(QString login, QString password);

  TaskDictation& dictation_;
  PanelMaker maker_;
  std::unique_ptr<TaskPanelView> panel_;
  QNetworkAccessManager network_;
  std::optional<QByteArray> pendingWav_;
  double pendingSecs_ = 0;
  QSize size_{400, 440};
};

}  // namespace nork
