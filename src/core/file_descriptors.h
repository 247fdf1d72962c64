#pragma once

// Descriptor-level pieces shared by the core's readers, writers and copier.
// Only core's own sources include this.

#include <QByteArray>
#include <QString>

#include <utility>

namespace nork {

// Closes a descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();
  int release() { return std::exchange(fd_, -1); }
  // Closes now, reporting the error a delayed write may surface only here.
  int close();

 private:
  int fd_;
};

// Ukrainian reasons for an errno, as the person reads them after "не вдалося …".
QString readReasonFor(int error);
QString writeReasonFor(int error);
QString notRegularText();

// A regular file (after links, unless `flags` says O_NOFOLLOW) opened for
// reading, in blocking mode. It is opened with O_NONBLOCK so that a FIFO opens
// at once instead of waiting for a writer, and is then refused like every
// special file. On failure the descriptor is invalid and `reason` says why.
struct OpenedRegular {
  Fd fd;
  QString reason;
};
OpenedRegular openRegularFd(int dir, const QByteArray& name, int flags = 0);

// Writes every byte, through EINTR and short writes; false with errno set.
bool writeAll(int fd, const char* at, qint64 size);

}  // namespace nork
