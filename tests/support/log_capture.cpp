/*
 * Routes Qt's process-wide message stream through a static handler that keeps the lines of one
 * category and passes the rest on. The handler is a plain function pointer with no context
 * argument, so it finds its object through `current`.
 */
#include "log_capture.h"

#include <QtCore/QMutexLocker>

namespace nork::test {

namespace {

LogCapture* current = nullptr;

}  // namespace

LogCapture::LogCapture(const QString& category) : category_(category) {
  QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
  // Set before the handler is installed, so the first message to reach it already has a capture to
  // go to.
  current = this;
  previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previous_);
  current = nullptr;
  QLoggingCategory::setFilterRules(QString());
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogCapture* self = current;
  if (!self) return;
  if (context.category && self->category_ == QLatin1String(context.category)) {
    const QMutexLocker lock(&self->mutex_);
    self->lines_ << message;
    return;
  }
  if (self->previous_) self->previous_(type, context, message);
}

QStringList LogCapture::lines() const {
  const QMutexLocker lock(&mutex_);
  return lines_;
}

QStringList LogCapture::linesWith(const QString& text) const {
  QStringList out;
  for (const QString& line : lines())
    if (line.contains(text)) out << line;
  return out;
}

}  // namespace nork::test
