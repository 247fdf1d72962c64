#include "platform/web_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStringList>

#include <unistd.h>

#include "core/log.h"

namespace nork {

namespace {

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

// The web engine refuses to start as root while its sandbox is on, and takes
// the whole program with it: as root the sandbox goes, and the log says so.
void allowRoot() {
  static bool told = false;
  if (told || geteuid() != 0) return;
  told = true;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qCInfo(lcPlatform) << "the program runs as root: the web engine's sandbox is off";
}

// The first place whose module loads; looked for again only when a test
// names another place.
QLibrary* webModule() {
  static QHash<QString, QLibrary*> byPlaces;
  const QStringList places = modulePlaces();
  const QString key = places.join(QLatin1Char('\n'));
  if (const auto it = byPlaces.constFind(key); it != byPlaces.constEnd()) return *it;
  QLibrary* found = nullptr;
  for (const QString& place : places) {
    if (!QFileInfo::exists(place)) continue;
    auto* library = new QLibrary(place);
    if (library->load()) {
      found = library;
      break;
    }
    qCDebug(lcApp) << "web module did not load:" << library->errorString();
    delete library;
  }
  return *byPlaces.insert(key, found);
}

}  // namespace

QFunctionPointer webModuleFunction(const char* name) {
  allowRoot();
  QLibrary* module = webModule();
  return module ? module->resolve(name) : nullptr;
}

}  // namespace nork
