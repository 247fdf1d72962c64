#pragma once

#include <QLoggingCategory>

namespace nork {

// Quiet trail of the bar's ignored failures ("nork.flow").
Q_DECLARE_LOGGING_CATEGORY(lcFlow)

}  // namespace nork
