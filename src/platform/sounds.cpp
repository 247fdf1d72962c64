#include "platform/sounds.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

namespace nork {

void playSound(const QString& name) {
  // Loaded once; a sound that cannot play stays silent.
  static QHash<QString, QSoundEffect*> effects;
  QSoundEffect*& effect = effects[name];
  if (!effect) {
    effect = new QSoundEffect;
    effect->setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(name)));
  }
  effect->play();
}

}  // namespace nork
