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

struct KeyboardWatch::Impl {
  X11KeyboardWatch x;
};

KeyboardWatch::KeyboardWatch(QWindow* window) {
  if (window && QGuiApplication::platformName() == QLatin1String("xcb")) {
    d_ = std::make_unique<Impl>(Impl{X11KeyboardWatch(window)});
    if (!d_->x.ok()) d_.reset();
  }
}

KeyboardWatch::~KeyboardWatch() = default;

void KeyboardWatch::restart() {
  if (d_) d_->x.restart();
}

std::optional<KeyboardWatch::Seen> KeyboardWatch::look() {
  if (!d_) return std::nullopt;
  const auto seen = d_->x.look();
  if (!seen) return std::nullopt;
  return Seen{seen->first, seen->second};
}

bool translucentWindows() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return x11Compositing();
  return true;
}

}  // namespace nork
