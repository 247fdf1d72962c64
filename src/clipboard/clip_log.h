/*
 * Declares the logging category under which the clipboard code reports failures.
 */
#pragma once

#include <QLoggingCategory>

namespace nork {

Q_DECLARE_LOGGING_CATEGORY(lcClip)

}  // namespace nork
