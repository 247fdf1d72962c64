#pragma once

// A disk that fills, without mounting anything and for root as for any user:
// while it lives, no file of this process may grow past `bytes`, so a write
// beyond that fails with EFBIG as one on a full disk fails with ENOSPC. The
// signal the kernel would send for it is ignored meanwhile. Limit and signal
// come back when it goes, also when the test fails on the way.

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace nork::test {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    signalSaved_ = ::sigaction(SIGXFSZ, &ignore, &signal_) == 0;
    limitSaved_ = ::getrlimit(RLIMIT_FSIZE, &limit_) == 0;
    struct rlimit lower = limit_;
    lower.rlim_cur = bytes;
    const bool lowered = limitSaved_ && ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    EXPECT_TRUE(signalSaved_ && lowered) << "the file size limit could not be set";
  }
  ~FullDisk() {
    if (limitSaved_) ::setrlimit(RLIMIT_FSIZE, &limit_);
    if (signalSaved_) ::sigaction(SIGXFSZ, &signal_, nullptr);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  struct rlimit limit_ {};
  struct sigaction signal_ {};
  bool limitSaved_ = false;
  bool signalSaved_ = false;
};

}  // namespace nork::test
