#pragma once

// Text read off a picture by tesseract, for tests that check what a user
// would read on the screen.

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "child_guard.h"

namespace nork::test {

// The text tesseract reads in `picture` with `options` (languages, page
// layout), blanks made single; empty when it fails or takes over two minutes.
// One thread: tesseract's worker threads spin while they wait, and on a loaded
// machine a reading took 58 s with them against 8 s without.
inline QString ocrText(const QString& picture, const QStringList& options) {
  QProcess ocr;
  dieWithTest(ocr);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
  ocr.setProcessEnvironment(env);
  ocr.start(QStringLiteral("tesseract"), QStringList{picture, QStringLiteral("stdout")} + options);
  if (!ocr.waitForFinished(120000)) return {};
  return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

}  // namespace nork::test
