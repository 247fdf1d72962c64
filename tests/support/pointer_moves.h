#pragma once

// The pointer brought onto a point as a hand brings it there.

#include <QTest>
#include <QWidget>

namespace nork::test {

// Moves onto `at` of `w` from the point beside it. Qt drops a move to where
// the pointer already is, and an earlier test in the process may have left it
// exactly there: the widget would then never hear of the hover.
inline void hoverOnto(QWidget* w, QPoint at) {
  QTest::mouseMove(w, at + QPoint(at.x() > 0 ? -1 : 1, 0));
  QTest::mouseMove(w, at);
}

}  // namespace nork::test
