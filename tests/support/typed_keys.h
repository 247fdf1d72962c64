#pragma once

// Keys as a user types them into a shown window's field: the text as the
// keyboard layout hands it over (the character and no key code: Cyrillic
// letters and dashes have none), then one named key, with the events it
// causes run, so a window filter that acts on the key a second time is seen.

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace nork::test {

// Waits until `field` is shown and has the keyboard.
inline bool typingInto(QWidget* field, int ms = 5000) {
  return QTest::qWaitFor([field] { return field->isVisible() && field->hasFocus(); }, ms);
}

inline void typeText(QWidget* field, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(field, &release);
  }
}

inline void typeThenPress(QWidget* field, const QString& text, Qt::Key key) {
  typeText(field, text);
  QTest::keyClick(field, key);
  QCoreApplication::processEvents();
}

}  // namespace nork::test
