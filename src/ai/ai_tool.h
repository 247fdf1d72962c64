#pragma once

// The one place where the outside AI tool is started: the prompt as an
// argument, the material only through standard input, a time limit, and the
// answer or a short Ukrainian failure text.

#include <QByteArray>
#include <QString>
#include <chrono>

#include "core/result.h"

class QThreadPool;

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

struct AiToolLimits {
  std::chrono::milliseconds timeout;  // then SIGTERM to the tool's process group
  std::chrono::milliseconds grace;    // then SIGKILL
  qint64 maxOutput;                   // bytes of standard output kept
};

// aiTimeout, ten seconds of grace and 64 MiB; NORK_TEST_AI_TIMEOUT_MS sets both
// times for tests.
AiToolLimits aiToolLimits();

// The folder of this process's AI runs (mode 0700, under $XDG_RUNTIME_DIR when
// there is one): each run's "<uuid>.in" lives there, mode 0600, for the run
// only. Made on first use and again when it went away.
QString aiWorkFolder();
// Removes that folder now, as a normal end of the process does: for an end
// that skips the process's teardown.
void removeAiWorkFolder();

// The pool the AI jobs read and write meeting files on, off the main thread.
QThreadPool* aiPool();

// Runs the AI tool at globals().claude with "-p", the prompt, "--tools", "",
// "--no-session-persistence". The tool's whole standard output when it ends
// with status 0 and says something; otherwise a failure text, made from its
// output and the first 64 KiB of its standard error (a tool that writes more
// than 16 MiB there is stopped). Never blocks the calling thread, which needs
// an event loop.
QCoro::Task<Result<QString>> askClaude(QString prompt, QByteArray input);

// How many askClaude calls have not ended yet (the main thread's count).
int aiAsksRunning();

// The failure text of a run that printed `out` and `err`: both joined and
// trimmed, the tool's name replaced, or "Nork AI не відповів" when empty.
QString aiFailureText(const QString& out, const QString& err);

}  // namespace nork
