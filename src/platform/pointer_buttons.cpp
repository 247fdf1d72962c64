#include "platform/pointer_buttons.h"

#include <QGuiApplication>

#include "platform/x11/pointer_buttons.h"

namespace nork {

bool anyMouseButtonDown() {
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    if (const auto held = x11AnyButtonDown()) return *held;
  return QGuiApplication::mouseButtons() != Qt::NoButton;
}

}  // namespace nork
