/*
 * Holds one process-wide dictation pointer, null until installTaskDictation sets it; nothing here
 * deletes the object.
 */
#include "quicktask/task_dictation.h"

namespace nork {

namespace {

TaskDictation*& installed() {
  static TaskDictation* dictation = nullptr;
  return dictation;
}

}  // namespace

TaskDictation* taskDictation() {
  return installed();
}

void installTaskDictation(TaskDictation* dictation) {
  installed() = dictation;
}

}  // namespace nork
