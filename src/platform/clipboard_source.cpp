/*
 * Chooses the process's one clipboard source on the first call and keeps it: the X11 one when it
 * can be made, otherwise one that ignores every request.
 */
#include "platform/clipboard_source.h"

#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "platform/x11/x11_clipboard.h"

namespace nork {

namespace {

class NoClipboard : public ClipboardSource {
 public:
  quint64 changeCount() const override { return 0; }
  void read(std::function<void(ClipboardReading&)>) override {}
  FrontApp frontApp() const override { return {}; }
  // `data` was handed over, so a dropped write still has to free it.
  void write(QMimeData* data) override { delete data; }
};

}  // namespace

ClipboardSource& clipboardSource() {
  static const std::unique_ptr<ClipboardSource> source = []() -> std::unique_ptr<ClipboardSource> {
    if (auto x11 = makeX11ClipboardSource()) return x11;
    return std::make_unique<NoClipboard>();
  }();
  return *source;
}

}  // namespace nork
