/*
 * Fades a widget in through an opacity effect and removes the effect when the fade is done.
 */
#include "ui/kit/fade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace nork {

void fadeIn(QWidget* widget, int ms) {
  // A fade still running keeps its effect and starts over.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  // Set at once, so the widget is not drawn opaque before the first animation step.
  effect->setOpacity(0);
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setDuration(ms);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  const QPointer<QGraphicsOpacityEffect> running(effect);
  QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget, running] {
    // The effect may have been deleted or replaced by another meanwhile; then the widget's present
    // effect is left alone.
    if (running && widget->graphicsEffect() == running && running->opacity() >= 1.0)
      widget->setGraphicsEffect(nullptr);
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace nork
