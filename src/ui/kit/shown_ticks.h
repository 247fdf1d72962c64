#pragma once

// A view's repeating timer that runs only while the view is shown: a hidden
// window draws nothing, so its clock needs no ticks.

#include <functional>

class QTimer;
class QWidget;

namespace nork {

// Starts `timer` whenever `view` shows and stops it whenever it hides; on each
// show `fresh` runs once, so what the view shows is current at once.
void tickWhileShown(QTimer* timer, QWidget* view, std::function<void()> fresh);

}  // namespace nork
