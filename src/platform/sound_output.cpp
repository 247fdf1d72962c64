/*
 * Probes the default output by starting a real sink on it and stopping it at once; the backend is
 * chosen first, since Qt settles it with its first media object.
 */
#include "platform/sound_output.h"

#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

namespace nork {

void chooseMediaBackend() {
  // A backend already set in the environment wins.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

bool soundOutputWorks() {
  chooseMediaBackend();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioSink sink(device, device.preferredFormat());
  const QIODevice* stream = sink.start();
  const bool works = stream != nullptr && sink.error() == QAudio::NoError;
  sink.stop();
  return works;
}

QString noSoundText() {
  return QStringLiteral(
      "Запис не відтворюється: звуковий сервер не відповідає. Спробуйте ще раз за кілька секунд.");
}

}  // namespace nork
