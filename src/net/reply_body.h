#pragma once

// The body of a hub reply, taken as it comes and never held past a cap. Qt
// keeps no more than a small read buffer of the reply; the rest waits in the
// socket until it is taken, so a reply that never ends costs no memory.

#include <QByteArray>
#include <QPointer>
#include <memory>

class QNetworkReply;

namespace nork {

// Holds Qt to `bytes` of `reply` in memory, so that the rest waits in the
// socket until it is read; called right after the request is made. Qt starts
// a request with a body only from the event loop, and a limit set before
// that start is lost: the start is run here first, and the limit set once
// more when the request is out.
void limitReadBuffer(QNetworkReply* reply, qint64 bytes);

class ReplyBody {
 public:
  // Starts taking `reply`'s body; called before the reply is awaited. Past
  // `cap` bytes, or when the reply declares more, the reply is aborted.
  static std::shared_ptr<ReplyBody> take(QNetworkReply* reply, qint64 cap);

  // The whole body once the reply has finished; empty when it was too large.
  const QByteArray& bytes() const;
  bool tooLarge() const { return tooLarge_; }

 private:
  ReplyBody(QNetworkReply* reply, qint64 cap) : reply_(reply), cap_(cap) {}
  void drain();

  QPointer<QNetworkReply> reply_;
  qint64 cap_;
  QByteArray bytes_;
  bool tooLarge_ = false;
};

}  // namespace nork
