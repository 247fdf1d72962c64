/*
 * Passes an address to the installed opener if one is set and otherwise to the desktop;
 * setUrlOpener() swaps the opener and hands back the previous one.
 */
#include "ui/kit/open_url.h"

#include <QDesktopServices>
#include <utility>

namespace nork {

namespace {
UrlOpener& installedOpener() {
  static UrlOpener opener;
  return opener;
}
}  // namespace

bool openUrl(const QUrl& url) {
  if (const UrlOpener& opener = installedOpener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener) {
  return std::exchange(installedOpener(), std::move(opener));
}

}  // namespace nork
