#pragma once

// The time rules of a request to the hub. Never its total length: a long
// recording on a slow line takes what it takes. A request fails when no byte
// went out, or later no byte of the answer came in, for the idle limit; or
// when its answer has not ended within the answer limit of the moment the
// last request byte went out (or the answer began, if that came first), so a
// hub that drips its answer cannot hold the call for ever.

#include <QtGlobal>

#include <memory>

QT_BEGIN_NAMESPACE
class QNetworkReply;
QT_END_NAMESPACE

namespace nork {

struct TransferLimits {
  int idleMs = 30000;
  int answerMs = 60000;
};

// What the watch saw; read it once the reply has finished.
struct TransferState {
  bool idle = false;  // aborted: nothing moved for the idle limit
  bool late = false;  // aborted: the answer took longer than its limit
};

// Watches `reply`, whose request body is `bodySize` bytes, from now on and
// aborts it at a limit. The watch lives as long as the reply; the state
// outlives both.
std::shared_ptr<const TransferState> watchTransfer(QNetworkReply* reply, const TransferLimits& limits,
                                                   qint64 bodySize);

}  // namespace nork
