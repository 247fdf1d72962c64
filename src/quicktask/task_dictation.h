#pragma once

// What the quick task needs of the floating bar's dictation: whether it
// records or works on a recording, its mode, and starting and ending a spoken
// task. The quick task is made with it.

#include <QString>

namespace nork {

class TaskDictation {
 public:
  virtual ~TaskDictation() = default;
  // A dictation records (any mode).
  virtual bool on() const = 0;
  // A finished dictation is being worked on.
  virtual bool busy() const = 0;
  // The current mode; "task" for a spoken quick task.
  virtual QString mode() const = 0;
  // Starts a hands-free dictation in task mode; its recording comes back to
  // QuickTask::start.
  virtual void startTask() = 0;
  // Ends the running dictation.
  virtual void finish() = 0;
};

}  // namespace nork
