#include "platform/global_hotkeys.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "platform/x11/x11_hotkeys.h"

namespace nork {

namespace {

class NoHotKeys final : public GlobalHotKeys {
 public:
  bool available() const override { return false; }
  int registerKey(quint32, quint32, quint32, HotKeyRef&) override { return hotKeyUnavailable; }
  void unregisterKey(const HotKeyRef&) override {}
};

}  // namespace

GlobalHotKeys& globalHotKeys() {
  static std::unique_ptr<GlobalHotKeys> service = [] {
    std::unique_ptr<GlobalHotKeys> x11 = makeX11HotKeys();
    return x11 ? std::move(x11) : std::unique_ptr<GlobalHotKeys>(new NoHotKeys);
  }();
  return *service;
}

void deliverHotKey(quint32 id) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [id] {
        if (hotKeyAction) hotKeyAction(id);
      },
      Qt::QueuedConnection);
}

}  // namespace nork
