#pragma once

// The outside programs this process runs that must end with it: the AI tool
// (in a process group of its own) and the recognisers. They are ended when the
// program quits, and a child whose parent dies some other way is sent SIGTERM
// by the system.

#include <QtCore/QtGlobal>
#include <chrono>

namespace nork {

// A started child, by its process id; `group`: it leads a process group, and
// the whole group is signalled. Any thread.
void trackChild(qint64 pid, bool group);
void untrackChild(qint64 pid);

// In the child, between fork and exec (a QProcess child process modifier):
// asks for SIGTERM when the parent dies; exits at once if it already has.
// `parent` is the parent's pid, read before the fork.
void endWithParent(pid_t parent);

// Marks the program as quitting, sends SIGTERM to every tracked child, waits
// up to `grace` for them and sends SIGKILL to those still there.
void endChildren(std::chrono::milliseconds grace);

// endChildren has begun: a child that ends now was ended, it did not fail.
bool childrenEnding();

// The quit was called off: children started from now on are left to run.
// Tests end the children and go on in the same process.
void resumeChildren();

}  // namespace nork
