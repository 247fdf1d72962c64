/*
 * Reaches the web engine through functions looked up by name at run time; when one is not found,
 * makeWebFrame returns null and loadWebFrame does nothing.
 */
#include "ui/meeting/web_frame.h"

#include <QWidget>

#include "platform/web_module.h"

namespace nork {

namespace {

using MakeView = QWidget* (*)(QWidget*);
using LoadView = void (*)(QWidget*, const QUrl*, int);

}  // namespace

bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

QWidget* makeWebFrame(QWidget* parent) {
  const auto make = reinterpret_cast<MakeView>(webModuleFunction("nork_web_view"));
  return make ? make(parent) : nullptr;
}

void loadWebFrame(QWidget* frame, const QUrl& url) {
  const auto load = reinterpret_cast<LoadView>(webModuleFunction("nork_web_load"));
  if (frame && load && isWebAddress(url)) load(frame, &url, webTimeoutMs);
}

}  // namespace nork
