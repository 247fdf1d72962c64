#pragma once

#include <QLoggingCategory>

namespace nork {

// The AI jobs' trail of what failed quietly; never prompts, replies or meeting text.
Q_DECLARE_LOGGING_CATEGORY(lcAi)

}  // namespace nork
