#pragma once

// The one transport through which hub actions are sent.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>

namespace nork {

// Why a hub call failed. Callers show `text()`; the code only tells the kinds apart.
class HubError : public std::exception {
 public:
  enum Code {
    Transport = 0,  // no answer: the connection, the address, the time-out
    Status = 1,     // answered, but not with status 200
    NoLogin = 2,    // nothing to authenticate with; nothing was sent
  };

  HubError(int code, QString text);
  int code() const { return code_; }
  const QString& text() const { return text_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  int code_;
  QString text_;
  QByteArray utf8_;
};

// What one send may take: no byte moving either way for the idle limit, or
// its answer not ended within the deadline of the request being out, fails
// it; never its total length. Then the largest reply kept, and how much of the
// hub's own error text reaches the user.
struct HubLimits {
  int idleMs = 30000;
  int deadlineMs = 60000;
  qint64 maxReplyBytes = 8 << 20;
  int maxErrorChars = 300;
};
HubLimits hubLimits();
// For tests that cannot wait a minute.
void setHubLimits(const HubLimits& limits);

// Sends one action as a JSON POST to the hub and returns the body of its
// status-200 reply, whatever it holds; every other outcome throws HubError,
// a reply past the size limit and a send past its limits included.
// A connection lost before the answer is tried again, three sends in all,
// except for the actions that make something on the hub ("nork_task_new",
// "nork_record", "nork_meeting" without an id), which are sent at most once.
// Call it on the main thread; it resumes there.
QCoro::Task<QByteArray> hub(QString action, QJsonObject body = {});

}  // namespace nork
