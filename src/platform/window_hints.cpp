#include "platform/window_hints.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/x11/window_hints.h"

namespace nork {

void keepAboveOnAllDesktops(QWindow* window) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) x11KeepAboveOnAllDesktops(window);
}

void bringToFront(QWindow* window) {
  if (!window || !window->isVisible()) return;
  window->raise();
  window->requestActivate();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) x11Activate(window);
}

std::optional<quint64> keyboardHolder() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const std::optional<quint32> holder = x11KeyboardHolder();
  return holder ? std::optional<quint64>(*holder) : std::nullopt;
}

std::optional<bool> holdsKeyboard(QWindow* window) {
  if (!window) return false;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return x11HoldsKeyboard(window);
  return std::nullopt;
}

bool translucentWindows() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return x11Compositing();
  return true;
}

}  // namespace nork
