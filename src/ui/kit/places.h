#pragma once

// Places in the views where another view goes, each with a name. The ones
// kept for views of parts of the program that are not built yet are listed
// here, so a test of the whole window tells such a gap from a missing wire;
// the part that fills one takes its name off the list.

#include <QList>
#include <QStringList>

class QWidget;

namespace nork {

// Places left empty until their part is built: the calendar, the board's
// calendar and protocol modes, the updater's pill and row, and the screenshot
// settings.
const QStringList& laterPlaces();

// Names `widget` as a place and returns it.
QWidget* markPlace(QWidget* widget, const QString& name);
// An empty place with a margin-free column for its view; hidden while empty.
QWidget* makePlace(const QString& name, QWidget* parent);
bool isPlace(const QWidget* widget);
// Whether a view stands in the place.
bool filled(const QWidget* place);
// Every place under `top`, popups and dialogs it owns included.
QList<QWidget*> placesIn(const QWidget* top);

}  // namespace nork
