/*
 * Holds the state of the dictation capture and of the trigger press behind it, and signals when
 * that state changes. Each operation stores its fields through one compare-and-store helper, joins
 * the results and signals at most once, after the last store, so a listener sees the finished
 * state. The order of calls is left to the callers.
 */
#include "flow/flow_capture.h"

#include <utility>

namespace nork {

FlowCapture::FlowCapture(QObject* parent) : QObject(parent) {}

template <typename T>
bool FlowCapture::put(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

// Once per operation, and only for a real change: the triggers run every few
// milliseconds and mostly change nothing.
void FlowCapture::announce(bool any) {
  if (any) Q_EMIT changed();
}

void FlowCapture::choose(const QString& dictMode, bool enter) {
  // Both stores run before their results are joined; put() || put() would skip the second whenever
  // the first changed something.
  const bool a = put(dictMode_, dictMode);
  const bool b = put(enter_, enter);
  announce(a || b);
}

void FlowCapture::begin(bool handsFree, const QDateTime& at) {
  const bool a = put(on_, true);
  const bool b = put(hands_, handsFree);
  const bool c = put(t0_, at);
  announce(a || b || c);
}

void FlowCapture::setApp(const QString& app) {
  announce(put(app_, app));
}

void FlowCapture::goHandsFree() {
  announce(put(hands_, true));
}

void FlowCapture::end() {
  // Mode, start time and program stay readable after the end.
  const bool a = put(on_, false);
  const bool b = put(hands_, false);
  announce(a || b);
}

void FlowCapture::setBusy(bool busy) {
  announce(put(busy_, busy));
}

void FlowCapture::press(const QDateTime& at, int width, const QString& baseKey, const QString& how) {
  const bool a = put(down_, true);
  const bool b = put(downAt_, at);
  const bool c = put(width_, width);
  const bool d = put(baseKey_, baseKey);
  const bool e = put(how_, how);
  const bool f = put(skip_, false);
  announce(a || b || c || d || e || f);
}

void FlowCapture::widen(int width, const QString& dictMode, bool enter) {
  const bool a = put(width_, width);
  const bool b = put(dictMode_, dictMode);
  const bool c = put(enter_, enter);
  announce(a || b || c);
}

void FlowCapture::skipRelease() {
  announce(put(skip_, true));
}

void FlowCapture::release() {
  announce(put(down_, false));
}

void FlowCapture::tap(const QDateTime& at) {
  announce(put(lastTap_, at));
}

void FlowCapture::forgetTap() {
  announce(put(lastTap_, QDateTime()));
}

void FlowCapture::ctrlDown(const QDateTime& at) {
  // Repeated calls in one press keep its first time, and a spoilt press stays spoilt until
  // ctrlUp().
  if (ctrlTap_) return;
  ctrlTap_ = at;
  put(ctrlClean_, true);
  announce(true);
}

void FlowCapture::ctrlSpoilt() {
  announce(put(ctrlClean_, false));
}

void FlowCapture::ctrlUp() {
  // ctrlClean_ is left as it was, so it can still be read once the key is up.
  announce(put(ctrlTap_, std::optional<QDateTime>()));
}

}  // namespace nork
