#pragma once

// What the printing tests share: the web engine set up as it runs here, and
// the poppler tools that read a PDF back.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "scoped_env.h"
#include "temp_home.h"

namespace nork::test {

// The web engine without its sandbox (tests run as root) and without a GPU.
// Its processes keep writing where they started until the test process ends,
// long after a test's home is gone.
struct WebEngineEnv {
  ScopedEnv sandbox{"QTWEBENGINE_DISABLE_SANDBOX", "1"};
  ScopedEnv flags{"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu"};
  ScopedEnv cache{"XDG_CACHE_HOME", QFile::encodeName(TempHome::processRoot() + "/home/.cache")};
  ScopedEnv data{"XDG_DATA_HOME", QFile::encodeName(TempHome::processRoot() + "/home/.local/share")};
};

inline bool mapped(const QByteArray& library) {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// The standard output of a poppler tool run on the file.
inline QString poppler(const QString& tool, const QString& pdf, const QStringList& more = {}) {
  QProcess p;
  p.start(tool, more + QStringList{pdf} + (tool == "pdftotext" ? QStringList{"-"} : QStringList{}));
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace nork::test
