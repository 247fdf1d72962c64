#include "ui/meeting/web_frame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStringList>
#include <QWidget>

#include "core/log.h"

namespace nork {

namespace {

using MakeView = QWidget* (*)(QWidget*);
using LoadView = void (*)(QWidget*, const QUrl*, int);

struct WebModule {
  MakeView make = nullptr;
  LoadView load = nullptr;
};

QStringList modulePlaces() {
  // A test names the one place to look, a missing one among them.
  if (const QString only = qEnvironmentVariable("NORK_TEST_WEB_MODULE"); !only.isEmpty()) return {only};
  const QString dir = QCoreApplication::applicationDirPath();
  QStringList places{dir + "/../lib/nork/nork-web.so", dir + "/nork-web.so"};
#ifdef NORK_WEB_MODULE_INSTALLED
  places << QStringLiteral(NORK_WEB_MODULE_INSTALLED);
#endif
#ifdef NORK_WEB_MODULE_BUILT
  places << QStringLiteral(NORK_WEB_MODULE_BUILT);
#endif
  return places;
}

// Loaded once, on first use; stays loaded for the life of the process. Looked
// for again only when a test names another place.
const WebModule& webModule() {
  static QHash<QString, WebModule> byPlaces;
  const QStringList places = modulePlaces();
  const QString key = places.join(QLatin1Char('\n'));
  if (const auto it = byPlaces.constFind(key); it != byPlaces.constEnd()) return *it;
  const WebModule module = [&places] {
    WebModule found;
    for (const QString& place : places) {
      if (!QFileInfo::exists(place)) continue;
      auto* library = new QLibrary(place);
      if (!library->load()) {
        qCDebug(lcApp) << "web module did not load:" << library->errorString();
        delete library;
        continue;
      }
      found.make = reinterpret_cast<MakeView>(library->resolve("nork_web_view"));
      found.load = reinterpret_cast<LoadView>(library->resolve("nork_web_load"));
      if (found.make && found.load) break;
      found = {};
    }
    return found;
  }();
  return *byPlaces.insert(key, module);
}

}  // namespace

bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

QWidget* makeWebFrame(QWidget* parent) {
  const WebModule& module = webModule();
  return module.make ? module.make(parent) : nullptr;
}

void loadWebFrame(QWidget* frame, const QUrl& url) {
  const WebModule& module = webModule();
  if (frame && module.load && isWebAddress(url)) module.load(frame, &url, webTimeoutMs);
}

}  // namespace nork
