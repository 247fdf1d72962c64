#include "net/transfer_watch.h"

#include <QNetworkReply>
#include <QTimer>

namespace nork {

std::shared_ptr<const TransferState> watchTransfer(QNetworkReply* reply, const TransferLimits& limits,
                                                   qint64 bodySize) {
  auto state = std::make_shared<TransferState>();
  // Both timers are children of the reply: they go with it.
  auto* idle = new QTimer(reply);
  idle->setSingleShot(true);
  auto* answer = new QTimer(reply);
  answer->setSingleShot(true);
  QObject::connect(idle, &QTimer::timeout, reply, [reply, state] {
    state->idle = true;
    reply->abort();
  });
  QObject::connect(answer, &QTimer::timeout, reply, [reply, state] {
    state->late = true;
    reply->abort();
  });
  const int answerMs = limits.answerMs;
  const auto answering = [answer, answerMs] {
    if (!answer->isActive()) answer->start(answerMs);
  };
  // Qt gives no total for a body read once; the caller knows it.
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                   [idle, answering, bodySize](qint64 sent, qint64) {
                     if (sent < bodySize) {
                       idle->start();
                       return;
                     }
                     // All out: what is left on its way in the system's buffers moves unseen,
                     // so from here until the answer begins only the answer limit counts.
                     idle->stop();
                     answering();
                   });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [idle, answering] {
    idle->start();
    answering();
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [idle, answering](qint64, qint64) {
    idle->start();
    answering();
  });
  idle->start(limits.idleMs);
  return state;
}

}  // namespace nork
