#pragma once
// Collects the lines a logging category writes while it lives, with that
// category's debug lines switched on, so a test can count them.

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace nork::test {

class LogCapture {
 public:
  // `category` as named in the code, "nork.portable".
  explicit LogCapture(const QString& category);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const;
  // The lines that contain `text`.
  QStringList linesWith(const QString& text) const;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QString category_;
  QtMessageHandler previous_ = nullptr;
  mutable QMutex mutex_;
  QStringList lines_;
};

}  // namespace nork::test
