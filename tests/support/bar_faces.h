#pragma once

// The floating bar as the program lays it out in one of its faces, and where
// the program places it on a screen: what drives the bar from outside needs to
// aim a click at its orb or a tile. No test framework here, so the benches use
// it too.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/bar/bar_view.h"

namespace nork::test {

struct BarFace {
  QSize size;
  BarView::Layout layout;
  QString edge;  // as the stored bar settings say
  double at = 0;

  // Within the bar's window.
  QPoint orb() const { return layout.orb.center().toPoint(); }
  // The centre of tile `id`; a null point when the face has none.
  QPoint tile(const QString& id) const;
  // Where the program puts the bar of this face on a screen of `screen`.
  QRect placedOn(QSize screen) const;
};

// The face from the stored bar settings of the installed globals.
BarFace barFace(const QString& mode, bool open, bool scrOn = false);

}  // namespace nork::test
