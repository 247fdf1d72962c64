#pragma once

// A request body Qt can read only once. Qt's HTTP stack quietly sends a
// request again when its connection closes before the answer, but only when
// it can rewind the body; refusing that leaves every resend to the caller.
// Send it with QNetworkRequest::DoNotBufferUploadDataAttribute set and the
// Content-Length given, or Qt copies it into a buffer of its own.

#include <QByteArray>
#include <QIODevice>

namespace nork {

class ReadOnceBody final : public QIODevice {
 public:
  explicit ReadOnceBody(QByteArray bytes);
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 offset_ = 0;
};

}  // namespace nork
