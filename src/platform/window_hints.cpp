#include "platform/window_hints.h"

#include <QGuiApplication>

#include "platform/x11/window_hints.h"

namespace nork {

void keepAboveOnAllDesktops(QWindow* window) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) x11KeepAboveOnAllDesktops(window);
}

}  // namespace nork
