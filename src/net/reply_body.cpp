#include "net/reply_body.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace nork {

namespace {

// What Qt may hold of a reply before it stops reading the socket.
constexpr qint64 kReadBuffer = 256 << 10;

}  // namespace

void limitReadBuffer(QNetworkReply* reply, qint64 bytes) {
  QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
  reply->setReadBufferSize(bytes);
  QObject::connect(reply, &QNetworkReply::requestSent, reply,
                   [reply, bytes] { reply->setReadBufferSize(bytes); });
}

std::shared_ptr<ReplyBody> ReplyBody::take(QNetworkReply* reply, qint64 cap) {
  std::shared_ptr<ReplyBody> body(new ReplyBody(reply, cap));
  const std::weak_ptr<ReplyBody> weak = body;
  const auto drain = [weak] {
    if (const auto held = weak.lock()) held->drain();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, drain);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  // Before whoever awaits the reply hears that it finished: connected first.
  QObject::connect(reply, &QNetworkReply::finished, reply, drain);
  limitReadBuffer(reply, kReadBuffer);
  return body;
}

const QByteArray& ReplyBody::bytes() const {
  return bytes_;
}

void ReplyBody::drain() {
  if (!reply_ || tooLarge_) return;
  const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
  bool tooMuch = declared.isValid() && declared.toLongLong() > cap_;
  while (!tooMuch && reply_->bytesAvailable() > 0) {
    const QByteArray chunk = reply_->read(kReadBuffer);
    if (chunk.isEmpty()) break;
    if (bytes_.size() + chunk.size() > cap_)
      tooMuch = true;
    else
      bytes_ += chunk;
  }
  if (!tooMuch) return;
  tooLarge_ = true;
  bytes_.clear();
  bytes_.squeeze();
  // May finish the reply, and resume whoever awaits it, right here.
  reply_->abort();
}

}  // namespace nork
