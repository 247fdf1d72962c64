/*
 * Sends window requests to the X11 helpers, mostly only when Qt runs on xcb; elsewhere the X11
 * part is skipped or a neutral answer given. The compositor followers share one X11 subscription,
 * which passes each change on to a common list.
 */
#include "platform/window_hints.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <vector>

#include "platform/x11/compositor_notices.h"
#include "platform/x11/motif_hints.h"
#include "platform/x11/window_hints.h"

namespace nork {

void keepAboveOnAllDesktops(QWindow* window) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) x11KeepAboveOnAllDesktops(window);
}

void setWindowMovable(QWindow* window, bool movable) {
  // Without Qt's X connection it does nothing.
  x11SetMovable(window, movable);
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
    // A watch that did not come up is dropped, so restart() and look() need only test d_.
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

namespace {

// Who follows the compositor, each as long as its receiver lives.
struct CompositorFollower {
  // Turns null by itself when the receiver is destroyed, which marks the entry for removal.
  QPointer<QObject> receiver;
  std::function<void()> changed;
};
std::vector<CompositorFollower>& compositorFollowers() {
  static std::vector<CompositorFollower> followers;
  return followers;
}

void dropGoneFollowers() {
  std::erase_if(compositorFollowers(), [](const CompositorFollower& f) { return !f.receiver; });
}

}  // namespace

void followCompositor(QObject* receiver, std::function<void()> changed) {
  if (!receiver || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  static bool watching = false;
  // Stays false when the subscription fails, so the next follower tries again; once true, no
  // second one is made.
  if (!watching)
    watching = x11FollowCompositor([] {
      dropGoneFollowers();
      // A follower may add another on its way.
      const std::vector<CompositorFollower> now = compositorFollowers();
      // The receiver is tested again before each call: if the first follower's call deletes the
      // second's receiver, the copied entry reads null and is skipped.
      for (const CompositorFollower& f : now)
        if (f.receiver) f.changed();
    });
  // Cleared here as well, because without a compositor change the notice above never runs and
  // entries of short-lived windows would pile up.
  dropGoneFollowers();
  compositorFollowers().push_back({receiver, std::move(changed)});
}

}  // namespace nork
