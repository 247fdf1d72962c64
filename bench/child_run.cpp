/*
 * Runs another program with its standard output on a pipe and measures its wall and CPU time.
 * start builds the arguments and environment, spawns the process and keeps the read end; wait then
 * drains the pipe, reaps the process and fills in the times and exit code.
 */
#include "child_run.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace nork::bench {

namespace {

double seconds(const timeval& t) {
  return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

}  // namespace

bool Child::start(const QStringList& argv, const QStringList& env) {
  if (argv.isEmpty()) return false;
  int fds[2];
  // Close-on-exec keeps both pipe ends from leaking into the program; the dup2 onto descriptor 1
  // below yields a copy without that flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;

  std::vector<QByteArray> args, vars;
  for (const QString& a : argv) args.push_back(QFile::encodeName(a));
  for (char** e = environ; *e; ++e) {
    const QByteArray entry(*e);
    bool replaced = false;
    // The name is compared with its "=", so an entry for PATH replaces PATH=... but leaves
    // PATHEXT=... alone.
    for (const QString& mine : env)
      replaced = replaced || entry.startsWith(mine.section('=', 0, 0).toUtf8() + "=");
    if (!replaced) vars.push_back(entry);
  }
  for (const QString& mine : env) vars.push_back(mine.toUtf8());
  std::vector<char*> argp, envp;
  for (QByteArray& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (QByteArray& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  clock_.start();
  const int failed = ::posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawnp returns the error number itself. The pid is reset so that a later wait returns
  // false at once.
  if (failed != 0) {
    ::close(fds[0]);
    pid_ = -1;
    return false;
  }
  pipe_ = fds[0];
  return true;
}

bool Child::wait() {
  if (pid_ < 0) return false;
  char chunk[4096];
  // Reading comes before reaping, since a program blocked on a full pipe would never exit. End of
  // file can arrive because start closed this process's write end.
  for (;;) {
    const ssize_t n = ::read(pipe_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out_.append(chunk, n);
  }
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  rusage usage{};
  while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  wall_ = double(clock_.nsecsElapsed()) / 1e9;
  cpu_ = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // Death by a signal gives -1 and a false result; a non-zero exit status still counts as true.
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return code_ >= 0;
}

double ownCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace nork::bench
