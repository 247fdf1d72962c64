#pragma once

// A widget that eases into view: its opacity runs from 0 to 1, and the effect
// is taken off at the end so that it costs nothing afterwards. Not for frames
// that draw outside the widget painter (web pages, video).

class QWidget;

namespace nork {

void fadeIn(QWidget* widget, int ms);

}  // namespace nork
