/*
 * Marks widgets as places with a dynamic property and finds them again by walking the widget tree;
 * the object name carries the place's name.
 */
#include "ui/kit/places.h"

#include <QVBoxLayout>
#include <QWidget>

namespace nork {

namespace {
const char* kPlace = "norkPlace";
}  // namespace

const QStringList& laterPlaces() {
  // clang-format off
  static const QStringList names = {
  };
  // clang-format on
  return names;
}

QWidget* markPlace(QWidget* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setProperty(kPlace, true);
  return widget;
}

QWidget* makePlace(const QString& name, QWidget* parent) {
  auto* place = markPlace(new QWidget(parent), name);
  auto* box = new QVBoxLayout(place);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // Adding a view does not undo this: the place itself has to be shown once it is filled.
  place->hide();
  return place;
}

bool isPlace(const QWidget* widget) {
  return widget->property(kPlace).toBool();
}

bool filled(const QWidget* place) {
  // The layout from makePlace() is not a widget, so a fresh place counts as empty.
  return !place->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

QList<QWidget*> placesIn(const QWidget* top) {
  QList<QWidget*> out;
  for (QWidget* w : top->findChildren<QWidget*>())
    if (isPlace(w)) out << w;
  return out;
}

}  // namespace nork
