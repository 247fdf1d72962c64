#pragma once

// The viewer's web page. The web engine lives in a module loaded on the first
// page, so a program that never shows one never maps it.

#include <QUrl>

class QWidget;

namespace nork {

// Addresses the viewer shows: http and https only.
bool isWebAddress(const QUrl& url);

// A web view under `parent`, or null when the web engine cannot be had (the
// module is missing or does not load).
QWidget* makeWebFrame(QWidget* parent);

// Loads `url` into the view unless it already has an address, stopping a load
// that takes longer than the time-out.
void loadWebFrame(QWidget* frame, const QUrl& url);

inline constexpr int webTimeoutMs = 60000;

}  // namespace nork
