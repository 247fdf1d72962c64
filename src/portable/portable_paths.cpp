/*
 * Decides whether this program does its own transcribing and finds the two files recognition
 * needs, whisper-cli and the model. The decision is cached for each home, while the files are
 * looked up afresh on every call, so a tool or model that appears later is noticed at the next
 * tick.
 */
#include "portable/portable_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include "core/globals.h"

namespace nork {

bool portableSwitch(const std::optional<QString>& envValue, const QString& home) {
  // Only "1" forces the mode on; "0" or "true" falls through to the file test and cannot switch it
  // off.
  if (envValue && *envValue == QLatin1String("1")) return true;
  // A file or a folder there both mean the separate program is installed.
  return !QFileInfo::exists(home + "/whisper/bin/nork-kalyn");
}

bool portable() {
  // Kept per home: the program has one for its life, a test process one per test.
  static QMutex mutex;
  // Guarded by the mutex together with the flag below. While unset it differs from every home, so
  // the first call decides; later changes to the variable or the installed program go unnoticed
  // until the home changes.
  static std::optional<QString> decidedFor;
  static bool on = false;
  const QMutexLocker lock(&mutex);
  const QString home = globals().home;
  if (decidedFor != home) {
    std::optional<QString> env;
    if (qEnvironmentVariableIsSet("NORK_PORTABLE")) env = qEnvironmentVariable("NORK_PORTABLE");
    on = portableSwitch(env, home);
    decidedFor = home;
  }
  return on;
}

QString modelDest() {
  return globals().home + "/whisper/models/ggml-large-v3-turbo.bin";
}

QStringList whisperCliCandidates() {
  return {QCoreApplication::applicationDirPath() + "/../share/nork/whisper/whisper-cli",
          globals().home + "/whisper/src/build/bin/whisper-cli"};
}

std::optional<QString> firstExecutable(const QStringList& candidates) {
  for (const QString& path : candidates) {
    const QFileInfo info(path);
    // A folder can carry the execute bit too, hence the file test. A file without that bit does
    // not end the search. Cleaning turns /usr/bin/../share/nork into /usr/share/nork.
    if (info.isFile() && info.isExecutable()) return QDir::cleanPath(info.absoluteFilePath());
  }
  return std::nullopt;
}

std::optional<QString> whisperCliPath() {
  return firstExecutable(whisperCliCandidates());
}

// The controller compares this text between ticks and uses it in the key of notices already given,
// so it must stay the same while the situation does; a changed wording counts as a new gap.
QString speechEngineGap(bool modelComing) {
  QStringList lines;
  const QStringList candidates = whisperCliCandidates();
  if (!firstExecutable(candidates)) {
    QStringList places;
    QString unrunnable;
    for (const QString& candidate : candidates) {
      places << QDir::cleanPath(candidate);
      // Remembers the first candidate that exists but may not be run, so the message can name the
      // missing permission instead of listing the places searched.
      if (unrunnable.isEmpty() && QFileInfo(candidate).isFile()) unrunnable = places.last();
    }
    lines << (unrunnable.isEmpty()
                  ? QStringLiteral("Не знайдено програму розпізнавання whisper-cli. Її шукають тут: %1")
                        .arg(places.join(QStringLiteral(" або ")))
                  : QStringLiteral("Програма розпізнавання %1 не запускається: немає права на виконання")
                        .arg(unrunnable));
  }
  const QString model = modelDest();
  // A running download changes only the wording: the gap stays until the file exists at its final
  // path.
  if (!QFileInfo::exists(model)) {
    lines << (modelComing
                  ? QStringLiteral("Модель розпізнавання ще завантажується: %1").arg(model)
                  : QStringLiteral("Не знайдено модель розпізнавання. Її чекають тут: %1").arg(model));
  }
  return lines.join(u'\n');
}

}  // namespace nork
