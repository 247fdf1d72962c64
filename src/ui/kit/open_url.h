#pragma once

// Hands a web link to the default browser (or a file to its application).
// Logic opens through here so tests can see what would have been opened.

#include <QUrl>
#include <functional>

namespace nork {

// Returns at once; false when nothing could take the address.
bool openUrl(const QUrl& url);

// Replaces the desktop (tests record the address); an empty function brings
// the desktop back. Returns the opener it replaced.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener setUrlOpener(UrlOpener opener);

}  // namespace nork
