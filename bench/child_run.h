#pragma once

// Outside programs the benchmarks hold the program up against (grep, ffmpeg):
// started with an argument list, their output collected, and what they cost
// in wall time and in CPU time of their own.

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/types.h>

namespace nork::bench {

class Child {
 public:
  // Starts `argv` (the program looked up on PATH) with standard input from
  // /dev/null and standard error dropped; `env` entries ("NAME=value") are
  // set on top of this process's environment. False when it cannot start.
  bool start(const QStringList& argv, const QStringList& env = {});
  // Reads its standard output to the end and waits for it.
  bool wait();

  QByteArray output() const { return out_; }
  double wallSeconds() const { return wall_; }
  // User plus system time of the program and its own children.
  double cpuSeconds() const { return cpu_; }
  int exitCode() const { return code_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  QElapsedTimer clock_;
  QByteArray out_;
  double wall_ = 0;
  double cpu_ = 0;
  int code_ = -1;
};

// CPU time of this process, every thread, in seconds.
double ownCpuSeconds();

}  // namespace nork::bench
