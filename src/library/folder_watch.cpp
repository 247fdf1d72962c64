/*
 * Tells a caller which names in one folder changed since its last poll, or that it must look at
 * everything. Each poll first checks that the path still leads to the watched folder, then drains
 * the queued inotify events without blocking. When no watch is left it reports `all` and tries to
 * set a new one, so the first poll of a folder reports `all` too. The inotify descriptor outlives
 * single watches, and `wd_` is -1 while there is none.
 */
#include "library/folder_watch.h"

#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

#include "core/log.h"

namespace nork {

namespace {

// File systems whose every change, whoever makes it, reaches the watch; a
// network or stacked one can change under it unseen.
bool reportsEveryChange(const QByteArray& dir) {
  struct statfs fs;
  if (::statfs(dir.constData(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

FolderWatch::FolderWatch(FolderWatch&& other) noexcept
    : dir_(std::move(other.dir_)),
      fd_(std::exchange(other.fd_, -1)),
      wd_(std::exchange(other.wd_, -1)),
      dev_(other.dev_),
      ino_(other.ino_) {}

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  dir_ = std::move(other.dir_);
  fd_ = std::exchange(other.fd_, -1);
  wd_ = std::exchange(other.wd_, -1);
  dev_ = other.dev_;
  ino_ = other.ino_;
  return *this;
}

void FolderWatch::stop() {
  // Events already queued for this watch stay in the descriptor; poll tells them apart by their
  // `wd`.
  if (wd_ >= 0) ::inotify_rm_watch(fd_, wd_);
  wd_ = -1;
}

FolderWatch::Changes FolderWatch::poll(const QString& dir) {
  Changes out;
  if (dir != dir_) {
    stop();
    dir_ = dir;
  }
  const QByteArray path = QFile::encodeName(dir_);
  // Another folder put at the path (its parent renamed, say) is not the one
  // watched.
  struct stat st;
  const bool there = !dir_.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
  if (wd_ >= 0 && (!there || st.st_dev != dev_ || st.st_ino != ino_)) stop();

  if (wd_ >= 0) {
    // Aligned because the events are read in place. One takes at most 16 + 256 = 272 bytes, name
    // included, so the buffer holds many.
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        // EAGAIN is the normal end, an empty queue. Other errors except EINTR give the watch up,
        // and the code below reports `all`.
        if (got < 0 && errno != EAGAIN && errno != EINTR) stop();
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        // An overflow event carries `wd` -1, so it must be tested before the comparison below,
        // which would skip it as a leftover.
        if (e->mask & IN_Q_OVERFLOW) {
          out.all = true;
        } else if (e->wd != wd_) {
          continue;  // left over from a watch given up earlier
        } else if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
          out.all = true;
          stop();
        } else if (e->len > 0) {
          // `len` counts the zero padding after the name; building from the pointer stops at the
          // first zero.
          out.names.insert(QByteArray(e->name));
        }
      }
    }
    if (wd_ >= 0) return out;
  }

  out.all = true;
  out.names.clear();
  // On other file systems no watch is set, so every poll reports `all`.
  if (!there || !reportsEveryChange(path)) return out;
  if (fd_ < 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    qCDebug(lcLibrary) << "no folder watch:" << errno;
    return out;
  }
  // Set before the caller learns of `all`, so what changes during its full look is queued for the
  // next poll.
  wd_ = ::inotify_add_watch(fd_, path.constData(), kMask);
  if (wd_ < 0) {
    qCDebug(lcLibrary) << "no folder watch:" << errno;
    return out;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  return out;
}

}  // namespace nork
