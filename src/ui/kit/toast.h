#pragma once

// The least of the floating bar's toast: one click-through line near the
// bottom of the screen that goes away by itself; a new one replaces it.

#include <QString>

class QWidget;

namespace nork {

// Shows `text` for `seconds`; what installToast takes in the running application.
void showToast(const QString& text, double seconds);

// The toast window while one is shown, else null (for tests).
QWidget* shownToast();

}  // namespace nork
