#include "core/log.h"

namespace nork {

// Info and up by default, so the debug trail stays silent until asked for.
Q_LOGGING_CATEGORY(lcCore, "nork.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "nork.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLibrary, "nork.library", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTasks, "nork.tasks", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHub, "nork.hub", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "nork.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPortable, "nork.portable", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecorder, "nork.recorder", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHotkeys, "nork.hotkeys", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "nork.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "nork.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAi, "nork.ai", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFlow, "nork.flow", QtInfoMsg)
Q_LOGGING_CATEGORY(lcClip, "nork.clipboard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdater, "nork.updater", QtInfoMsg)

}  // namespace nork
